/*
 * Draws a scene into an offscreen target and saves it as a PNG. The target and its renderer are
 * made on the first Take and reused by later ones.
 */
#include "app/OffscreenScreenshotter.h"

#include <exception>

#include "gfx/OffscreenTarget.h"
#include "gfx/SceneRenderer.h"

namespace roomevac {

OffscreenScreenshotter::OffscreenScreenshotter() = default;

OffscreenScreenshotter::~OffscreenScreenshotter() = default;

std::optional<std::string> OffscreenScreenshotter::Take(const platform::Scene& scene,
                                                        const std::filesystem::path& file) {
    // A failed set-up is remembered, so later calls return the same reason without trying again.
    if (unavailable.has_value()) {
        return unavailable;
    }
    if (!target) {
        try {
            target = std::make_unique<gfx::OffscreenTarget>(WIDTH, HEIGHT);
            renderer = std::make_unique<gfx::SceneRenderer>(*target);
        } catch (const std::exception& failed) {
            // The renderer was built on the target, so it goes first.
            renderer.reset();
            target.reset();
            unavailable = std::string("offscreen drawing is not available: ") + failed.what();
            return unavailable;
        }
    }
    try {
        target->MakeCurrent();
        renderer->Render(scene);
        target->SavePng(file);
    } catch (const std::exception& failed) {
        // Unlike a failed set-up, this failure is not stored, and the next Take tries again.
        return std::string(failed.what());
    }
    return std::nullopt;
}

}  // namespace roomevac
