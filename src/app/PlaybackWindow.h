#pragma once

#include <chrono>
#include <memory>

#include "platform/scene/Scene.h"

namespace gfx {
class SceneRenderer;
class WindowTarget;
}  // namespace gfx

namespace roomevac {

/// Shows a scripted run in a window as the head sees it, at the pace of real time: give Show to the
/// run as its frame observer.
class PlaybackWindow {
public:
    /// Opens the window. Throws gfx::GfxUnavailableError when there is no window system.
    PlaybackWindow();
    ~PlaybackWindow();
    PlaybackWindow(const PlaybackWindow&) = delete;
    PlaybackWindow& operator=(const PlaybackWindow&) = delete;

    /// Draws the frame and waits until real time has caught up with the scene's game time. False once
    /// the user has closed the window.
    bool Show(const platform::Scene& scene);

private:
    std::unique_ptr<gfx::WindowTarget> window;
    std::unique_ptr<gfx::SceneRenderer> renderer;
    std::chrono::steady_clock::time_point started;
};

}  // namespace roomevac
