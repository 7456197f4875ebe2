#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "gfx/RenderView.h"
#include "platform/scene/Scene.h"

namespace gfx {
class OffscreenTarget;
class SceneRenderer;
}  // namespace gfx

namespace roomevac {

/// Takes PNG screenshots of a scene as its main camera sees it, drawn offscreen (no window needed).
/// The drawing context is made with the first screenshot and kept for the next ones.
class OffscreenScreenshotter {
public:
    static constexpr int WIDTH = 1280;  ///< Pixels.
    static constexpr int HEIGHT = 720;  ///< Pixels.

    OffscreenScreenshotter();
    ~OffscreenScreenshotter();
    OffscreenScreenshotter(const OffscreenScreenshotter&) = delete;
    OffscreenScreenshotter& operator=(const OffscreenScreenshotter&) = delete;

    /// Draws the scene into `file`. Nothing when done; otherwise why not (no display for offscreen
    /// drawing, a file that cannot be written).
    [[nodiscard]] std::optional<std::string> Take(const platform::Scene& scene,
                                                  const std::filesystem::path& file);
    /// The same from `view` instead of the main camera.
    [[nodiscard]] std::optional<std::string> Take(const platform::Scene& scene, const gfx::RenderView& view,
                                                  const std::filesystem::path& file);

private:
    [[nodiscard]] std::optional<std::string> Take(const platform::Scene& scene, const gfx::RenderView* view,
                                                  const std::filesystem::path& file);

    std::unique_ptr<gfx::OffscreenTarget> target;
    std::unique_ptr<gfx::SceneRenderer> renderer;
    std::optional<std::string> unavailable;  // why drawing cannot be set up; then it is not tried again
};

}  // namespace roomevac
