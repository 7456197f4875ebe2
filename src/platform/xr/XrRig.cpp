/*
 * Copies the tracked poses of the XR input onto scene nodes. Both refresh methods update the input
 * first and then run ApplyPoses, so the nodes take the state just read. Each node is reached
 * through a handle that is resolved at every use, and a handle without a node is skipped while the
 * others still move.
 */
#include "platform/xr/XrRig.h"

#include "platform/scene/Node.h"

namespace platform {
namespace {

void MoveTo(Node& node, const Pose& pose) {
    node.SetPositionAndRotation(pose.position, pose.rotation);
}

void ApplyController(const XrInput& input, XrSide side, const NodeHandle& handle) {
    Node* node = handle.Get();
    if (node == nullptr) {
        return;
    }
    const bool inUse = input.IsControllerInUse(side);
    // Out of use, the pose is not applied: the node stays where it was and is only hidden.
    if (inUse) {
        MoveTo(*node, input.GetControllerPose(side));
    }
    // The node's own flag is compared first, so SetActive is called only when the state changes,
    // not in every refresh.
    if (node->IsActiveSelf() != inUse) {
        node->SetActive(inUse);
    }
}

void ApplyHand(const XrInput& input, XrSide side, const NodeHandle& handle) {
    Node* node = handle.Get();
    if (node == nullptr) {
        return;
    }
    const std::vector<Pose> bones = input.GetHandBones(side);
    const std::optional<Pose> pointer = input.GetHandPointerPose(side);
    // Either source is enough: a hand without bones but with a valid pointer pose stays visible.
    const bool tracked = !bones.empty() || pointer.has_value();
    if (!bones.empty()) {
        MoveTo(*node, bones.front());
    } else if (pointer.has_value()) {
        MoveTo(*node, *pointer);
    }
    if (node->IsActiveSelf() != tracked) {
        node->SetActive(tracked);
    }
}

}  // namespace

void XrRig::RefreshFrame() {
    if (input != nullptr) {
        input->RefreshFrame();
    }
    ApplyPoses();
}

void XrRig::RefreshFixed() {
    if (input != nullptr) {
        input->RefreshFixed();
    }
    ApplyPoses();
}

void XrRig::ApplyPoses() {
    if (input == nullptr) {
        return;
    }
    if (Node* headNode = head.Get(); headNode != nullptr) {
        MoveTo(*headNode, input->GetHeadPose());
    }
    ApplyController(*input, XrSide::left, leftController);
    ApplyController(*input, XrSide::right, rightController);
    ApplyHand(*input, XrSide::left, leftHand);
    ApplyHand(*input, XrSide::right, rightHand);
}

}  // namespace platform
