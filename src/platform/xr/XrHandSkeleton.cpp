/*
 * Asks the XR input for one hand's bone poses on each call, keeping no copy, and picks single
 * bones by their index.
 */
#include "platform/xr/XrHandSkeleton.h"

namespace platform {

std::vector<Pose> XrHandSkeleton::GetBones() const {
    return input != nullptr ? input->GetHandBones(side) : std::vector<Pose>{};
}

std::optional<Pose> XrHandSkeleton::GetBone(XrHandBone bone) const {
    const std::vector<Pose> bones = GetBones();
    const std::size_t index = BoneIndex(bone);
    // An empty list fails this test at index 0 too, so an untracked hand gives no pose.
    if (index >= bones.size()) {
        return std::nullopt;
    }
    return bones[index];
}

}  // namespace platform
