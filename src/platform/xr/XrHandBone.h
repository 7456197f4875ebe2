#pragma once

#include <cstddef>
#include <vector>

#include "platform/xr/Pose.h"
#include "platform/xr/XrSide.h"

namespace platform {

/// Hand skeleton bones in their fixed order; a tracked hand reports exactly these, by index.
enum class XrHandBone {
    wristRoot,    ///< 0
    forearmStub,  ///< 1
    thumb0,       ///< 2
    thumb1,
    thumb2,
    thumb3,   ///< 5
    index1,   ///< 6
    index2,   ///< 7
    index3,   ///< 8: last joint of the index finger, at the base of its outermost segment.
    middle1,  ///< 9
    middle2,
    middle3,
    ring1,  ///< 12
    ring2,
    ring3,
    pinky0,  ///< 15
    pinky1,
    pinky2,
    pinky3,     ///< 18
    thumbTip,   ///< 19
    indexTip,   ///< 20
    middleTip,  ///< 21
    ringTip,    ///< 22
    pinkyTip,   ///< 23
};

constexpr std::size_t XR_HAND_BONE_COUNT = 24;

constexpr std::size_t BoneIndex(XrHandBone bone) {
    return static_cast<std::size_t>(bone);
}

/// World poses of a relaxed open hand, all XR_HAND_BONE_COUNT bones in order: fingers straight along
/// the wrist's forward axis, palm facing along its down axis, thumb towards the body's middle.
/// Every bone has the wrist's rotation.
std::vector<Pose> OpenHandBonePoses(XrSide side, const Pose& wrist);

}  // namespace platform
