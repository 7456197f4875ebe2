#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

/// Helpers of the physics colliders; not part of the public interface.
namespace platform::shapemath {

inline bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline Vec3 Abs(const Vec3& v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}
inline float MaxComponent(const Vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// Exact ray entry tests for the primitive collider shapes. `direction` is of unit length. Each gives the
// distance along the ray at which it enters the solid, or nothing when the ray misses it or starts
// inside it (a ray leaving a solid does not hit it).

/// Box centred at `center`, turned by `rotation`, with half sizes `halfExtents` along its own axes
/// (a zero half size is a flat face).
std::optional<double> IntersectBox(const Vec3& origin, const Vec3& direction, const Vec3& center,
                                   const Quat& rotation, const Vec3& halfExtents);

std::optional<double> IntersectSphere(const Vec3& origin, const Vec3& direction, const Vec3& center,
                                      double radius);

/// Capsule around the segment from `a` to `b` (the same point gives a sphere).
std::optional<double> IntersectCapsule(const Vec3& origin, const Vec3& direction, const Vec3& a,
                                       const Vec3& b, double radius);

}  // namespace platform::shapemath
