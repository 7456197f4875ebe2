#pragma once

#include <memory>
#include <optional>
#include <string>

#include "gfx/ControlsOverlay.h"
#include "gfx/OverviewCamera.h"
#include "gfx/RenderView.h"

namespace gfx {
class RenderTarget;
class SceneRenderer;
}  // namespace gfx

namespace platform {
class DesktopSimulatorXrInput;
class Scene;
}  // namespace platform

namespace roomevac {

class DefaultScene;

/// What the desktop simulator draws each frame: the scene from the simulated head or from the
/// overview camera, and the overlay over it (cross-hair at the pointing ray's hit point, the ray
/// while the menu hides the scene's one, help, the context line, a notice, the frame times, heights
/// while sizing). Reads the scene only.
class SimulatorView {
public:
    /// Draws into `target` the scene of `content`, whose head and pointing controller `input` moves.
    SimulatorView(gfx::RenderTarget& target, const platform::Scene& scene, const DefaultScene& content,
                  const platform::DesktopSimulatorXrInput& input);
    ~SimulatorView();
    SimulatorView(const SimulatorView&) = delete;
    SimulatorView& operator=(const SimulatorView&) = delete;

    gfx::ControlsOverlay::Help help = gfx::ControlsOverlay::Help::compact;
    bool showFrameTimes = false;  ///< The frame-time panel is shown.
    bool mouseCaptured = false;   ///< Mouse movement turns the view now (said by the help).

    /// Compact, full, hidden, compact again.
    void CycleHelp();
    /// The overview on (behind the head's current heading) or off.
    void ToggleOverview();
    [[nodiscard]] bool IsOverviewOn() const { return overviewOn; }
    [[nodiscard]] gfx::OverviewCamera& GetOverview() { return overview; }
    /// Shows `text` below the context line for `seconds` of real time.
    void ShowNotice(std::string text, float seconds);
    /// Shows `text` instead of the context line for `seconds` of real time: why a key did nothing.
    void ShowReason(std::string text, float seconds);
    /// The latest frame times, milliseconds (the whole frame: from the last frame's start to this
    /// one's); shown smoothed.
    void SetFrameTimes(float simulationMs, float drawingMs, float wholeFrameMs);

    /// Draws the frame; `seconds` is the real time since the last one.
    void Draw(float seconds);
    /// The view the scene was last drawn from.
    [[nodiscard]] gfx::RenderView CurrentView() const;
    /// What the overlay shows, as of the last drawn view.
    [[nodiscard]] gfx::ControlsOverlay::Content BuildContent() const;
    /// Where the pointing ray hits, world: the menu's plane while the menu is shown, the touched
    /// surface while the step expects a touch, else the first hit of what the step acts on (the
    /// system's own pointer mask), else the aim point.
    [[nodiscard]] std::optional<platform::Vec3> PointingHit() const;
    [[nodiscard]] gfx::SceneRenderer& GetRenderer() { return *renderer; }
    [[nodiscard]] bool IsMenuShown() const;

private:
    gfx::RenderTarget& target;
    const platform::Scene& scene;
    const DefaultScene& content;
    const platform::DesktopSimulatorXrInput& input;
    std::unique_ptr<gfx::SceneRenderer> renderer;
    gfx::ControlsOverlay overlay;
    gfx::OverviewCamera overview;
    bool overviewOn = false;
    float overviewYaw = 0.0F;
    std::string notice;
    float noticeSeconds = 0.0F;
    std::optional<gfx::ControlsOverlay::FrameTimes> frameMilliseconds;
    std::string reason;
    float reasonSeconds = 0.0F;

    [[nodiscard]] std::vector<gfx::ControlsOverlay::Label> HeightLabels() const;
};

}  // namespace roomevac
