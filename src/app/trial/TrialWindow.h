#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "gfx/ControlsOverlay.h"
#include "gfx/OverviewCamera.h"
#include "platform/math/Vec2.h"
#include "platform/xr/DesktopInputState.h"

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
/// or from the overview camera (O toggles, the mouse orbits, the wheel zooms, Home resets). A caption
/// says what is shown and how the walk stands; the keys are the simulator's (F1 help, F3 frame times,
/// F12 screenshot) and Space plays the walk again.
class TrialWindow {
public:
    /// Throws gfx::GfxUnavailableError when there is no window system.
    TrialWindow();
    ~TrialWindow();
    TrialWindow(const TrialWindow&) = delete;
    TrialWindow& operator=(const TrialWindow&) = delete;

    /// Runs frame after frame until the window is closed.
    void Run();

    /// What the caption says about the walk of `trial` as of now.
    [[nodiscard]] static std::string WalkCaption(const TrialScene& trial, float gameSeconds);

private:
    std::unique_ptr<gfx::WindowTarget> window;
    std::unique_ptr<gfx::SceneRenderer> renderer;
    std::shared_ptr<platform::DesktopSimulatorXrInput> input;
    std::unique_ptr<platform::Scene> scene;
    std::unique_ptr<TrialScene> trial;
    gfx::ControlsOverlay overlay;
    gfx::ControlsOverlay::Help help = gfx::ControlsOverlay::Help::compact;
    gfx::OverviewCamera overview;
    bool overviewOn = true;  // the whole walk in view from the start
    bool showFrameTimes = false;
    std::optional<gfx::ControlsOverlay::FrameTimes> frameMilliseconds;
    std::string notice;
    float noticeSeconds = 0.0F;
    platform::DesktopInputState previous;

    /// A new scene: the figure back at its start, walking again.
    void StartWalk();
    void HandleKeys(platform::DesktopInputState& state);
    void Draw(float seconds, std::chrono::steady_clock::duration simulation);
    void SaveScreenshot();
};

}  // namespace roomevac
