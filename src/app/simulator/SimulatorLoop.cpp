/*
 * Carries one frame of the simulator from raw input to finished picture. Step lets the simulator's
 * own keys change a copy of the input, adds held presses and the touch target, hands the result to
 * the simulated headset, ticks the scene, and then shows notices and draws. The unchanged input is
 * kept as previous, which every test for a new press relies on. What the scene did with a press is
 * known only after the tick, so explanations for unanswered presses come after it, while the aim
 * is worked out on request through a callback.
 */
#include "app/simulator/SimulatorLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "alignment/AlignmentManager.h"
#include "app/simulator/KeyReasons.h"
#include "app/simulator/PointerAim.h"
#include "app/simulator/SimulatorView.h"
#include "app/simulator/SurfacePicker.h"
#include "content/DefaultScene.h"
#include "content/Layers.h"
#include "core/GameManager.h"
#include "device/Quest2HMD.h"
#include "environment/RoomObstacleMaker.h"
#include "gfx/RenderTarget.h"
#include "persistence/SaveLoadManager.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/storage/FileStore.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "ui/MenuSettingsFile.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using platform::DesktopKey;
using platform::Vec3;

constexpr float NOTICE_SECONDS = 6.0F;
/// How long a key's reason for not acting replaces the context line, seconds.
constexpr float REASON_SECONDS = 4.0F;

float Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<float, std::milli>(duration).count();
}

}  // namespace

SimulatorLoop::SimulatorLoop(gfx::RenderTarget& renderTarget,
                             const std::optional<std::filesystem::path>& dataDirectory,
                             std::filesystem::path screenshots)
    : target(renderTarget),
      screenshotDirectory(std::move(screenshots)),
      input(std::make_shared<platform::DesktopSimulatorXrInput>()),
      scene(std::make_unique<platform::Scene>()),
      content(std::make_unique<DefaultScene>(DefaultScene::Build(*scene, {input, {}, dataDirectory}))),
      view(std::make_unique<SimulatorView>(renderTarget, *scene, *content, *input)) {
    input->tipOffset = content->hmd->controllerTipOffset;
    // Keeps the input's initial distance, which AimDepth returns when the eye's ray meets nothing
    // and which also limits how far away the menu may be.
    defaultAimDistance = input->aimDistance;
    // The callback captures this loop, so the input must not ask for a depth after the loop is
    // gone, and the loop must not be moved.
    input->aimDepth = [this](const Vec3& eye, const Vec3& direction) { return AimDepth(eye, direction); };
    KeepMenuSettings();
}

// Hands the settings component the managers and toggles it works on. It is called from the
// constructor, so everything is in place before the first tick.
void SimulatorLoop::KeepMenuSettings() {
    // After the UIManager, so the file is applied over the menu's start values.
    auto& settings = scene->CreateNode("MenuSettingsFile").AddComponent<MenuSettingsFile>();
    settings.directory = content->dataDirectory;
    settings.ui = content->uiManager;
    settings.characters = content->characterManager;
    settings.humanoidToggle = content->menu.humanoidToggle;
    settings.sphereToggle = content->menu.sphereToggle;
    settings.trailToggle = content->menu.trailToggle;
    settings.humanoidGhostToggle = content->menu.humanoidGhostToggle;
    settings.sphereGhostToggle = content->menu.sphereGhostToggle;
}

SimulatorLoop::~SimulatorLoop() = default;

