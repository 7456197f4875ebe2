#include "platform/xr/XrHandBone.h"

#include <array>

namespace platform {
namespace {

/// Bone positions of a right hand in the wrist's axes, metres; a left hand mirrors x.
constexpr std::array<Vec3, XR_HAND_BONE_COUNT> RIGHT_HAND_LAYOUT{{
    {0.0F, 0.0F, 0.0F},          // wrist root
    {0.0F, 0.0F, -0.05F},        // forearm stub
    {-0.020F, -0.010F, 0.025F},  // thumb 0
    {-0.035F, -0.015F, 0.045F},  // thumb 1
    {-0.050F, -0.015F, 0.070F},  // thumb 2
    {-0.060F, -0.015F, 0.090F},  // thumb 3
    {-0.025F, 0.0F, 0.095F},     // index 1
    {-0.025F, 0.0F, 0.135F},     // index 2
    {-0.025F, 0.0F, 0.160F},     // index 3
    {-0.005F, 0.0F, 0.095F},     // middle 1
    {-0.005F, 0.0F, 0.140F},     // middle 2
    {-0.005F, 0.0F, 0.168F},     // middle 3
    {0.015F, 0.0F, 0.090F},      // ring 1
    {0.015F, 0.0F, 0.132F},      // ring 2
    {0.015F, 0.0F, 0.158F},      // ring 3
    {0.020F, 0.0F, 0.030F},      // pinky 0
    {0.033F, 0.0F, 0.080F},      // pinky 1
    {0.033F, 0.0F, 0.112F},      // pinky 2
    {0.033F, 0.0F, 0.132F},      // pinky 3
    {-0.065F, -0.015F, 0.115F},  // thumb tip
    {-0.025F, 0.0F, 0.182F},     // index tip
    {-0.005F, 0.0F, 0.192F},     // middle tip
    {0.015F, 0.0F, 0.180F},      // ring tip
    {0.033F, 0.0F, 0.152F},      // pinky tip
}};

}  // namespace

std::vector<Pose> OpenHandBonePoses(XrSide side, const Pose& wrist) {
    const float mirror = side == XrSide::right ? 1.0F : -1.0F;
    std::vector<Pose> bones;
    bones.reserve(XR_HAND_BONE_COUNT);
    for (const Vec3& local : RIGHT_HAND_LAYOUT) {
        bones.push_back({wrist.TransformPoint({local.x * mirror, local.y, local.z}), wrist.rotation});
    }
    return bones;
}

}  // namespace platform
