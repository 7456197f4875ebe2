#pragma once

#include <ostream>

#include "platform/math/Vec3.h"

namespace platform {

/// Rotation quaternion (x, y, z, w). A positive turn about +y turns +z towards +x.
struct Quat {
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
    float w = 1.0F;

    constexpr Quat() = default;
    constexpr Quat(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    static constexpr Quat Identity() { return {}; }

    /// Rotation whose +z is `forward` and whose +y is `up` as far as `forward` allows (its +x then lies
    /// in the plane normal to `up`). A zero forward gives the identity; a forward along `up` gives the
    /// shortest arc from +z.
    static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());
    /// Shortest-arc rotation taking direction `from` onto `to`; exactly opposite directions turn half a
    /// revolution about world up (or world right when they lie along up).
    static Quat FromToRotation(const Vec3& from, const Vec3& to);
    /// Euler angles in degrees, applied z first, then x, then y.
    static Quat Euler(const Vec3& degrees);
    static Quat Euler(float xDegrees, float yDegrees, float zDegrees) {
        return Euler({xDegrees, yDegrees, zDegrees});
    }
    /// Turn of `degrees` about `axis` (need not be unit length; a zero axis gives the identity).
    static Quat AngleAxis(float degrees, const Vec3& axis);
    /// Spherical interpolation along the shorter arc.
    static Quat Slerp(const Quat& a, const Quat& b, float t);
    /// Angle in degrees between two rotations.
    static float Angle(const Quat& a, const Quat& b);

    [[nodiscard]] Quat Inverse() const;
    [[nodiscard]] Quat Normalized() const;
    /// Euler angles in degrees (each 0..360) that Euler() turns back into this rotation.
    [[nodiscard]] Vec3 EulerAngles() const;

    [[nodiscard]] Vec3 Forward() const { return *this * Vec3::Forward(); }
    [[nodiscard]] Vec3 Right() const { return *this * Vec3::Right(); }
    [[nodiscard]] Vec3 Up() const { return *this * Vec3::Up(); }

    Quat operator*(const Quat& o) const;
    Vec3 operator*(const Vec3& v) const;
    constexpr bool operator==(const Quat&) const = default;
};

/// `point` turned by `rotation` about `pivot`.
Vec3 RotatePointAroundPivot(const Vec3& point, const Vec3& pivot, const Quat& rotation);

inline std::ostream& operator<<(std::ostream& out, const Quat& q) {
    return out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace platform
