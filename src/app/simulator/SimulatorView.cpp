/*
 * Chooses the camera for each frame, renders the scene through it, then lays text, cross-hair and
 * height labels over the picture. Setters only store state; Draw consumes it, ageing the two timed
 * texts first, rendering next and building the overlay last. Overlay points are projected by the
 * renderer, so they belong to the view just rendered. Scene, content and input are held by
 * reference and must outlive the view.
 */
#include "app/simulator/SimulatorView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/common/OverviewSubjects.h"
#include "app/simulator/ContextLine.h"
#include "app/simulator/PointerAim.h"
#include "app/simulator/SimulatorControls.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "content/Layers.h"
#include "environment/ObstacleManager.h"
#include "gfx/RenderTarget.h"
#include "gfx/SceneRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using platform::Vec3;

/// Weight of the newest frame time in the shown average.
constexpr float FRAME_TIME_SMOOTHING = 0.1F;

std::string Metres(float metres) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m", static_cast<double>(metres));
    return text;
}

}  // namespace

SimulatorView::SimulatorView(gfx::RenderTarget& renderTarget, const platform::Scene& shownScene,
                             const DefaultScene& sceneContent,
                             const platform::DesktopSimulatorXrInput& xrInput)
    : target(renderTarget),
      scene(shownScene),
      content(sceneContent),
      input(xrInput),
      renderer(std::make_unique<gfx::SceneRenderer>(renderTarget)),
      overlay(SimulatorControls::MakeOverlay()) {
    renderer->backgroundLayerMask = Layers::ROOM_MASK;
    overview.Reset();
}

// Defined here because the header only forward-declares the renderer's type, and unique_ptr needs
// the complete type to delete it.
SimulatorView::~SimulatorView() = default;

void SimulatorView::CycleHelp() {
    using Help = gfx::ControlsOverlay::Help;
    help = help == Help::compact ? Help::full : help == Help::full ? Help::hidden : Help::compact;
}

void SimulatorView::ToggleOverview() {
    overviewOn = !overviewOn;
    if (overviewOn) {
        // The heading is sampled only on switching on, so later head turns don't swing the
        // overview.
        overviewYaw = OverviewSubjects::HeadYaw(scene);
    }
}

// A new notice replaces the old text and its remaining time; nothing is queued.
void SimulatorView::ShowNotice(std::string text, float seconds) {
    notice = std::move(text);
    noticeSeconds = seconds;
}

void SimulatorView::ShowReason(std::string text, float seconds) {
    reason = std::move(text);
    reasonSeconds = seconds;
}

void SimulatorView::SetFrameTimes(float simulationMs, float drawingMs, float wholeFrameMs) {
    if (!frameMilliseconds.has_value()) {
        // The first sample is taken whole; averaging up from zero would show far too small times
        // for many frames.
        frameMilliseconds = gfx::ControlsOverlay::FrameTimes{simulationMs, drawingMs, wholeFrameMs};
        return;
    }
    // Exponential average: a mean of 10 ms followed by a 20 ms frame becomes 11 ms.
    const auto smooth = [](float& mean, float latest) { mean += (latest - mean) * FRAME_TIME_SMOOTHING; };
    smooth(frameMilliseconds->simulation, simulationMs);
    smooth(frameMilliseconds->drawing, drawingMs);
    smooth(frameMilliseconds->whole, wholeFrameMs);
}

bool SimulatorView::IsMenuShown() const {
    // Without a UI manager or controller menu, the menu counts as hidden. A hidden ancestor hides
    // it too.
    const platform::Node* menu =
        content.uiManager != nullptr ? content.uiManager->controllerUI.Get() : nullptr;
    return menu != nullptr && menu->IsActiveInHierarchy();
}

gfx::RenderView SimulatorView::CurrentView() const {
    if (overviewOn) {
        // A height of zero, as a collapsed target may have, is raised to 1 to avoid dividing by
        // zero.
        const float aspect =
            static_cast<float>(target.GetWidth()) / static_cast<float>(std::max(target.GetHeight(), 1));
        return overview.Frame(OverviewSubjects::Of(scene), overviewYaw, aspect);
    }
    if (const platform::Camera* camera = platform::Camera::GetMain(scene)) {
        return gfx::RenderView::FromCamera(*camera);
    }
    // With no main camera the default view is used, so drawing still goes ahead.
    return {};
}

