#pragma once

#include <span>
#include <vector>

#include "platform/math/BonePose.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

namespace platform {

class Node;

/// A skeleton's local bone poses kept together, apart from the bone nodes (an animator keeps its
/// figure's pose so): whoever draws the figure reads the bones here rather than node by node.
class SkeletonPose {
public:
    /// The node the top bones hang on.
    [[nodiscard]] virtual const Node& GetPoseRoot() const = 0;
    /// The bones, parents before children; the poses below follow this order.
    [[nodiscard]] virtual const std::vector<NodeHandle>& GetPoseBones() const = 0;
    /// Each bone's parent among the bones, or -1 for a bone hanging on the root.
    [[nodiscard]] virtual std::span<const int> GetPoseParents() const = 0;
    /// Each bone's local scale, which poses do not animate.
    [[nodiscard]] virtual std::span<const Vec3> GetPoseScales() const = 0;
    /// Each bone's local position and rotation as the figure stands now.
    [[nodiscard]] virtual std::span<const BonePose> GetPoses() const = 0;

protected:
    SkeletonPose() = default;
    ~SkeletonPose() = default;
    SkeletonPose(const SkeletonPose&) = default;
    SkeletonPose& operator=(const SkeletonPose&) = default;
};

}  // namespace platform
