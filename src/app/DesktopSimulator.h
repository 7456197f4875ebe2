#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace gfx {
class SceneRenderer;
class WindowTarget;
}  // namespace gfx

namespace platform {
class DesktopSimulatorXrInput;
class Scene;
}  // namespace platform

namespace roomevac {

class DefaultScene;
class TrialScene;

/// The application on the desktop: the default scene in a window, seen from a simulated headset whose
/// head and controllers follow the mouse and keyboard, with the controls listed on screen.
class DesktopSimulator {
public:
    /// Longest frame time given to the scene, seconds: a stall of the window does not jump the run.
    static constexpr float MAX_FRAME_SECONDS = 0.1F;
    /// Nearest crossing of the menu's plane that the aim ends on, metres.
    static constexpr float MIN_MENU_AIM_DISTANCE = 0.05F;
    /// Least cosine between the aim and the menu's normal for the aim to end on the menu.
    static constexpr float MIN_MENU_FACING = 0.1F;

    /// Which scene the window shows.
    enum class Content { defaultScene, trial };

    /// Opens the window and builds the scene, keeping save files in `dataDirectory` (none: the
    /// platform's default). Throws gfx::GfxUnavailableError when there is no window system.
    explicit DesktopSimulator(const std::optional<std::filesystem::path>& dataDirectory = std::nullopt,
                              Content shown = Content::defaultScene);
    ~DesktopSimulator();
    DesktopSimulator(const DesktopSimulator&) = delete;
    DesktopSimulator& operator=(const DesktopSimulator&) = delete;

    /// Runs frame after frame until the window is closed or the application quits.
    void Run();

private:
    /// Sets the simulated aim distance for this frame: on the menu's plane while it is shown, else
    /// `defaultAimDistance`.
    void AimAtMenu(float defaultAimDistance);

    std::unique_ptr<gfx::WindowTarget> window;
    std::unique_ptr<gfx::SceneRenderer> renderer;
    std::shared_ptr<platform::DesktopSimulatorXrInput> input;
    std::unique_ptr<platform::Scene> scene;
    std::unique_ptr<DefaultScene> content;  // none while the trial scene is shown
    std::unique_ptr<TrialScene> trial;      // none while the default scene is shown
};

}  // namespace roomevac