// Returns the first free number, so gaps are filled: with 1 and 3 present the result is 2. Nothing
// is reserved, and a second call before the file is written gives the same path.
std::filesystem::path SimulatorLoop::NextScreenshotPath(const std::filesystem::path& directory) {
    for (int n = 1;; ++n) {
        const std::filesystem::path candidate =
            std::filesystem::absolute(directory / ("roomevac-screenshot-" + std::to_string(n) + ".png"));
        if (!std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
}

// True only in the frame in which the key goes down. It depends on previous still holding the last
// frame's input, so it must be used before Step overwrites that.
bool SimulatorLoop::Pressed(const platform::DesktopInputState& state, DesktopKey key) const {
    return state.IsHeld(key) && !previous.IsHeld(key);
}

// Works on the state that goes on to the headset, so whatever is changed here, such as G or the
// mouse movement, is what the scene will see.
void SimulatorLoop::HandleOwnKeys(platform::DesktopInputState& state) {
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
        // Presses made before the menu was switched would otherwise stay held and act on it or on
        // the scene behind it.
        presses.Clear();
    }
    // Entering demo mode drops the latch, so the menu does not spring open again on leaving it. In
    // demo mode G counts only while it is down; elsewhere one tap holds it and the next lets it
    // go.
    gripLatched = gripLatched && !demo;
    state.SetHeld(DesktopKey::g, demo ? state.IsHeld(DesktopKey::g) : gripLatched);
    if (view->IsOverviewOn()) {
        // The mouse moves the overview; the head stays where it is.
        view->GetOverview().Orbit(state.mouseDelta.x * OVERVIEW_DEGREES_PER_PIXEL,
                                  state.mouseDelta.y * OVERVIEW_DEGREES_PER_PIXEL);
        view->GetOverview().Zoom(state.scroll);
        state.mouseDelta = {};
        state.scroll = 0.0F;
    }
}

void SimulatorLoop::UpdateTouch(const platform::DesktopInputState& given,
                                const platform::DesktopInputState& state, float seconds) {
    // Taken from the key as pressed; held as long as the press is held for the system.
    if (Pressed(given, DesktopKey::t)) {
        const platform::Pose eye = input->GetHeadPose();
        // The target is picked once, at the press, and stays put in the room even if the head
        // moves while the key is held.
        input->tipTarget = SurfacePicker::Pick(*scene, eye.position, input->GetAimPoint() - eye.position,
                                               PointerAim::TouchLayers(*content));
        touchReleasedFor = 0.0F;
        if (!input->tipTarget.has_value()) {
            view->ShowNotice("Nothing under the cross-hair to touch", NOTICE_SECONDS);
        }
    }
    // Looks at the state after HoldPresses, so a short tap keeps its target for as long as the
    // press is still waiting for the system. The linger time starts only after that.
    if (state.IsHeld(DesktopKey::t)) {
        touchReleasedFor = 0.0F;
    } else if (input->tipTarget.has_value()) {
        touchReleasedFor += seconds;
        if (touchReleasedFor > TOUCH_LINGER_SECONDS) {
            input->tipTarget.reset();
        }
    }
}

// Intersects the aim ray with the menu's plane: the distance is the eye's offset from the plane
// along its normal, divided by the aim's share of that normal. With the menu 2 m straight ahead
// and an aim 60 degrees off, this gives 2 / 0.5 = 4 m. The aim must have unit length, or the
// result is not in metres.
std::optional<float> SimulatorLoop::MenuDistance(const Vec3& eye, const Vec3& aim) const {
    const UIManager* ui = content->uiManager;
    const platform::Node* menu = ui != nullptr ? ui->controllerUI.Get() : nullptr;
    if (menu == nullptr || !menu->IsActiveInHierarchy()) {
        return std::nullopt;
    }
    const Vec3 normal = menu->Forward();
    const float facing = Vec3::Dot(aim, normal);
    // A ray almost parallel to the plane would divide by nearly zero and give a huge distance.
    if (std::abs(facing) <= MIN_MENU_FACING) {
        return std::nullopt;
    }
    const float along = Vec3::Dot(menu->GetPosition() - eye, normal) / facing;
    // A negative distance means the menu lies behind the eye. One at or beyond the default aim
    // distance is treated as not aimed at.
    if (!std::isfinite(along) || along <= MIN_MENU_AIM_DISTANCE || along >= defaultAimDistance) {
        return std::nullopt;
    }
    return along;
}

// The menu is asked first and wins over any surface, since while it is open a click belongs to it.
// Only the surface distance is clamped, because the menu's has already passed its own limits.
float SimulatorLoop::AimDepth(const Vec3& eye, const Vec3& direction) const {
    // The pointing ray crosses the aim right where the eye sees what the step acts on under the
    // cross-hair, so what a person aims at is what a press acts on.
    if (const auto onMenu = MenuDistance(eye, direction)) {
        return *onMenu;
    }
    if (const auto seen = PointerAim::Seen(*scene, *content, eye, direction)) {
        return std::clamp(Vec3::Distance(eye, *seen), MIN_SURFACE_AIM_DISTANCE, MAX_SURFACE_AIM_DISTANCE);
    }
    return defaultAimDistance;
}

// Adds waiting presses to the state and explains at once those that surely do nothing. This runs
// before the tick, so the reason is judged by the step in which the key was pressed. Unsure
// reasons are left to ExplainUnansweredPresses.
void SimulatorLoop::HoldPresses(platform::DesktopInputState& state,
                                const platform::DesktopInputState& given) {
    const GameManager& game = *content->gameManager;
    if (view->IsMenuShown()) {
        presses.Clear();  // the menu suspends the keys, and a click is the menu's
        return;
    }
    const auto pressed = presses.Apply(state, given, previous, scene->GetTime(), game.lastInteraction,
                                       game.interactionCooldown, true);
    for (const PressHolder::Control& control : pressed) {
        if (const auto reason = KeyReasons::WhyNot(control, *content); reason.has_value() && reason->sure) {
            view->ShowReason(reason->text, REASON_SECONDS);
        }
    }
}

// Handles only unsure reasons, as sure ones were due at the press itself. The reason is worked out
// anew from the present scene, so a step that has changed in the meantime can give another
// sentence or none.
void SimulatorLoop::ExplainUnansweredPresses() {
    for (const PressHolder::Control& control : presses.TakeUnanswered()) {
        if (const auto reason = KeyReasons::WhyNot(control, *content); reason.has_value() && !reason->sure) {
            view->ShowReason(reason->text, REASON_SECONDS);
        }
    }
}

// Follows a save or load from start to end across frames. The mode from before the tick is stored
// when it begins, and the stored value also marks that one is running. If it began in the exits
// step, with creation mode off, and ends with it on, the notice appears; if it was on before,
// nothing has changed for the user.
void SimulatorLoop::TellCreationModeAfterSaveLoad(bool creationModeBefore) {
    const bool inProgress = content->saveLoadManager->GetInProgress();
    if (inProgress && !creationModeBeforeSaveLoad.has_value()) {
        creationModeBeforeSaveLoad = creationModeBefore;
    } else if (!inProgress && creationModeBeforeSaveLoad.has_value()) {
        if (!*creationModeBeforeSaveLoad && content->gameManager->creationMode) {
            view->ShowNotice(
                "Back in creation mode, as after every save or load (menu: creation mode off "
                "for exits and demo)",
                NOTICE_SECONDS);
        }
        creationModeBeforeSaveLoad.reset();
    }
}

// Lays the room model where the points collected so far would put it. With 0 or 1 points it is
// hidden, with 2 it runs from the second point towards the cross-hair, and with 3 it uses the
// third point. Above 3 the fit is done and the model is left alone.
void SimulatorLoop::PreviewAlignment() {
    AlignmentManager& alignment = *content->alignmentManager;
    const int collected = alignment.GetAlignmentPositionsCollected();
    platform::Node* model = alignment.alignmentTarget.Get();
    if (model == nullptr || !alignment.performObjectAlignment || collected > 3) {
        return;
    }
    // Shown from the corner on, so a refused fit does not linger where it would have gone.
    model->SetActive(collected >= 2);
    if (collected < 2) {
        return;
    }
    // Until the third point is touched it follows the spot under the cross-hair.
    const Vec3 ahead = collected == 3 ? alignment.alignmentPositions[2] : input->GetAimPoint();
    const AlignmentManager::Pose pose = alignment.AlignmentPose(alignment.alignmentPositions[1], ahead);
    model->SetPositionAndRotation(pose.position, pose.rotation);
}

// Puts back the head and the overview and drops the touch target, so the tip does not stay at a
// spot chosen from the old position. The menu latch and the scene itself are left as they are.
void SimulatorLoop::ResetView() {
    input->SetHead(DefaultScene::HEAD_START, 0.0F, 0.0F);
    input->tipTarget.reset();
    view->GetOverview().Reset();
    view->ShowNotice("View reset", 2.0F);
}

// Has to enclose the first tick, with true just before it and false just after. The second call
// clears the alignment manager's own flag too, since that is the one PreviewAlignment reads.
void SimulatorLoop::KeepAlignmentAvailable(bool beforeStart) {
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

void SimulatorLoop::StartRoomAlignment() {
    GameManager& game = *content->gameManager;
    AlignmentManager& alignment = *content->alignmentManager;
    if (!game.creationMode || game.demoMode || content->saveLoadManager->GetInProgress()) {
        view->ShowNotice("The room alignment starts in creation mode", NOTICE_SECONDS);
        return;
    }
    // The game and the alignment manager each keep a flag and both are read, so they are set
    // together. Resetting the count lets N start over in the middle of an alignment.
    game.performObjectAlignment = true;
    alignment.performObjectAlignment = true;
    alignment.alignmentPositionsCollected = 0;
    if (platform::Node* model = alignment.alignmentTarget.Get()) {
        // Active for the coming tick only: PreviewAlignment hides the model again before drawing
        // until two points are in.
        model->SetActive(true);
    }
    // Without a floor height the floor step still comes first, so the prompt for the first point
    // would be premature.
    if (alignment.GetFloorHeightSet()) {
        content->statusTextManager->ShowObjectAlignPosition(0);
    }
    view->ShowNotice("Room alignment: T touches three points, then Space lays the model over the room",
                     NOTICE_SECONDS);
}

// A failure to create the folder or write the file becomes a notice and the simulator runs on. The
// last path is stored only after the file has been written, so it never names a failed one.
void SimulatorLoop::SaveScreenshot() {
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

// Continues from where the previous call stopped, so each warning or error is shown once. This
// relies on the log only growing at its end.
void SimulatorLoop::ShowNewLogLines() {
    const auto& entries = log->Entries();
    for (; logShown < entries.size(); ++logShown) {
        if (entries[logShown].level != platform::Log::Level::info) {
            view->ShowNotice(entries[logShown].text, NOTICE_SECONDS);
        }
    }
}

void SimulatorLoop::Step(platform::DesktopInputState state, float seconds, bool mouseCaptured) {
    // Presses are told from the keys as the window gave them, before the grip latch changes them.
    const platform::DesktopInputState given = state;
    const bool screenshot = Pressed(given, DesktopKey::f12);
    HandleOwnKeys(state);
    const Vec3 eye = input->GetHeadPose().position;
    // Set before the input is handed on, using the head pose of the last frame. With the overview
    // on, the mouse moves that camera and is not free to aim.
    input->freeAim =
        MenuDistance(eye, (input->GetAimPoint() - eye).Normalized()).has_value() && !view->IsOverviewOn();
    HoldPresses(state, given);
    UpdateTouch(given, state, seconds);
    // Read before the tick, which may change the mode, and before previous is overwritten, after
    // which no key would count as newly pressed.
    const bool gripPressedInDemo = Pressed(given, DesktopKey::g) && content->gameManager->demoMode;
    const bool creationModeBefore = content->gameManager->creationMode;
    // Stores the raw input and not the changed state; otherwise a latched G or a held press would
    // look as if the key were still down, and the next tap would be missed.
    previous = given;
    input->SetInputState(state);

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

    ShowNewLogLines();
    ExplainUnansweredPresses();
    // Asked after the tick, when a grip that found a trail has already set the rewindable.
    if (gripPressedInDemo && content->gameManager->currentRewindable.Get() == nullptr) {
        view->ShowReason(KeyReasons::WhyNoMenu(), REASON_SECONDS);
    }
    PreviewAlignment();
    TellCreationModeAfterSaveLoad(creationModeBefore);
    target.MakeCurrent();
    view->mouseCaptured = mouseCaptured;
    view->Draw(seconds);
    // Taken after the draw, so the picture holds this frame, and the notice about the file is not
    // in it.
    if (screenshot) {
        SaveScreenshot();
    }
    // The second time covers everything since the tick, including notices, the alignment preview
    // and a screenshot if one was saved, so that frame shows a longer drawing time.
    view->SetFrameTimes(Milliseconds(simulationEnd - simulationStart),
                        Milliseconds(std::chrono::steady_clock::now() - simulationEnd), wholeFrameMs);
}

}  // namespace roomevac
