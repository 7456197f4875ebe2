#pragma once

#include <openxr/openxr.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gfx/FrameTimeOverlay.h"
#include "platform/math/Rgba.h"

namespace gfx {
struct RenderView;
class SceneRenderer;
class XrGraphicsContext;
class XrSwapchainTarget;
}  // namespace gfx

namespace platform {
class OpenXrSession;
class OpenXrXrInput;
class PassthroughLayer;
class Scene;
}  // namespace platform

namespace roomevac {

/// The headset through the system's OpenXR runtime: the session, its XR input, and the stereo frames
/// drawn by the scene renderer into the runtime's swapchains, composed as [passthrough layer, projection
/// layer]. Where the real room shows (a passthrough layer, or the ALPHA_BLEND blend mode), what nothing
/// is drawn on is left transparent; otherwise the scene's stand-in room is what the user sees.
class OpenXrHeadset {
public:
    /// How frames are drawn: EGL where the runtime offers it, else GLX; or GLX whenever offered.
    enum class Graphics { preferEgl, preferGlx };

    /// Starts the runtime and the session; `headless` makes a session without frames (input only).
    /// Throws platform::OpenXrUnavailableError without runtime or headset, and std::runtime_error.
    explicit OpenXrHeadset(bool headless = false, Graphics graphics = Graphics::preferEgl);
    ~OpenXrHeadset();
    OpenXrHeadset(const OpenXrHeadset&) = delete;
    OpenXrHeadset& operator=(const OpenXrHeadset&) = delete;

    [[nodiscard]] platform::OpenXrSession& GetSession() { return *session; }
    [[nodiscard]] const std::shared_ptr<platform::OpenXrXrInput>& GetInput() const { return input; }
    /// A passthrough layer to draw below the scene (none: the blend mode decides).
    void SetPassthrough(std::unique_ptr<platform::PassthroughLayer> layer);
    /// Whether the real room shows behind the scene.
    [[nodiscard]] bool ShowsRealRoom() const;

    /// Takes the runtime's events; false once the application should end.
    bool Poll();
    /// The session is begun and frames are wanted.
    [[nodiscard]] bool IsRunning() const;
    /// Starts a frame: waits for the runtime's pace and takes the predicted display time (headless: the
    /// time now). Returns the display's frame period, seconds (0 when headless).
    float BeginFrame();
    /// Draws both eyes when the runtime shows the frame, and hands the frame over.
    void EndFrame(const platform::Scene& scene);

    [[nodiscard]] const gfx::FrameTimeOverlay& GetFrameTimes() const { return frameTimes; }
    /// Frames handed over, and the slowest frame's work, seconds.
    [[nodiscard]] long GetFrameCount() const { return frames; }
    [[nodiscard]] double GetMaxWorkSeconds() const { return maxWorkSeconds; }
    /// Runtime, headset, graphics binding, blend mode and enabled extensions, one line.
    [[nodiscard]] std::string Describe() const;

private:
    std::unique_ptr<platform::OpenXrSession> session;
    std::unique_ptr<gfx::XrGraphicsContext> graphics;
    std::vector<std::unique_ptr<gfx::XrSwapchainTarget>> eyes;
    std::unique_ptr<gfx::SceneRenderer> renderer;  // both eyes': they share the GL context
    std::shared_ptr<platform::OpenXrXrInput> input;
    std::unique_ptr<platform::PassthroughLayer> passthrough;
    gfx::FrameTimeOverlay frameTimes;
    XrFrameState frame{};  // the last xrWaitFrame's
    std::chrono::steady_clock::time_point workStarted;
    long frames = 0;
    double maxWorkSeconds = 0.0;

    platform::Rgba skyColor;  // the eyes' background where the real room does not show
    std::vector<XrCompositionLayerDepthInfoKHR> depthInfos;  // each eye's, chained to its view

    void CreateEyes();
    /// Draws each eye from the head camera as the runtime places the eyes now; none when they cannot
    /// be located.
    std::vector<XrCompositionLayerProjectionView> DrawEyes(const platform::Scene& scene);
    /// What eye `index` hands the compositor for `located` once drawn from `view`: its image, and its depth
    /// when it has a depth swapchain.
    XrCompositionLayerProjectionView ProjectionView(std::size_t index, const XrView& located,
                                                    const gfx::RenderView& view);
};

}  // namespace roomevac
