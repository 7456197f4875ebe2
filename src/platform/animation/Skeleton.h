#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/BonePose.h"
#include "platform/scene/Handle.h"

namespace platform {

class Node;

/// A named set of bone nodes, looked up below a figure's root, whose local poses can be read and
/// written as a whole.
class Skeleton {
public:
    Skeleton() = default;
    /// Looks up each name among the descendants of `root` (inactive nodes included). A name that is not
    /// found keeps its place with no node, so indices stay stable.
    static Skeleton Find(const Node& root, const std::vector<std::string>& names);
    /// Every descendant of `root` in hierarchy order.
    static Skeleton Collect(Node& root);

    [[nodiscard]] std::size_t Size() const { return bones.size(); }
    /// Index of the bone with this name, or -1.
    [[nodiscard]] int IndexOf(std::string_view name) const;
    /// Index of the bone on `node`, or -1.
    [[nodiscard]] int IndexOf(const Node& node) const;
    [[nodiscard]] const std::string& GetName(std::size_t index) const { return names.at(index); }
    /// The bone's node, or nullptr when it was not found or has been destroyed.
    [[nodiscard]] Node* GetBone(std::size_t index) const { return bones.at(index).Get(); }
    [[nodiscard]] const std::vector<NodeHandle>& GetBones() const { return bones; }

    /// Present local poses; a missing bone reads as the identity pose.
    [[nodiscard]] std::vector<BonePose> CapturePose() const;
    /// Writes one pose per bone (extra entries are ignored); only changed values are written, so a
    /// still figure does not touch the scene's transforms.
    void ApplyPose(const std::vector<BonePose>& pose) const;

private:
    std::vector<std::string> names;
    std::vector<NodeHandle> bones;
    std::vector<Node*> nodes;  ///< The bones' nodes, to be used only while their handle has not expired.
};

}  // namespace platform
