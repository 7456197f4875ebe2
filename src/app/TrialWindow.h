#pragma once

#include <memory>

namespace gfx {
class SceneRenderer;
class WindowTarget;
}  // namespace gfx

namespace platform {
class DesktopSimulatorXrInput;
class Scene;
}  // namespace platform

namespace roomevac {

class TrialScene;

/// The developer trial scene in a window, to watch the recorded walk: seen from the simulated head,
/// or from the overview camera (O toggles, the mouse orbits, the wheel zooms, Home resets).
class TrialWindow {
public:
    /// Throws gfx::GfxUnavailableError when there is no window system.
    TrialWindow();
    ~TrialWindow();
    TrialWindow(const TrialWindow&) = delete;
    TrialWindow& operator=(const TrialWindow&) = delete;

    /// Runs frame after frame until the window is closed.
    void Run();

private:
    std::unique_ptr<gfx::WindowTarget> window;
    std::unique_ptr<gfx::SceneRenderer> renderer;
    std::shared_ptr<platform::DesktopSimulatorXrInput> input;
    std::unique_ptr<platform::Scene> scene;
    std::unique_ptr<TrialScene> trial;
};

}  // namespace roomevac
