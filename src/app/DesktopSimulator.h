#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/xr/DesktopInputState.h"

namespace gfx {
class WindowTarget;
}  // namespace gfx

namespace platform {
class DesktopSimulatorXrInput;
class Scene;
}  // namespace platform

namespace roomevac {

class DefaultScene;
class SimulatorView;

/// The application on the desktop: the default scene in a window, seen from a simulated headset whose
/// head and controllers follow the mouse and keyboard, with help, a context line and the simulator's
/// own keys (SimulatorControls): overview camera, view reset, touch, room alignment, screenshots.
class DesktopSimulator {
public:
    /// Longest frame time given to the scene, seconds: a stall of the window does not jump the run.
    static constexpr float MAX_FRAME_SECONDS = 0.1F;
    /// Nearest crossing of the menu's plane that the aim ends on, metres.
    static constexpr float MIN_MENU_AIM_DISTANCE = 0.05F;
    /// Least cosine between the aim and the menu's normal for the aim to end on the menu.
    static constexpr float MIN_MENU_FACING = 0.1F;
    /// Nearest and farthest surface the aim ends on, metres.
    static constexpr float MIN_SURFACE_AIM_DISTANCE = 0.3F;
    static constexpr float MAX_SURFACE_AIM_DISTANCE = 25.0F;
    /// How long the tip stays on a touched spot after the key is let go, seconds: the room anchor is
    /// taken when A is let go.
    static constexpr float TOUCH_LINGER_SECONDS = 0.3F;
    /// Overview orbit per pixel of mouse movement, degrees.
    static constexpr float OVERVIEW_DEGREES_PER_PIXEL = 0.3F;

    /// Opens the window and builds the scene, keeping save files in `dataDirectory` (none: the
    /// platform's default). Throws gfx::GfxUnavailableError when there is no window system.
    explicit DesktopSimulator(const std::optional<std::filesystem::path>& dataDirectory = std::nullopt);
    ~DesktopSimulator();
    DesktopSimulator(const DesktopSimulator&) = delete;
    DesktopSimulator& operator=(const DesktopSimulator&) = delete;

    /// Runs frame after frame until the window is closed or the application quits.
    void Run();

private:
    std::unique_ptr<gfx::WindowTarget> window;
    std::shared_ptr<platform::DesktopSimulatorXrInput> input;
    std::unique_ptr<platform::Scene> scene;
    std::unique_ptr<DefaultScene> content;
    std::unique_ptr<SimulatorView> view;
    platform::DesktopInputState previous;  // last frame's keys, for presses
    bool gripLatched = false;              // G holds the right grip until pressed again
    float touchReleasedFor = 0.0F;         // seconds since the touch key was let go
    bool alignmentStarted = false;
    float defaultAimDistance = 3.0F;

    [[nodiscard]] bool Pressed(const platform::DesktopInputState& state, platform::DesktopKey key) const;
    /// The simulator's own keys; changes `state` where they take over the mouse or the grip.
    void HandleOwnKeys(platform::DesktopInputState& state);
    void UpdateTouch(const platform::DesktopInputState& state, float seconds);
    /// Sets the simulated aim distance for this frame: on the menu's plane while it is shown, else on
    /// the surface under the cross-hair, else the default.
    void AimAtWhatIsSeen();
    [[nodiscard]] std::optional<float> MenuDistance() const;
    void ResetView();
    void StartRoomAlignment();
    /// Keeps the room model through start-up so that the alignment can be started later, but off.
    void KeepAlignmentAvailable(bool beforeStart);
    void SaveScreenshot();
};

}  // namespace roomevac
