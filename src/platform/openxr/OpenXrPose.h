#pragma once

#include <openxr/openxr.h>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/xr/Pose.h"

namespace platform {

// OpenXR spaces are right-handed with -z forward; the scene is left-handed with +z forward. Both share
// +x right and +y up, so a pose crosses over by mirroring z: the position's z changes sign, and so do
// the rotation axis' x and y (a mirror also reverses the turn).

[[nodiscard]] inline Vec3 FromXr(const XrVector3f& v) {
    return {v.x, v.y, -v.z};
}
[[nodiscard]] inline XrVector3f ToXr(const Vec3& v) {
    return {v.x, v.y, -v.z};
}
[[nodiscard]] inline Quat FromXr(const XrQuaternionf& q) {
    return {-q.x, -q.y, q.z, q.w};
}
[[nodiscard]] inline XrQuaternionf ToXr(const Quat& q) {
    return {-q.x, -q.y, q.z, q.w};
}
[[nodiscard]] inline Pose FromXr(const XrPosef& p) {
    return {FromXr(p.position), FromXr(p.orientation)};
}
[[nodiscard]] inline XrPosef ToXr(const Pose& p) {
    return {ToXr(p.rotation), ToXr(p.position)};
}

}  // namespace platform
