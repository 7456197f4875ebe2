/*
 * Draws a scene into an offscreen target and saves it as a PNG, from the main camera or from a
 * given view. Both public Take overloads end in the private one, where a null view stands for the
 * main camera. The target and renderer are set up on the first call and reused; a failed setup is
 * remembered and returned to every later call.
 */
#include "app/demo/OffscreenScreenshotter.h"

#include <exception>

#include "content/Layers.h"
#include "gfx/OffscreenTarget.h"
#include "gfx/SceneRenderer.h"

namespace roomevac {

// Constructor and destructor are defined here because the header only forward-declares the types
// its unique_ptr members own, and deleting them needs the full types.
OffscreenScreenshotter::OffscreenScreenshotter() = default;

OffscreenScreenshotter::~OffscreenScreenshotter() = default;

std::optional<std::string> OffscreenScreenshotter::Take(const platform::Scene& scene,
                                                        const std::filesystem::path& file) {
    return Take(scene, nullptr, file);
}

std::optional<std::string> OffscreenScreenshotter::Take(const platform::Scene& scene,
                                                        const gfx::RenderView& view,
                                                        const std::filesystem::path& file) {
    return Take(scene, &view, file);
}

std::optional<std::string> OffscreenScreenshotter::Take(const platform::Scene& scene,
                                                        const gfx::RenderView* view,
                                                        const std::filesystem::path& file) {
    if (unavailable.has_value()) {
        return unavailable;
    }
    if (!target) {
        try {
            target = std::make_unique<gfx::OffscreenTarget>(WIDTH, HEIGHT);
            renderer = std::make_unique<gfx::SceneRenderer>(*target);
            renderer->backgroundLayerMask = Layers::ROOM_MASK;
        } catch (const std::exception& failed) {
            // The renderer goes first because it was built on the target.
            renderer.reset();
            target.reset();
            unavailable = std::string("offscreen drawing is not available: ") + failed.what();
            return unavailable;
        }
    }
    // Unlike a failed setup, a failure here is not remembered, so the next picture is tried
    // afresh.
    try {
        target->MakeCurrent();
        if (view != nullptr) {
            renderer->Render(scene, *view);
        } else {
            renderer->Render(scene);
        }
        target->SavePng(file);
    } catch (const std::exception& failed) {
        return std::string(failed.what());
    }
    return std::nullopt;
}

}  // namespace roomevac
