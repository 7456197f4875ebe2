/*
 * Runs the desktop simulator: each Step turns the window's keys and mouse into headset input,
 * advances the scene by one tick, and draws the result. The session first acts on its own keys and
 * may change the input state, then sets the touch target and the aim, and only then lets the scene
 * run. Key presses are found by comparing with the state of the previous step, so that state must
 * be replaced only after the handlers have read it. The first tick is wrapped in extra work that
 * keeps the room alignment available for later. Warnings, screenshots and timings follow the tick.
 */
#include "app/SimulatorSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "alignment/AlignmentManager.h"
#include "app/SimulatorView.h"
#include "app/SurfacePicker.h"
#include "core/GameManager.h"
#include "device/Quest2HMD.h"
#include "environment/RoomObstacleMaker.h"
#include "gfx/RenderTarget.h"
#include "persistence/SaveLoadManager.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/storage/FileStore.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "scene/DefaultScene.h"
#include "scene/Layers.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using platform::DesktopKey;
using platform::Vec3;

/// What the aim and a touch end on besides the room: every collider but the panels and, until the
/// floor is set, the virtual floor, which follows the tip until then.
std::uint32_t SurfaceLayers(const DefaultScene& content) {
    const bool floorSet = content.alignmentManager->GetFloorHeightSet();
    return ~static_cast<std::uint32_t>(Layers::UI_MASK | (floorSet ? 0 : Layers::FLOOR_MASK));
}
constexpr float NOTICE_SECONDS = 6.0F;

float Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<float, std::milli>(duration).count();
}

/// A file "roomevac-screenshot-N.png" in `directory`, N the first number not in use.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& directory) {
    // Counting starts at 1 on each call, so gaps are filled: with files 1 and 3 present the next
    // is 2.
    for (int n = 1;; ++n) {
        const std::filesystem::path candidate =
            std::filesystem::absolute(directory / ("roomevac-screenshot-" + std::to_string(n) + ".png"));
        if (!std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
}

}  // namespace

// The scene content and the view are given the same input object that Step writes to, which is how
// a key reaches them. The view also refers to the scene and content, so these must be built before
// it.
SimulatorSession::SimulatorSession(gfx::RenderTarget& renderTarget,
                                   const std::optional<std::filesystem::path>& dataDirectory,
                                   std::filesystem::path screenshots)
    : target(renderTarget),
      screenshotDirectory(std::move(screenshots)),
      input(std::make_shared<platform::DesktopSimulatorXrInput>()),
      scene(std::make_unique<platform::Scene>()),
      content(std::make_unique<DefaultScene>(DefaultScene::Build(*scene, {input, {}, dataDirectory}))),
      view(std::make_unique<SimulatorView>(renderTarget, *scene, *content, *input)) {
    input->tipOffset = content->hmd->controllerTipOffset;
    // Kept because the input's own aim distance is overwritten on every step; this is the value to
    // return to when nothing is under the cross-hair.
    defaultAimDistance = input->aimDistance;
}

SimulatorSession::~SimulatorSession() = default;

// True only on the first step of a hold: a key held for three steps gives one press. The answer
// depends on the state of the step before, which Step updates after the handlers have run.
bool SimulatorSession::Pressed(const platform::DesktopInputState& state, DesktopKey key) const {
    return state.IsHeld(key) && !previous.IsHeld(key);
}

// Takes the state by reference because it also edits it: the grip key and, during the overview,
// the mouse are changed before the input receives them.
void SimulatorSession::HandleOwnKeys(platform::DesktopInputState& state) {
    if (Pressed(state, DesktopKey::f1)) {
        view->CycleHelp();
    }
    if (Pressed(state, DesktopKey::f3)) {
        view->showFrameTimes = !view->showFrameTimes;
    }
    if (Pressed(state, DesktopKey::o)) {
        view->ToggleOverview();
    }
    if (Pressed(state, DesktopKey::home)) {
        ResetView();
    }
    if (Pressed(state, DesktopKey::n)) {
        StartRoomAlignment();
    }
    // As the menu's button: a set-up action, outside demo mode.
    if (Pressed(state, DesktopKey::b) && !content->gameManager->demoMode) {
        content->roomObstacleMaker->CreateObstaclesFromRoom();
    }
    // Outside demo mode G opens the menu and keeps it open, so the mouse is free to aim and click.
    const bool demo = content->gameManager->demoMode;
    if (Pressed(state, DesktopKey::g) && !demo) {
        gripLatched = !gripLatched;
    }
    // Demo mode clears the latch, so the menu is not held open by an old press once demo mode
    // ends.
    gripLatched = gripLatched && !demo;
    // In demo mode the key passes through as held. Otherwise the latch replaces it, so G counts as
    // held after it is let go, until the next press.
    state.SetHeld(DesktopKey::g, demo ? state.IsHeld(DesktopKey::g) : gripLatched);
    if (view->IsOverviewOn()) {
        // The mouse moves the overview; the head stays where it is.
        view->GetOverview().Orbit(state.mouseDelta.x * OVERVIEW_DEGREES_PER_PIXEL,
                                  state.mouseDelta.y * OVERVIEW_DEGREES_PER_PIXEL);
        view->GetOverview().Zoom(state.scroll);
        // The movement has been used by the overview; left in place, the input would receive it as
        // well.
        state.mouseDelta = {};
        state.scroll = 0.0F;
    }
}

