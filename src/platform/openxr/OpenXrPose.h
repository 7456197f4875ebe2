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

/// `inner` given in the axes of `outer`, in the space `outer` is given in (OpenXR's pose composition).
[[nodiscard]] inline XrPosef Compose(const XrPosef& outer, const XrPosef& inner) {
    const Pose a = FromXr(outer);
    const Pose b = FromXr(inner);
    return ToXr(Pose{a.position + a.rotation * b.position, a.rotation * b.rotation});
}
[[nodiscard]] inline XrPosef Inverse(const XrPosef& pose) {
    const Pose p = FromXr(pose);
    const Quat back = p.rotation.Inverse();
    return ToXr(Pose{back * -p.position, back});
}

/// Where a reference space made at `offset` in its runtime space must be made again, once the runtime
/// has moved that space's origin to `newOriginInPrevious` (a recentring), for its coordinates to stay
/// on the same places of the room.
[[nodiscard]] inline XrPosef RecentredOffset(const XrPosef& offset, const XrPosef& newOriginInPrevious) {
    return Compose(Inverse(newOriginInPrevious), offset);
}

}  // namespace platform
