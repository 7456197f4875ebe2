#pragma once

#include <openxr/openxr.h>

#include <string>

#include "platform/openxr_fb/OpenXrFbExtensions.h"

namespace fblayer {

/// Rotation a followed by nothing else: the quaternion product a * b.
[[nodiscard]] inline XrQuaternionf Multiply(const XrQuaternionf& a, const XrQuaternionf& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

[[nodiscard]] inline XrVector3f Rotate(const XrQuaternionf& q, const XrVector3f& v) {
    const XrQuaternionf p{v.x, v.y, v.z, 0.0F};
    const XrQuaternionf conjugate{-q.x, -q.y, -q.z, q.w};
    const XrQuaternionf r = Multiply(Multiply(q, p), conjugate);
    return {r.x, r.y, r.z};
}

/// The pose `inner`, given relative to `outer`, in the frame `outer` is given in.
[[nodiscard]] inline XrPosef Compose(const XrPosef& outer, const XrPosef& inner) {
    const XrVector3f moved = Rotate(outer.orientation, inner.position);
    return {Multiply(outer.orientation, inner.orientation),
            {outer.position.x + moved.x, outer.position.y + moved.y, outer.position.z + moved.z}};
}

[[nodiscard]] inline XrPosef Inverse(const XrPosef& pose) {
    const XrQuaternionf back{-pose.orientation.x, -pose.orientation.y, -pose.orientation.z,
                             pose.orientation.w};
    const XrVector3f moved = Rotate(back, pose.position);
    return {back, {-moved.x, -moved.y, -moved.z}};
}

[[nodiscard]] std::string UuidText(const XrUuidEXT& uuid);
/// False for any text that is not 32 hexadecimal digits in the groups 8-4-4-4-12.
[[nodiscard]] bool ParseUuid(const std::string& text, XrUuidEXT& uuid);
[[nodiscard]] XrUuidEXT RandomUuid();

}  // namespace fblayer
