/*
 * Builds a view from a camera's node pose and lens; background opacity and eye angles keep their
 * defaults.
 */
#include "gfx/RenderView.h"

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace gfx {

RenderView RenderView::FromCamera(const platform::Camera& camera) {
    const platform::Node& node = camera.GetNode();
    return {node.GetPosition(), node.GetRotation(), camera.fieldOfView,
            camera.nearClip,    camera.farClip,     camera.cullingMask};
}

}  // namespace gfx
