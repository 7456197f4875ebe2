/*
 * Builds, combines and interpolates rotations by converting to glm types, letting glm do the
 * quaternion arithmetic and converting back. Direction arguments are normalised first; a too-short
 * one becomes zero, which a squared-length test catches before glm sees it. Euler composes three
 * AngleAxis turns, and EulerAngles takes a rotation apart in that same order.
 */
#include "platform/math/Quat.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace platform {
namespace {

constexpr float EPSILON = 1e-6F;

glm::quat ToGlm(const Quat& q) {
    // The glm constructor takes w first, while Quat stores it last.
    return {q.w, q.x, q.y, q.z};
}
Quat FromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::vec3 ToGlm(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 FromGlm(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0F);
    // fmod keeps the sign of its input, so -10 stays -10 here and becomes 350.
    if (wrapped < 0.0F) {
        wrapped += 360.0F;
    }
    return wrapped;
}

}  // namespace

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = forward.Normalized();
    if (f.SqrLength() < EPSILON) {
        return Identity();
    }
    Vec3 right = Vec3::Cross(up, f);
    // The cross product's length carries the sine of the angle between the two directions. For a
    // unit up this catches angles below about 0.06 degrees, where the sideways axis would be
    // mostly rounding noise.
    if (right.SqrLength() < EPSILON) {
        return FromToRotation(Vec3::Forward(), f);
    }
    right = right.Normalized();
    const Vec3 trueUp = Vec3::Cross(f, right);
    // Columns of the rotation matrix are the rotated +x, +y and +z axes.
    const glm::mat3 basis(ToGlm(right), ToGlm(trueUp), ToGlm(f));
    return FromGlm(glm::normalize(glm::quat_cast(basis)));
}

Quat Quat::FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = from.Normalized();
    const Vec3 b = to.Normalized();
    if (a.SqrLength() < EPSILON || b.SqrLength() < EPSILON) {
        return Identity();
    }
    const float cosine = Vec3::Dot(a, b);
    if (cosine < -1.0F + EPSILON) {
        const bool alongUp = std::abs(a.y) > 1.0F - EPSILON;
        return AngleAxis(180.0F, alongUp ? Vec3::Right() : Vec3::Up());
    }
    return FromGlm(glm::normalize(glm::rotation(ToGlm(a), ToGlm(b))));
}

Quat Quat::Euler(const Vec3& degrees) {
    return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
           AngleAxis(degrees.z, Vec3::Forward());
}

Quat Quat::AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 unit = axis.Normalized();
    if (unit.SqrLength() < EPSILON) {
        return Identity();
    }
    return FromGlm(glm::angleAxis(glm::radians(degrees), ToGlm(unit)));
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t) {
    return FromGlm(glm::normalize(glm::slerp(ToGlm(a), ToGlm(b), std::clamp(t, 0.0F, 1.0F))));
}

float Quat::Angle(const Quat& a, const Quat& b) {
    // atan2 of the relative rotation stays exact for nearly equal rotations, where acos does not.
    const glm::dquat relative = glm::inverse(glm::dquat(ToGlm(a))) * glm::dquat(ToGlm(b));
    const double sine = glm::length(glm::dvec3(relative.x, relative.y, relative.z));
    // q and -q are the same rotation, so the sign of w is dropped and the result stays within
    // 0..180. For a quarter turn sine and w are both 0.707: atan2 gives 45 degrees, doubled to 90.
    return static_cast<float>(glm::degrees(2.0 * std::atan2(sine, std::abs(relative.w))));
}

Quat Quat::Inverse() const {
    return FromGlm(glm::inverse(ToGlm(*this)));
}

Quat Quat::Normalized() const {
    return FromGlm(glm::normalize(ToGlm(*this)));
}

Vec3 Quat::EulerAngles() const {
    // Rotation matrix of y * x * z, m[col][row] in glm; double keeps the angles exact near +-90 degrees of x.
    const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(ToGlm(*this))));
    // This element is -sin(x) for the y * x * z order. Rounding could push it just past 1, where
    // asin gives NaN.
    const double sinX = std::clamp(-m[2][1], -1.0, 1.0);
    const double xAngle = std::asin(sinX);
    double yAngle = 0.0;
    double zAngle = 0.0;
    if (std::abs(sinX) < 1.0 - 1e-9) {
        yAngle = std::atan2(m[2][0], m[2][2]);
        zAngle = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at +-90 degrees, y and z turn about the same axis and only their combination can
        // be recovered. z stays 0 and y takes it all: Euler(90, 30, 10) comes back as about (90,
        // 20, 0).
        yAngle = std::atan2(m[1][0] * sinX, m[0][0]);
    }
    const auto degrees = [](double radians) {
        return WrapDegrees(static_cast<float>(glm::degrees(radians)));
    };
    return {degrees(xAngle), degrees(yAngle), degrees(zAngle)};
}

Quat Quat::operator*(const Quat& o) const {
    return FromGlm(ToGlm(*this) * ToGlm(o));
}

Vec3 Quat::operator*(const Vec3& v) const {
    return FromGlm(ToGlm(*this) * ToGlm(v));
}

Vec3 RotatePointAroundPivot(const Vec3& point, const Vec3& pivot, const Quat& rotation) {
    return pivot + rotation * (point - pivot);
}

}  // namespace platform
