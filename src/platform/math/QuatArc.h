#pragma once

#include "platform/math/Quat.h"

namespace platform {

/// The spherical interpolation between two fixed rotations, with the arc's angle worked out once:
/// `At(t)` is exactly `Quat::Slerp(from, to, t)`, at two sines instead of an arc cosine and three sines.
/// Keyframed animation samples the same pair of keys many times.
class QuatArc {
public:
    QuatArc() = default;
    QuatArc(const Quat& from, const Quat& to);

    [[nodiscard]] Quat At(float t) const;

private:
    Quat from;
    Quat to;  ///< Negated where that is the shorter way.
    float angle = 0.0F;
    float sinAngle = 0.0F;
    bool nearlyEqual = true;  ///< Interpolated linearly (by Quat::Slerp's rule) instead.
};

}  // namespace platform
