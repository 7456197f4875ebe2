/*
 * Friendship with Node does not pass to derived holders, so these helpers reach the private fields
 * for them; WriteLocalPose skips Node's setters, which would ask the holder to write again.
 */
#include "platform/scene/DeferredPose.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace platform {

void DeferredPose::Defer(Node& node, DeferredPose* holder) {
    node.deferredPose = holder;
}

bool DeferredPose::IsDeferredTo(const Node& node, const DeferredPose* holder) {
    return node.deferredPose == holder;
}

void DeferredPose::WriteLocalPose(Node& node, const Vec3& position, const Quat& rotation) {
    node.localPosition = position;
    node.localRotation = rotation;
}

void DeferredPose::MarkPosesChanged(Scene& scene) {
    ++scene.transformEpoch;
}

}  // namespace platform