void SimulatorView::Draw(float seconds) {
    // Time is taken off before drawing: a 2 s notice at 0.5 s per frame appears in three frames
    // and is cleared in the fourth.
    noticeSeconds -= seconds;
    if (noticeSeconds <= 0.0F) {
        notice.clear();
    }
    reasonSeconds -= seconds;
    if (reasonSeconds <= 0.0F) {
        reason.clear();
    }
    // Must precede BuildContent, whose pixel positions come from the renderer's last view.
    renderer->Render(scene, CurrentView());
    const gfx::ControlsOverlay::Content shown = BuildContent();
    const auto width = static_cast<float>(target.GetWidth());
    const auto height = static_cast<float>(target.GetHeight());
    renderer->DrawOverlay([&] { overlay.Build(shown, width, height); }, seconds);
}

std::optional<Vec3> SimulatorView::PointingHit() const {
    if (IsMenuShown()) {
        return input.GetAimPoint();  // the aim ends on the menu's plane
    }
    const auto layers = PointerAim::ActionLayers(content);
    if (!layers.has_value()) {
        return input.GetAimPoint();  // on the surface a touch would take
    }
    const platform::Pose pointer = input.GetControllerPose(input.pointingSide);
    if (const auto hit =
            platform::Physics::Raycast(scene, pointer.position, pointer.rotation.Forward(), *layers)) {
        return hit->point;
    }
    // The step's layers were missed, so the cross-hair falls back to the aim point, which may
    // itself be empty.
    return input.GetAimPoint();
}

std::vector<gfx::ControlsOverlay::Label> SimulatorView::HeightLabels() const {
    std::vector<gfx::ControlsOverlay::Label> labels;
    const auto add = [&](const Vec3& top, float metres) {
        // Tops that project to no pixel get no label.
        if (const auto pixel = renderer->WorldToPixel(top)) {
            labels.push_back({*pixel, Metres(metres)});
        }
    };
    const ObstacleManager& obstacles = *content.obstacleManager;
    if (obstacles.GetHeightAdjustmentInProgress() && !obstacles.obstacles.empty()) {
        if (const platform::Node* newest = obstacles.obstacles.back().Get()) {
            // The vertical scale serves as the height in metres: a node at y = 0 scaled to 0.8 is
            // labelled "0.80 m" at y = 0.8.
            const float metres = newest->GetLocalScale().y;
            add(newest->GetPosition() + Vec3::Up() * metres, metres);
        }
    }
    const CharacterManager& characters = *content.characterManager;
    if (const platform::Node* sized = characters.newCharacter.Get()) {
        // Here the scale is a factor on the base height: 1.75 m at scale 0.8 gives 1.40 m.
        const float metres = characters.characterHeight * sized->GetLocalScale().y;
        add(sized->GetPosition() + Vec3::Up() * metres, metres);
    }
    return labels;
}

gfx::ControlsOverlay::Content SimulatorView::BuildContent() const {
    gfx::ControlsOverlay::Content shown;
    shown.help = help;
    shown.mouseCaptured = mouseCaptured;
    shown.title =
        overviewOn ? "Overview camera (O: back to the head, Home: reset)" : "Desktop headset simulator";
    // An unexpired reason takes the context line's place; once Draw clears it, the usual line
    // returns.
    shown.contextLine = reason.empty() ? ContextLine::For(content) : reason;
    shown.notice = notice;
    if (showFrameTimes) {
        shown.frameMilliseconds = frameMilliseconds.value_or(gfx::ControlsOverlay::FrameTimes{});
    }
    if (const auto hit = PointingHit()) {
        shown.crossHair = renderer->WorldToPixel(*hit);
        // The scene hides its ray while the menu is shown; the menu is operated with this one.
        if (IsMenuShown()) {
            shown.rayStart = renderer->WorldToPixel(input.GetControllerPose(input.pointingSide).position);
        }
    }
    shown.labels = HeightLabels();
    return shown;
}

}  // namespace roomevac
