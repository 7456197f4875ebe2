/*
 * Shows the developer trial scene in a window and advances it in real time, one loop pass per
 * frame. Each pass reads the window's input, gives mouse and wheel either to the overview camera
 * or, through the shared simulator input, to the scene, ticks the scene by the measured time and
 * then draws it. The overview camera lives for one Run, while the simulated head is kept in the
 * input.
 */
#include "app/TrialWindow.h"

#include <algorithm>
#include <chrono>

#include "app/DesktopSimulator.h"
#include "app/OverviewSubjects.h"
#include "app/SimulatorSession.h"
#include "gfx/OverviewCamera.h"
#include "gfx/SceneRenderer.h"
#include "gfx/WindowTarget.h"
#include "platform/scene/Scene.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "scene/TrialScene.h"

namespace roomevac {

// The order of the members matters: the renderer needs the window, and the trial is built into the
// scene from the input. They are destroyed in reverse, so the scene goes before the renderer and
// the window.
TrialWindow::TrialWindow()
    : window(std::make_unique<gfx::WindowTarget>("RoomEvac trial", 1280, 720)),
      renderer(std::make_unique<gfx::SceneRenderer>(*window)),
      input(std::make_shared<platform::DesktopSimulatorXrInput>()),
      scene(std::make_unique<platform::Scene>()),
      trial(std::make_unique<TrialScene>(TrialScene::Build(*scene, {input, {}}))) {
    input->SetHead(TrialScene::VIEW_POSITION, 0.0F, TrialScene::VIEW_PITCH);
}

TrialWindow::~TrialWindow() = default;

void TrialWindow::Run() {
    using platform::DesktopKey;
    gfx::OverviewCamera overview;
    bool overviewOn = true;  // the whole walk in view from the start
    platform::DesktopInputState previous;
    auto last = std::chrono::steady_clock::now();
    while (!window->ShouldClose() && !scene->IsQuitRequested()) {
        window->PollEvents();
        platform::DesktopInputState state = window->TakeInputState();
        // True only in the frame a key goes down, so holding O toggles once. It reads `previous`
        // by reference, so its uses must come before `previous` takes the new state.
        const auto pressed = [&](DesktopKey key) { return state.IsHeld(key) && !previous.IsHeld(key); };
        overviewOn = pressed(DesktopKey::o) ? !overviewOn : overviewOn;
        if (pressed(DesktopKey::home)) {
            overview.Reset();
            input->SetHead(TrialScene::VIEW_POSITION, 0.0F, TrialScene::VIEW_PITCH);
        }
        previous = state;
        if (overviewOn) {
            // The mouse moves the overview; the head stays where it is.
            overview.Orbit(state.mouseDelta.x * SimulatorSession::OVERVIEW_DEGREES_PER_PIXEL,
                           state.mouseDelta.y * SimulatorSession::OVERVIEW_DEGREES_PER_PIXEL);
            overview.Zoom(state.scroll);
            state.mouseDelta = {};
            state.scroll = 0.0F;
        }
        input->SetInputState(state);
        const auto now = std::chrono::steady_clock::now();
        const float seconds =
            std::min(std::chrono::duration<float>(now - last).count(), DesktopSimulator::MAX_FRAME_SECONDS);
        // Takes the uncapped time, so the part of a stall beyond MAX_FRAME_SECONDS is dropped and
        // not caught up in later frames.
        last = now;
        scene->Tick(seconds);

        window->MakeCurrent();
        if (overviewOn) {
            const float aspect =
                static_cast<float>(window->GetWidth()) / static_cast<float>(window->GetHeight());
            renderer->Render(*scene, overview.Frame(OverviewSubjects::Of(*scene),
                                                    OverviewSubjects::HeadYaw(*scene), aspect));
        } else {
            renderer->Render(*scene);
        }
        window->Present();
    }
}

}  // namespace roomevac
