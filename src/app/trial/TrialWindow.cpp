/*
 * Shows the trial walk in a window and lets the user replay it, move the view and take
 * screenshots. Each frame polls the window, turns newly pressed keys into changes of view or
 * scene, passes the remaining input to the simulated head, ticks the scene and draws it with the
 * overlay on top. Replaying replaces the whole scene, while the window, renderer, input and view
 * settings live on. Key presses are found by comparing with the previous frame's input, so that
 * copy may be updated only after the comparisons.
 */
#include "app/trial/TrialWindow.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "app/common/OverviewSubjects.h"
#include "app/simulator/DesktopSimulator.h"
#include "app/simulator/SimulatorLoop.h"
#include "content/TrialScene.h"
#include "gfx/SceneRenderer.h"
#include "gfx/WindowTarget.h"
#include "platform/scene/Scene.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "trial/CharacterTest.h"

namespace roomevac {
namespace {

using Line = gfx::ControlsOverlay::Line;
using platform::DesktopKey;

// The order counts: the constructor uses the first two entries as the compact help and the whole
// list as the full help.
constexpr std::array<Line, 7> KEYS{{
    {"Space", "Play the walk again"},
    {"O / Home", "Overview camera on/off / reset the view"},
    {"Mouse, wheel", "Orbit and zoom the overview (look around in the head's view)"},
    {"W A S D, Q / E", "Walk the head, crouch / rise"},
    {"F1", "Help: compact, all keys, hidden"},
    {"F3", "Frame rate and times (whole frame, simulation, drawing)"},
    {"F12", "Screenshot (numbered PNG in the working folder)"},
}};
constexpr float NOTICE_SECONDS = 6.0F;
// Share of each new sample in the running mean: a mean of 10 ms and a sample of 20 ms give 11 ms.
constexpr float FRAME_TIME_SMOOTHING = 0.1F;

float Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<float, std::milli>(duration).count();
}

}  // namespace

// The renderer is built on the window, so the window must stay declared before it; that also makes
// the renderer go first at the end.
TrialWindow::TrialWindow()
    : window(std::make_unique<gfx::WindowTarget>("RoomEvac trial", 1280, 720)),
      renderer(std::make_unique<gfx::SceneRenderer>(*window)),
      input(std::make_shared<platform::DesktopSimulatorXrInput>()) {
    overlay.compactLines.assign(KEYS.begin(), KEYS.begin() + 2);
    overlay.fullSections = {std::vector<Line>(KEYS.begin(), KEYS.end())};
    StartWalk();
}

// Defaulted here because the header only forward-declares the types its unique_ptr members own.
TrialWindow::~TrialWindow() = default;

void TrialWindow::StartWalk() {
    // The old scene goes first: the trial's components reach the scene they live in.
    trial.reset();
    // The assignment destroys the old scene, so no pointer or reference into it may be kept across
    // a restart.
    scene = std::make_unique<platform::Scene>();
    trial = std::make_unique<TrialScene>(TrialScene::Build(*scene, {input, {}}));
    // The input object is shared by successive scenes, so the head would otherwise stay where the
    // user had moved it.
    input->SetHead(TrialScene::VIEW_POSITION, 0.0F, TrialScene::VIEW_PITCH);
}

// Counts a missing trial component as still walking. The time is shown to a tenth of a second, and
// snprintf cuts the text off at the buffer's size rather than writing past it.
std::string TrialWindow::WalkCaption(const TrialScene& scene, float gameSeconds) {
    const CharacterTest* walk = scene.trial;
    if (walk == nullptr || !walk->goalReached) {
        std::array<char, 160> text{};
        std::snprintf(text.data(), text.size(),
                      "Walking to the marked post at five times the normal speed, recording: %.1f s",
                      static_cast<double>(gameSeconds));
        return text.data();
    }
    return "Arrived: the recorded walk is the trail on the floor, its tube built for the rewind ray. "
           "Space plays it again";
}

// Changes the state it is given: in the overview the mouse movement and wheel are used up here,
// before the caller passes the state on to the head.
void TrialWindow::HandleKeys(platform::DesktopInputState& state) {
    // True only in the frame a key goes down, so holding Space does not restart the walk again and
    // again.
    const auto pressed = [&](DesktopKey key) { return state.IsHeld(key) && !previous.IsHeld(key); };
    using Help = gfx::ControlsOverlay::Help;
    if (pressed(DesktopKey::f1)) {
        // Steps from compact to full to hidden and back to compact.
        help = help == Help::compact ? Help::full : help == Help::full ? Help::hidden : Help::compact;
    }
    showFrameTimes = pressed(DesktopKey::f3) ? !showFrameTimes : showFrameTimes;
    overviewOn = pressed(DesktopKey::o) ? !overviewOn : overviewOn;
    if (pressed(DesktopKey::home)) {
        overview.Reset();
        input->SetHead(TrialScene::VIEW_POSITION, 0.0F, TrialScene::VIEW_PITCH);
    }
    if (pressed(DesktopKey::space)) {
        StartWalk();
        notice = "The walk starts again";
        noticeSeconds = NOTICE_SECONDS / 2.0F;
    }
    // Must follow the last key comparison above; any comparison after it would find no newly
    // pressed key.
    previous = state;
    if (overviewOn) {
        // The mouse moves the overview; the head stays where it is.
        overview.Orbit(state.mouseDelta.x * SimulatorLoop::OVERVIEW_DEGREES_PER_PIXEL,
                       state.mouseDelta.y * SimulatorLoop::OVERVIEW_DEGREES_PER_PIXEL);
        overview.Zoom(state.scroll);
        // Cleared so that the same movement does not also turn the simulated head.
        state.mouseDelta = {};
        state.scroll = 0.0F;
    }
}

