#pragma once

#include <ostream>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

/// A position and a rotation in world space (the XR tracking space is the scene's world frame).
struct Pose {
    Vec3 position;  ///< Metres.
    Quat rotation;

    [[nodiscard]] Vec3 Forward() const { return rotation * Vec3::Forward(); }
    [[nodiscard]] Vec3 Right() const { return rotation * Vec3::Right(); }
    [[nodiscard]] Vec3 Up() const { return rotation * Vec3::Up(); }
    /// A point given in this pose's own axes, in world space.
    [[nodiscard]] Vec3 TransformPoint(const Vec3& local) const { return position + rotation * local; }

    constexpr bool operator==(const Pose&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Pose& pose) {
    return out << '{' << pose.position << ' ' << pose.rotation << '}';
}

}  // namespace platform
