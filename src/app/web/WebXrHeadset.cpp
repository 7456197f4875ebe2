#include "app/web/WebXrHeadset.h"

#include <emscripten/emscripten.h>
#include <epoxy/gl.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/webxr/WebXrPose.h"

namespace roomevac {
namespace {

// The layer's framebuffer is a JavaScript object (null: the canvas itself), so the page keeps it and
// binds it here.
EM_JS(void, BindLayerFramebuffer, (int target),
      { GLctx.bindFramebuffer(target, Module["roomevacXr"].layerFramebuffer || null); });

/// The eye's view angles from its projection matrix (column-major): tan = (m8 -+ 1) / m0, (m9 +- 1) / m5.
gfx::RenderView::EyeAngles AnglesOf(const std::array<float, 16>& m) {
    return {std::atan((m[8] - 1.0F) / m[0]), std::atan((m[8] + 1.0F) / m[0]), std::atan((m[9] + 1.0F) / m[5]),
            std::atan((m[9] - 1.0F) / m[5])};
}

}  // namespace

WebXrHeadset::WebXrHeadset(bool realRoom) : realRoom(realRoom) {
    for (Eye& eye : eyes) {
        eye.target.Resize(16, 16);
        eye.renderer = std::make_unique<gfx::SceneRenderer>(eye.target);
        // Where the real room shows, nothing drawn means nothing covers it; the page composites
        // premultiplied, so the clear colour is transparent black.
        if (realRoom) {
            eye.renderer->clearColor = {0.0F, 0.0F, 0.0F, 0.0F};
        }
    }
}

void WebXrHeadset::Draw(const platform::Scene& scene, const platform::WebXrFrame& frame) {
    BindLayerFramebuffer(GL_FRAMEBUFFER);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0F, 0.0F, 0.0F, realRoom ? 0.0F : 1.0F);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const platform::Camera* camera = platform::Camera::GetMain(scene);
    const auto views = std::min(static_cast<std::size_t>(frame.viewCount), eyes.size());
    for (std::size_t i = 0; i < views; ++i) {
        const platform::WebXrViewData& view = frame.views[i];
        const int width = static_cast<int>(view.width);
        const int height = static_cast<int>(view.height);
        Eye& eye = eyes[i];
        if (width <= 0 || height <= 0 || !eye.target.Resize(width, height)) {
            continue;
        }
        gfx::RenderView drawn;
        const platform::Pose pose = platform::FromWebXr(view.pose);
        drawn.position = pose.position;
        drawn.rotation = pose.rotation;
        drawn.eyeAngles = AnglesOf(view.projection);
        if (camera != nullptr) {
            drawn.nearClip = camera->nearClip;
            drawn.farClip = camera->farClip;
            drawn.layerMask = camera->cullingMask;
        }
        eye.renderer->Render(scene, drawn);
        BindLayerFramebuffer(GL_DRAW_FRAMEBUFFER);
        eye.target.CopyToBoundFramebuffer(static_cast<int>(view.x), static_cast<int>(view.y), width, height);
    }
}

}  // namespace roomevac
