#pragma once

#include <array>
#include <memory>

#include "gfx/FramebufferTarget.h"
#include "gfx/SceneRenderer.h"
#include "platform/webxr/WebXrFrame.h"

namespace platform {
class Scene;
}

namespace roomevac {

/// The stereo frames of a WebXR session: each eye drawn by the scene renderer from the viewer pose's view
/// with its projection, then copied into the session layer's framebuffer at the eye's viewport (one
/// WebGL2 context, both eyes in one framebuffer). Where the real room shows (immersive-ar's alpha
/// blend), what nothing is drawn on is left transparent.
class WebXrHeadset {
public:
    explicit WebXrHeadset(bool realRoom);

    [[nodiscard]] bool ShowsRealRoom() const { return realRoom; }
    /// Draws the frame's views of `scene` into the layer's framebuffer.
    void Draw(const platform::Scene& scene, const platform::WebXrFrame& frame);

private:
    struct Eye {
        gfx::FramebufferTarget target;
        std::unique_ptr<gfx::SceneRenderer> renderer;
    };
    bool realRoom;
    std::array<Eye, platform::WEBXR_MAX_VIEWS> eyes;
};

}  // namespace roomevac