void SimulatorSession::UpdateTouch(const platform::DesktopInputState& state, float seconds) {
    // The surface point is picked once, at the press, and stays fixed while T is held, even if the
    // head or the aim moves. The ray starts at the eye and goes through the aim point of the step
    // before, as the new input has not been applied yet.
    if (Pressed(state, DesktopKey::t)) {
        const platform::Pose eye = input->GetHeadPose();
        input->tipTarget = SurfacePicker::Pick(*scene, eye.position, input->GetAimPoint() - eye.position,
                                               SurfaceLayers(*content));
        touchReleasedFor = 0.0F;
        if (!input->tipTarget.has_value()) {
            view->ShowNotice("Nothing under the cross-hair to touch", NOTICE_SECONDS);
        }
    }
    if (state.IsHeld(DesktopKey::t)) {
        touchReleasedFor = 0.0F;
    } else if (input->tipTarget.has_value()) {
        // The target outlives the key for a short time, counted in step time, so a quick tap still
        // touches for several steps. Pressing T again picks a new target and restarts the count.
        touchReleasedFor += seconds;
        if (touchReleasedFor > TOUCH_LINGER_SECONDS) {
            input->tipTarget.reset();
        }
    }
}

// Distance from the eye along the aim to the plane of the open menu, or none when there is no such
// menu or its plane cannot serve as a target. It tests the plane, not the panel's outline.
std::optional<float> SimulatorSession::MenuDistance() const {
    const UIManager* ui = content->uiManager;
    const platform::Node* menu = ui != nullptr ? ui->controllerUI.Get() : nullptr;
    if (menu == nullptr || !menu->IsActiveInHierarchy()) {
        return std::nullopt;
    }
    const Vec3 eye = input->GetHeadPose().position;
    const Vec3 aim = (input->GetAimPoint() - eye).Normalized();
    const Vec3 normal = menu->Forward();
    const float facing = Vec3::Dot(aim, normal);
    // With the plane seen nearly edge-on the divisor below comes close to zero and the distance
    // would grow without bound.
    if (std::abs(facing) <= MIN_MENU_FACING) {
        return std::nullopt;
    }
    // Distance to the plane along its normal, divided by the cosine between aim and normal. A
    // plane 0.4 m away met at 60 degrees gives 0.4 / 0.5 = 0.8 m. If the normal points the other
    // way, both signs flip and the result is the same.
    const float along = Vec3::Dot(menu->GetPosition() - eye, normal) / facing;
    // The finite test is needed by itself, because a NaN would pass both comparisons.
    if (!std::isfinite(along) || along <= MIN_MENU_AIM_DISTANCE || along >= defaultAimDistance) {
        return std::nullopt;
    }
    return along;
}

void SimulatorSession::AimAtWhatIsSeen() {
    // The pointing ray crosses the aim right where the eye sees the surface under the cross-hair, so
    // what a person aims at is what a press acts on.
    if (const auto onMenu = MenuDistance()) {
        input->aimDistance = *onMenu;
        return;
    }
    const Vec3 eye = input->GetHeadPose().position;
    const Vec3 aim = input->GetAimPoint() - eye;
    float distance = defaultAimDistance;
    if (const auto seen = SurfacePicker::Pick(*scene, eye, aim, SurfaceLayers(*content))) {
        // The distance is limited on both sides, so a surface very near the eye or far off does
        // not pull the aim to an extreme. With no surface hit, the default stays as it is.
        distance = std::clamp(Vec3::Distance(eye, *seen), MIN_SURFACE_AIM_DISTANCE, MAX_SURFACE_AIM_DISTANCE);
    }
    input->aimDistance = distance;
}

void SimulatorSession::ResetView() {
    input->SetHead(DefaultScene::HEAD_START, 0.0F, 0.0F);
    input->tipTarget.reset();
    view->GetOverview().Reset();
    view->ShowNotice("View reset", 2.0F);
}

