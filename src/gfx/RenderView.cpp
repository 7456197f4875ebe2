/*
 * Builds views from a camera component or, for a headset eye, from the head camera and the eye's
 * pose, falling back to the eye's world pose without a camera.
 */
#include "gfx/RenderView.h"

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace gfx {

RenderView RenderView::FromCamera(const platform::Camera& camera) {
    const platform::Node& node = camera.GetNode();
    // Filled by position, in the order of RenderView's members; backgroundOpacity and eyeAngles
    // keep their defaults.
    return {node.GetPosition(), node.GetRotation(), camera.fieldOfView,
            camera.nearClip,    camera.farClip,     camera.cullingMask};
}

RenderView RenderView::ForEye(const platform::Camera* head, const platform::Pose& eyeInHead,
                              const platform::Pose& eyeInWorld, const EyeAngles& angles) {
    RenderView view;
    if (head != nullptr) {
        view = FromCamera(*head);
        // The offset is in the head's frame, so it is turned by the head's rotation before that is
        // replaced.
        view.position = view.position + view.rotation * eyeInHead.position;
        view.rotation = view.rotation * eyeInHead.rotation;
    } else {
        view.position = eyeInWorld.position;
        view.rotation = eyeInWorld.rotation;
    }
    view.eyeAngles = angles;
    return view;
}

}  // namespace gfx
