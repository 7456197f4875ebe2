#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/simulator/PressHolder.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Log.h"
#include "platform/xr/DesktopInputState.h"

namespace gfx {
class RenderTarget;
}  // namespace gfx

namespace platform {
class DesktopSimulatorXrInput;
class Scene;
}  // namespace platform

namespace roomevac {

class DefaultScene;
class SimulatorView;

/// The desktop simulator without its window: the default scene driven by one frame of desktop input
/// at a time and drawn into a render target, with the simulator's own keys (SimulatorControls):
/// help, frame times, screenshots, overview camera, view reset, touch, room alignment, and G keeping
/// the menu open while the mouse aims at it.
class SimulatorLoop {
public:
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

    /// Builds the scene, keeping save files in `dataDirectory` (none: the platform's default), drawn
    /// into `target`, which must outlive the loop. Screenshots go to `screenshotDirectory`.
    SimulatorLoop(gfx::RenderTarget& target, const std::optional<std::filesystem::path>& dataDirectory,
                  std::filesystem::path screenshotDirectory);
    ~SimulatorLoop();
    SimulatorLoop(const SimulatorLoop&) = delete;
    SimulatorLoop& operator=(const SimulatorLoop&) = delete;

    /// A file "roomevac-screenshot-N.png" in `directory`, N the first number not in use.
    [[nodiscard]] static std::filesystem::path NextScreenshotPath(const std::filesystem::path& directory);

    /// One frame: takes `state` (`seconds` of real time since the last frame), runs the scene's frame
    /// and draws it. `mouseCaptured` says whether mouse movement turns the view.
    void Step(platform::DesktopInputState state, float seconds, bool mouseCaptured);

    [[nodiscard]] platform::Scene& GetScene() { return *scene; }
    [[nodiscard]] DefaultScene& GetContent() { return *content; }
    [[nodiscard]] platform::DesktopSimulatorXrInput& GetInput() { return *input; }
    [[nodiscard]] SimulatorView& GetView() { return *view; }
    /// The last screenshot written; none yet.
    [[nodiscard]] const std::optional<std::filesystem::path>& GetLastScreenshot() const {
        return lastScreenshot;
    }

private:
    gfx::RenderTarget& target;
    std::filesystem::path screenshotDirectory;
    // Warnings and errors (a save's path, a failed load) are shown, not only written to the terminal.
    std::shared_ptr<platform::CaptureLogSink> log = std::make_shared<platform::CaptureLogSink>();
    platform::ScopedLogSink logAttachment{log};
    std::size_t logShown = 0;
    std::shared_ptr<platform::DesktopSimulatorXrInput> input;
    std::unique_ptr<platform::Scene> scene;
    std::unique_ptr<DefaultScene> content;
    std::unique_ptr<SimulatorView> view;
    platform::DesktopInputState previous;  // last frame's keys, for presses
    bool gripLatched = false;              // G holds the right grip until pressed again
    float touchReleasedFor = 0.0F;         // seconds since the touch key was let go
    bool started = false;
    std::optional<std::chrono::steady_clock::time_point> lastStepStart;  // for the whole frame's time
    float defaultAimDistance = 3.0F;
    PressHolder presses;
    std::optional<bool> creationModeBeforeSaveLoad;  // set while the save/load page is in progress
    std::optional<std::filesystem::path> lastScreenshot;

    [[nodiscard]] bool Pressed(const platform::DesktopInputState& state, platform::DesktopKey key) const;
    /// The simulator's own keys; changes `state` where they take over the mouse or the grip.
    void HandleOwnKeys(platform::DesktopInputState& state);
    void UpdateTouch(const platform::DesktopInputState& given, const platform::DesktopInputState& state,
                     float seconds);
    /// How far along the aim the pointing ray crosses it: on the menu's plane while it is shown, else
    /// on what the current step acts on under the cross-hair (PointerAim), else the default.
    [[nodiscard]] float AimDepth(const platform::Vec3& eye, const platform::Vec3& direction) const;
    [[nodiscard]] std::optional<float> MenuDistance(const platform::Vec3& eye,
                                                    const platform::Vec3& aim) const;
    /// Holds tapped controller keys for the system and says why one that was not taken cannot act.
    void HoldPresses(platform::DesktopInputState& state, const platform::DesktopInputState& given);
    void ExplainUnansweredPresses();
    /// While the room alignment waits for its last points, the model shows where they would lay it.
    void PreviewAlignment();
    /// Leaving the save/load page switches creation mode on; said when it was off before.
    void TellCreationModeAfterSaveLoad(bool creationModeBefore);
    void ResetView();
    /// The menu's looks and traces are kept in the data directory from one start to the next.
    void KeepMenuSettings();
    void StartRoomAlignment();
    /// Keeps the room model through start-up so that the alignment can be started later, but off.
    void KeepAlignmentAvailable(bool beforeStart);
    void SaveScreenshot();
    /// The newest warning or error written since the last frame becomes the notice.
    void ShowNewLogLines();
};

}  // namespace roomevac