// A failed save becomes a notice and the window keeps running. The notice is set after the frame
// was drawn, so it first appears in the next frame and is not in the picture.
void TrialWindow::SaveScreenshot() {
    const std::filesystem::path path = SimulatorLoop::NextScreenshotPath(std::filesystem::current_path());
    try {
        window->SavePng(path);
        notice = "Screenshot saved: " + path.string();
    } catch (const std::exception& failed) {
        notice = std::string("Screenshot not saved: ") + failed.what();
    }
    noticeSeconds = NOTICE_SECONDS;
}

void TrialWindow::Draw(float seconds, std::chrono::steady_clock::duration simulation) {
    const auto drawStart = std::chrono::steady_clock::now();
    window->MakeCurrent();
    if (overviewOn) {
        const float aspect = static_cast<float>(window->GetWidth()) / static_cast<float>(window->GetHeight());
        renderer->Render(
            *scene, overview.Frame(OverviewSubjects::Of(*scene), OverviewSubjects::HeadYaw(*scene), aspect));
    } else {
        renderer->Render(*scene);
    }
    // Counted down before the text is copied for the overlay, so an expired notice is already gone
    // from this frame.
    noticeSeconds -= seconds;
    if (noticeSeconds <= 0.0F) {
        notice.clear();
    }
    gfx::ControlsOverlay::Content shown;
    shown.help = help;
    shown.mouseCaptured = window->IsMouseCaptured();
    shown.title = overviewOn ? "Trial walk on the blue walkable floor, overview camera (O: the head's view)"
                             : "Trial walk on the blue walkable floor, the head's view";
    shown.contextLine = WalkCaption(*trial, scene->GetTime());
    shown.notice = notice;
    if (showFrameTimes) {
        // The times shown are means up to the previous frame, as this frame is still being drawn;
        // the very first frame has none and shows the default values.
        shown.frameMilliseconds = frameMilliseconds.value_or(gfx::ControlsOverlay::FrameTimes{});
    }
    const auto width = static_cast<float>(window->GetWidth());
    const auto height = static_cast<float>(window->GetHeight());
    renderer->DrawOverlay([&] { overlay.Build(shown, width, height); }, seconds);
    // Drawing time covers the scene and the overlay, but neither a screenshot nor presenting the
    // frame. The whole-frame time comes from the limited step, so a stall shows as that limit at
    // most.
    const gfx::ControlsOverlay::FrameTimes latest{Milliseconds(simulation),
                                                  Milliseconds(std::chrono::steady_clock::now() - drawStart),
                                                  seconds * 1000.0F};
    // The first sample becomes the mean itself; starting from zero would make the times creep up
    // over many frames.
    if (!frameMilliseconds.has_value()) {
        frameMilliseconds = latest;
        return;
    }
    const auto smooth = [](float& mean, float value) { mean += (value - mean) * FRAME_TIME_SMOOTHING; };
    smooth(frameMilliseconds->simulation, latest.simulation);
    smooth(frameMilliseconds->drawing, latest.drawing);
    smooth(frameMilliseconds->whole, latest.whole);
}

void TrialWindow::Run() {
    auto last = std::chrono::steady_clock::now();
    while (!window->ShouldClose() && !scene->IsQuitRequested()) {
        window->PollEvents();
        platform::DesktopInputState state = window->TakeInputState();
        // Read before HandleKeys, which overwrites the previous state, but acted on only once the
        // new frame is drawn.
        const bool screenshot = state.IsHeld(DesktopKey::f12) && !previous.IsHeld(DesktopKey::f12);
        HandleKeys(state);
        input->SetInputState(state);
        const auto now = std::chrono::steady_clock::now();
        // After a stall, such as a dragged window, the scene moves on by the limit at most and the
        // rest of the time is dropped.
        const float seconds =
            std::min(std::chrono::duration<float>(now - last).count(), DesktopSimulator::MAX_FRAME_SECONDS);
        last = now;
        scene->Tick(seconds);
        // The simulation time is worked out before Draw is entered, so it holds the tick and no
        // drawing.
        Draw(seconds, std::chrono::steady_clock::now() - now);
        // Saved before Present, while the frame just drawn is still in the window's back buffer.
        if (screenshot) {
            SaveScreenshot();
        }
        window->Present();
    }
}

}  // namespace roomevac