// Called twice around the first tick: with true it switches the alignment on so that start-up
// keeps the model, with false it switches it off in both managers and hides the model.
void SimulatorSession::KeepAlignmentAvailable(bool beforeStart) {
    // Start-up destroys the room model unless the alignment is part of set-up; it is kept, hidden,
    // and the alignment stays off until N starts it.
    GameManager& game = *content->gameManager;
    if (beforeStart) {
        game.performObjectAlignment = true;
        return;
    }
    game.performObjectAlignment = false;
    content->alignmentManager->performObjectAlignment = false;
    if (platform::Node* model = content->alignmentManager->alignmentTarget.Get()) {
        model->SetActive(false);
    }
}

void SimulatorSession::StartRoomAlignment() {
    GameManager& game = *content->gameManager;
    AlignmentManager& alignment = *content->alignmentManager;
    // Refused in demo mode, outside creation mode and while a save or load is going on; nothing
    // has been changed up to this point.
    if (!game.creationMode || game.demoMode || content->saveLoadManager->GetInProgress()) {
        view->ShowNotice("The room alignment starts in creation mode", NOTICE_SECONDS);
        return;
    }
    // Both managers hold a flag of their own, and KeepAlignmentAvailable cleared both, so both
    // must be set again.
    game.performObjectAlignment = true;
    alignment.performObjectAlignment = true;
    // A repeated start begins again with the first point, whatever had been collected before.
    alignment.alignmentPositionsCollected = 0;
    if (platform::Node* model = alignment.alignmentTarget.Get()) {
        model->SetActive(true);
    }
    // The prompt for the first point is shown here only when the floor height is already set.
    if (alignment.GetFloorHeightSet()) {
        content->statusTextManager->ShowObjectAlignPosition(0);
    }
    view->ShowNotice("Room alignment: T touches three points, then Space lays the model over the room",
                     NOTICE_SECONDS);
}

// Saves what the target holds, so it must follow the drawing of the frame. Any standard exception,
// from making the folder to writing the file, ends as a notice and the session goes on.
void SimulatorSession::SaveScreenshot() {
    try {
        platform::FileStore::EnsureFolder(screenshotDirectory);
        const std::filesystem::path path = NextScreenshotPath(screenshotDirectory);
        target.SavePng(path);
        lastScreenshot = path;
        view->ShowNotice("Screenshot saved: " + path.string(), NOTICE_SECONDS);
    } catch (const std::exception& failed) {
        view->ShowNotice(std::string("Screenshot not saved: ") + failed.what(), NOTICE_SECONDS);
    }
}

void SimulatorSession::ShowNewLogLines() {
    const auto& entries = log->Entries();
    // The index is kept between calls, so each entry is looked at once. Info lines are passed over
    // but still counted.
    for (; logShown < entries.size(); ++logShown) {
        if (entries[logShown].level != platform::Log::Level::info) {
            view->ShowNotice(entries[logShown].text, NOTICE_SECONDS);
        }
    }
}

void SimulatorSession::Step(platform::DesktopInputState state, float seconds, bool mouseCaptured) {
    // Presses are told from the keys as the window gave them, before the grip latch changes them.
    const platform::DesktopInputState given = state;
    // Read before previous is replaced below; afterwards the press could no longer be told from a
    // hold. The picture itself waits until the new frame has been drawn.
    const bool screenshot = Pressed(given, DesktopKey::f12);
    HandleOwnKeys(state);
    // Worked out from the menu and head pose of the step before, because the input gets its new
    // state only further down.
    input->freeAim = MenuDistance().has_value() && !view->IsOverviewOn();
    UpdateTouch(state, seconds);
    // The unedited state is stored. With the latched state instead, G would look held all the time
    // and the press that closes the menu would go unseen.
    previous = given;
    input->SetInputState(state);
    // Runs after the new state is set, so the aim distance belongs to the pose this tick will use.
    AimAtWhatIsSeen();

    if (!started) {
        KeepAlignmentAvailable(true);
    }
    const auto simulationStart = std::chrono::steady_clock::now();
    // From one frame's start to the next, as the window shows them (the step's time may be capped).
    const float wholeFrameMs =
        lastStepStart.has_value() ? Milliseconds(simulationStart - *lastStepStart) : seconds * 1000.0F;
    lastStepStart = simulationStart;
    scene->Tick(seconds);
    const auto simulationEnd = std::chrono::steady_clock::now();
    if (!started) {
        KeepAlignmentAvailable(false);
        started = true;
    }

    // Placed between tick and drawing, so a warning logged by this tick appears in the same frame.
    ShowNewLogLines();
    target.MakeCurrent();
    view->mouseCaptured = mouseCaptured;
    view->Draw(seconds);
    if (screenshot) {
        SaveScreenshot();
    }
    // The second figure covers everything after the tick, including the saving of a screenshot.
    // The times are set after drawing, so they can be seen from the next frame on.
    view->SetFrameTimes(Milliseconds(simulationEnd - simulationStart),
                        Milliseconds(std::chrono::steady_clock::now() - simulationEnd), wholeFrameMs);
}

}  // namespace roomevac
