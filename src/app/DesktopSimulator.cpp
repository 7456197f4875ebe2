/*
 * Runs the default scene in a desktop window with a simulated headset. Each frame, Run takes the
 * window's input state, lets the simulator's own keys act on it and change it, hands it to the
 * simulated input, sets the aim distance, then ticks the scene, draws and presents. The order
 * matters: key presses are found by comparing with the previous state, and the aim has to be set
 * before the scene acts on it. The input object is shared with the scene's content, so values
 * written to it here reach the simulated device.
 */
#include "app/DesktopSimulator.h"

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
#include "gfx/WindowTarget.h"
#include "persistence/SaveLoadManager.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "scene/DefaultScene.h"
#include "scene/Layers.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using platform::DesktopKey;
using platform::Vec3;

/// What the aim and a touch end on besides the room: every collider but the panels.
constexpr std::uint32_t SURFACE_LAYERS = ~static_cast<std::uint32_t>(Layers::UI_MASK);
constexpr float NOTICE_SECONDS = 6.0F;

float Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<float, std::milli>(duration).count();
}

/// A file name "roomevac-screenshot-N.png" in the working folder, N the first number not in use.
std::filesystem::path NextScreenshotPath() {
    for (int n = 1;; ++n) {
        // Takes the first gap: with 1 and 3 on disk the next name gets 2.
        const std::filesystem::path candidate =
            std::filesystem::current_path() / ("roomevac-screenshot-" + std::to_string(n) + ".png");
        if (!std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
}

}  // namespace

// Members are built in the order of their declaration, which this list depends on: the content
// needs the input and the scene, and the view needs all four. They are destroyed in reverse, so
// the view goes before what it refers to.
DesktopSimulator::DesktopSimulator(const std::optional<std::filesystem::path>& dataDirectory)
    : window(std::make_unique<gfx::WindowTarget>("RoomEvac", 1280, 720)),
      input(std::make_shared<platform::DesktopSimulatorXrInput>()),
      scene(std::make_unique<platform::Scene>()),
      content(std::make_unique<DefaultScene>(DefaultScene::Build(*scene, {input, {}, dataDirectory}))),
      view(std::make_unique<SimulatorView>(*window, *scene, *content, *input)) {
    input->tipOffset = content->hmd->controllerTipOffset;
    // Kept now because AimAtWhatIsSeen overwrites the input's aim distance every frame.
    defaultAimDistance = input->aimDistance;
}

// Defined here, where the types the header only declares are complete, as unique_ptr needs for
// deleting them.
DesktopSimulator::~DesktopSimulator() = default;

// True when the key is held in `state` but not in `previous`, so a key kept down acts once.
bool DesktopSimulator::Pressed(const platform::DesktopInputState& state, DesktopKey key) const {
    return state.IsHeld(key) && !previous.IsHeld(key);
}

void DesktopSimulator::HandleOwnKeys(platform::DesktopInputState& state) {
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
    // Outside demo mode G opens the menu and keeps it open, so the mouse is free to aim and click.
    const bool demo = content->gameManager->demoMode;
    if (Pressed(state, DesktopKey::g) && !demo) {
        gripLatched = !gripLatched;
    }
    // Demo mode drops the latch, so the grip does not come back on by itself when that mode ends.
    gripLatched = gripLatched && !demo;
    state.SetHeld(DesktopKey::g, demo ? state.IsHeld(DesktopKey::g) : gripLatched);
    // At 0.3 degrees per pixel, a move of 100 pixels orbits by 30 degrees. The movement and scroll
    // are cleared afterwards so that the simulated input does not use them a second time.
    if (view->IsOverviewOn()) {
        // The mouse moves the overview; the head stays where it is.
        view->GetOverview().Orbit(state.mouseDelta.x * OVERVIEW_DEGREES_PER_PIXEL,
                                  state.mouseDelta.y * OVERVIEW_DEGREES_PER_PIXEL);
        view->GetOverview().Zoom(state.scroll);
        state.mouseDelta = {};
        state.scroll = 0.0F;
    }
}

void DesktopSimulator::UpdateTouch(const platform::DesktopInputState& state, float seconds) {
    if (Pressed(state, DesktopKey::t)) {
        const platform::Pose eye = input->GetHeadPose();
        // A new press replaces the old target, and a miss leaves it empty, so the tip does not
        // stay on an earlier spot.
        input->tipTarget =
            SurfacePicker::Pick(*scene, eye.position, input->GetAimPoint() - eye.position, SURFACE_LAYERS);
        touchReleasedFor = 0.0F;
        if (!input->tipTarget.has_value()) {
            view->ShowNotice("Nothing under the cross-hair to touch", NOTICE_SECONDS);
        }
    }
    if (state.IsHeld(DesktopKey::t)) {
        // Kept at zero while the key is down, so the linger time counts from the release.
        touchReleasedFor = 0.0F;
    } else if (input->tipTarget.has_value()) {
        touchReleasedFor += seconds;
        // With frames of 0.08 s the sum reaches 0.32 on the fourth frame after the release, and
        // the target is cleared then.
        if (touchReleasedFor > TOUCH_LINGER_SECONDS) {
            input->tipTarget.reset();
        }
    }
}

// Cuts the aim ray with the menu's plane and gives the distance from the eye, or nothing when the
// menu is hidden or the crossing is unusable. The plane has no edges here: a crossing beside the
// panel counts too.
std::optional<float> DesktopSimulator::MenuDistance() const {
    const UIManager* ui = content->uiManager;
    const platform::Node* menu = ui != nullptr ? ui->controllerUI.Get() : nullptr;
    if (menu == nullptr || !menu->IsActiveInHierarchy()) {
        return std::nullopt;
    }
    const Vec3 eye = input->GetHeadPose().position;
    const Vec3 aim = (input->GetAimPoint() - eye).Normalized();
    const Vec3 normal = menu->Forward();
    const float facing = Vec3::Dot(aim, normal);
    // Close to edge-on the division below would give huge, unstable distances; 0.1 is an angle of
    // about 84 degrees to the normal. The absolute value lets either side of the menu count.
    if (std::abs(facing) <= MIN_MENU_FACING) {
        return std::nullopt;
    }
    // A plane 1.2 m away along its normal is met at 1.2 m when faced squarely, and at 2.4 m when
    // the aim is 60 degrees off. Negative results lie behind the eye and are refused below.
    const float along = Vec3::Dot(menu->GetPosition() - eye, normal) / facing;
    if (!std::isfinite(along) || along <= MIN_MENU_AIM_DISTANCE || along >= defaultAimDistance) {
        return std::nullopt;
    }
    return along;
}

void DesktopSimulator::AimAtWhatIsSeen() {
    // The pointing ray crosses the aim right where the eye sees the surface under the cross-hair, so
    // what a person aims at is what a press acts on.
    if (const auto onMenu = MenuDistance()) {
        input->aimDistance = *onMenu;
        return;
    }
    const Vec3 eye = input->GetHeadPose().position;
    const Vec3 aim = input->GetAimPoint() - eye;
    float distance = defaultAimDistance;
    if (const auto seen = SurfacePicker::Pick(*scene, eye, aim, SURFACE_LAYERS)) {
        // A surface at 0.1 m gives 0.3 and one at 40 m gives 25; with no surface the default
        // stands.
        distance = std::clamp(Vec3::Distance(eye, *seen), MIN_SURFACE_AIM_DISTANCE, MAX_SURFACE_AIM_DISTANCE);
    }
    input->aimDistance = distance;
}

void DesktopSimulator::ResetView() {
    input->SetHead(DefaultScene::HEAD_START, 0.0F, 0.0F);
    input->tipTarget.reset();
    view->GetOverview().Reset();
    view->ShowNotice("View reset", 2.0F);
}

void DesktopSimulator::KeepAlignmentAvailable(bool beforeStart) {
    // Start-up destroys the room model unless the alignment is part of set-up; it is kept, hidden,
    // and the alignment stays off until N starts it.
    GameManager& game = *content->gameManager;
    if (beforeStart) {
        game.performObjectAlignment = true;
        return;
    }
    // The alignment manager holds its own copy of the flag, so both have to be cleared.
    game.performObjectAlignment = false;
    content->alignmentManager->performObjectAlignment = false;
    if (platform::Node* model = content->alignmentManager->alignmentTarget.Get()) {
        model->SetActive(false);
    }
}

void DesktopSimulator::StartRoomAlignment() {
    GameManager& game = *content->gameManager;
    AlignmentManager& alignment = *content->alignmentManager;
    if (!game.creationMode || game.demoMode || content->saveLoadManager->GetInProgress()) {
        view->ShowNotice("The room alignment starts in creation mode", NOTICE_SECONDS);
        return;
    }
    game.performObjectAlignment = true;
    alignment.performObjectAlignment = true;
    // Starts again at the first point, so N also restarts an alignment that is half done or
    // finished.
    alignment.alignmentPositionsCollected = 0;
    if (platform::Node* model = alignment.alignmentTarget.Get()) {
        model->SetActive(true);
    }
    // If the floor is not set yet there is no prompt here; AlignmentManager shows it once the
    // floor step ends, because its flag is now on.
    if (alignment.GetFloorHeightSet()) {
        content->statusTextManager->ShowObjectAlignPosition(0);
    }
    alignmentStarted = true;
    view->ShowNotice("Room alignment: T touches three points, then Space lays the model over the room",
                     NOTICE_SECONDS);
}

void DesktopSimulator::SaveScreenshot() {
    const std::filesystem::path path = NextScreenshotPath();
    try {
        window->SavePng(path);
        view->ShowNotice("Screenshot saved: " + path.string(), NOTICE_SECONDS);
    } catch (const std::exception& failed) {
        // A failed save only raises a notice, and the run goes on.
        view->ShowNotice(std::string("Screenshot not saved: ") + failed.what(), NOTICE_SECONDS);
    }
}

void DesktopSimulator::Run() {
    auto last = std::chrono::steady_clock::now();
    bool started = false;
    while (!window->ShouldClose() && !scene->IsQuitRequested()) {
        window->PollEvents();
        platform::DesktopInputState state = window->TakeInputState();
        const auto now = std::chrono::steady_clock::now();
        // A stall of 2 s reaches the scene as 0.1 s.
        const float seconds = std::min(std::chrono::duration<float>(now - last).count(), MAX_FRAME_SECONDS);
        last = now;

        HandleOwnKeys(state);
        // With the overview on, the mouse orbits the camera, so it is not freed for the menu.
        input->freeAim = MenuDistance().has_value() && !view->IsOverviewOn();
        UpdateTouch(state, seconds);
        const bool screenshot = Pressed(state, DesktopKey::f12);
        // Every Pressed call of the frame has to come before this line; after it, `previous`
        // equals `state` and no press would be found.
        previous = state;
        input->SetInputState(state);
        AimAtWhatIsSeen();

        // The first Tick runs the start-up, so the flag goes on just before it and off right
        // after, once only.
        if (!started) {
            KeepAlignmentAvailable(true);
        }
        const auto simulationStart = std::chrono::steady_clock::now();
        scene->Tick(seconds);
        const auto simulationEnd = std::chrono::steady_clock::now();
        if (!started) {
            KeepAlignmentAvailable(false);
            started = true;
        }

        window->MakeCurrent();
        view->mouseCaptured = window->IsMouseCaptured();
        view->Draw(seconds);
        // Saved after Draw and before Present; the notice it raises comes too late to be in the
        // picture.
        if (screenshot) {
            SaveScreenshot();
        }
        window->Present();
        // The first time covers only the Tick; the second covers drawing, a screenshot if one was
        // saved, and Present with any wait in it. Both are set after Draw, so the view can show
        // them from the next frame on.
        view->SetFrameTimes(Milliseconds(simulationEnd - simulationStart),
                            Milliseconds(std::chrono::steady_clock::now() - simulationEnd));
    }
}

}  // namespace roomevac
