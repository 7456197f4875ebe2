/*
 * Gathers bones from a node hierarchy and moves whole poses between them and the nodes. Names,
 * handles and raw node pointers sit in three parallel lists, so one index means the same bone in
 * each. The handles tell whether a node still lives; the raw pointers serve quick searches and
 * writes once a handle has vouched for them.
 */
#include "platform/animation/Skeleton.h"

#include <algorithm>

#include "platform/scene/Node.h"

namespace platform {

Skeleton Skeleton::Find(const Node& root, const std::vector<std::string>& names) {
    Skeleton skeleton;
    skeleton.names = names;
    skeleton.bones.reserve(names.size());
    for (const std::string& name : names) {
        skeleton.bones.emplace_back(root.FindChild(name));
        skeleton.nodes.push_back(skeleton.bones.back().Get());
    }
    return skeleton;
}

Skeleton Skeleton::Collect(Node& root) {
    Skeleton skeleton;
    root.VisitHierarchy([&](Node& node) {
        // The root only holds the figure, so its own transform stays out of captured and applied
        // poses.
        if (&node != &root) {
            skeleton.names.push_back(node.GetName());
            skeleton.bones.emplace_back(node);
            skeleton.nodes.push_back(&node);
        }
    });
    return skeleton;
}

int Skeleton::IndexOf(std::string_view name) const {
    const auto found = std::find(names.begin(), names.end(), name);
    return found != names.end() ? static_cast<int>(found - names.begin()) : -1;
}

int Skeleton::IndexOf(const Node& node) const {
    const auto found = std::find(nodes.begin(), nodes.end(), &node);
    // The address alone is not enough: a new node may be allocated where a destroyed bone stood,
    // so the handle must still lead to this node.
    return found != nodes.end() && bones[static_cast<std::size_t>(found - nodes.begin())].Get() == &node
               ? static_cast<int>(found - nodes.begin())
               : -1;
}

std::vector<BonePose> Skeleton::CapturePose() const {
    std::vector<BonePose> pose(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (const Node* node = bones[i].Get(); node != nullptr) {
            pose[i] = {node->GetLocalPosition(), node->GetLocalRotation()};
        }
    }
    return pose;
}

void Skeleton::ApplyPose(const std::vector<BonePose>& pose) const {
    // A pose shorter than the skeleton leaves the remaining bones as they are.
    const std::size_t count = std::min(pose.size(), bones.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Every frame, for every bone: a check that the node still lives, without taking a reference.
        if (bones[i].Weak().expired()) {
            continue;
        }
        Node* node = nodes[i];
        if (node->GetLocalPosition() != pose[i].position) {
            node->SetLocalPosition(pose[i].position);
        }
        if (node->GetLocalRotation() != pose[i].rotation) {
            node->SetLocalRotation(pose[i].rotation);
        }
    }
}

}  // namespace platform
