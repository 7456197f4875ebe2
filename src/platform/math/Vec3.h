#pragma once

#include <cmath>
#include <limits>
#include <ostream>

namespace platform {

/// Three 32-bit floats; positions in metres. Scene axes: +x right, +y up, +z forward.
struct Vec3 {
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;

    constexpr Vec3() = default;
    constexpr Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    static constexpr Vec3 Zero() { return {0.0F, 0.0F, 0.0F}; }
    static constexpr Vec3 One() { return {1.0F, 1.0F, 1.0F}; }
    static constexpr Vec3 Up() { return {0.0F, 1.0F, 0.0F}; }
    static constexpr Vec3 Right() { return {1.0F, 0.0F, 0.0F}; }
    static constexpr Vec3 Forward() { return {0.0F, 0.0F, 1.0F}; }

    /// The point returned where there is no position to give: all components minus infinity.
    static constexpr Vec3 NoHit() {
        constexpr float NEG_INF = -std::numeric_limits<float>::infinity();
        return {NEG_INF, NEG_INF, NEG_INF};
    }
    /// Callers recognise the no-hit point by an infinite x of either sign.
    [[nodiscard]] bool IsNoHit() const { return std::isinf(x); }

    [[nodiscard]] float SqrLength() const { return x * x + y * y + z * z; }
    [[nodiscard]] float Length() const { return std::sqrt(SqrLength()); }
    /// Unit vector, or zero when the length is too small to divide by.
    [[nodiscard]] Vec3 Normalized() const {
        const float len = Length();
        return len > 1e-5F ? Vec3{x / len, y / len, z / len} : Zero();
    }

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    constexpr Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    static constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vec3& a, const Vec3& b) { return (a - b).Length(); }
    static constexpr Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
};

constexpr Vec3 operator*(float s, const Vec3& v) {
    return v * s;
}

inline std::ostream& operator<<(std::ostream& out, const Vec3& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace platform
