#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

/// A bone's local position and rotation relative to its parent node. Scale is not animated.
struct BonePose {
    Vec3 position;
    Quat rotation;

    /// Position interpolated linearly and rotation along the shorter arc; `t` in 0..1.
    static BonePose Blend(const BonePose& a, const BonePose& b, float t) {
        return {Vec3::Lerp(a.position, b.position, t), Quat::Slerp(a.rotation, b.rotation, t)};
    }
    constexpr bool operator==(const BonePose&) const = default;
};

}  // namespace platform
