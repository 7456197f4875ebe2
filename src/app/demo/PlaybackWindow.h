#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/OverviewCamera.h"
#include "platform/scene/Scene.h"

namespace gfx {
class SceneRenderer;
class WindowTarget;
}  // namespace gfx

namespace roomevac {

/// Shows a scripted run in a window at the pace of real time, from the overview camera so that the
/// whole room and everyone in it stay in view, with the current caption: give Show to the run as its
/// frame observer and SetCaption as its caption receiver.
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
    /// The caption shown from now on.
    void SetCaption(std::string text) { caption = std::move(text); }
    /// Draws the scene from its main camera, or from `view` when given, into a PNG file without
    /// showing it (a window's context and an offscreen one do not mix). Nothing when done; otherwise
    /// why not.
    [[nodiscard]] std::optional<std::string> TakeScreenshot(const platform::Scene& scene,
                                                            const gfx::RenderView* view,
                                                            const std::filesystem::path& file);
    /// Shows the last frame with a summary panel of `lines` until the user closes the window; the
    /// first such picture also goes into the PNG file `picture`.
    void ShowSummary(const platform::Scene& scene, const std::vector<std::string>& lines,
                     const std::filesystem::path& picture);

private:
    std::unique_ptr<gfx::WindowTarget> window;
    std::unique_ptr<gfx::SceneRenderer> renderer;
    gfx::OverviewCamera overview;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDrawn;
    std::string caption;

    void Draw(const platform::Scene& scene, const std::vector<std::string>& summary);
    /// Draws the frame without showing it yet.
    void Compose(const platform::Scene& scene, const std::vector<std::string>& summary);
};

}  // namespace roomevac
