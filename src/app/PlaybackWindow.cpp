/*
 * Draws frames of a scene in a desktop window and holds each one back until real time matches the
 * scene's own clock.
 */
#include "app/PlaybackWindow.h"

#include <thread>

#include "gfx/SceneRenderer.h"
#include "gfx/WindowTarget.h"

namespace roomevac {

PlaybackWindow::PlaybackWindow()
    : window(std::make_unique<gfx::WindowTarget>("RoomEvac demo", 1280, 720)),
      renderer(std::make_unique<gfx::SceneRenderer>(*window)),
      started(std::chrono::steady_clock::now()) {}

PlaybackWindow::~PlaybackWindow() = default;

bool PlaybackWindow::Show(const platform::Scene& scene) {
    window->PollEvents();
    if (window->ShouldClose()) {
        return false;
    }
    window->MakeCurrent();
    renderer->Render(scene);
    window->Present();
    // The deadline is counted from the opening of the window, so delays do not add up. At game
    // time 2.5 s, reached 2.3 s after opening, it waits 0.2 s; a late frame does not wait.
    std::this_thread::sleep_until(started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(scene.GetTimePrecise())));
    return true;
}

}  // namespace roomevac
