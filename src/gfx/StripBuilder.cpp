/*
 * Turns world-space points into textured triangles that face the viewer, appended to the caller's
 * vector. A polyline is first thinned to distinct finite points, then each kept point gets a left
 * and a right edge point, and neighbouring pairs are joined into quads. A billboard is a single
 * quad built straight from the axes given. Both append six vertices per quad and leave the
 * vector's earlier content in place.
 */
#include "gfx/StripBuilder.h"

#include <algorithm>
#include <cmath>

namespace gfx {
namespace {

using platform::Vec3;

constexpr float MIN_SPACING = 1e-5F;  ///< Points closer than this count as one, metres.

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Any unit vector at right angles to `direction` (non-zero).
Vec3 AnyPerpendicular(const Vec3& direction) {
    // Up is dropped as the axis once a unit direction has |y| of 0.9 or more, since a cross
    // product with a near-parallel axis comes close to zero.
    const Vec3 axis = std::abs(direction.y) < 0.9F ? Vec3::Up() : Vec3::Right();
    return Vec3::Cross(direction, axis).Normalized();
}

}  // namespace

void StripBuilder::AppendPolyline(std::vector<ColorVertex>& out, std::span<const Vec3> points, float width,
                                  const Vec3& eye, float minWidthPerMetre, const platform::Rgba& color) {
    thread_local std::vector<Vec3> path;
    thread_local std::vector<Vec3> left;
    thread_local std::vector<Vec3> right;
    path.clear();
    for (const Vec3& p : points) {
        // Each point is measured against the last one kept, not its neighbour in the input: at x =
        // 0, 0.000006 and 0.000012 the second is dropped and the third stays.
        if (IsFinite(p) && (path.empty() || Vec3::Distance(path.back(), p) > MIN_SPACING)) {
            path.push_back(p);
        }
    }
    if (path.size() < 2 || !std::isfinite(width)) {
        return;
    }
    const float halfWidth = std::max(width, 0.0F) * 0.5F;
    const float halfMinPerMetre = std::max(minWidthPerMetre, 0.0F) * 0.5F;

    // One pair of edge points per path point, offset across the path and at right angles to the eye.
    left.resize(path.size());
    right.resize(path.size());
    Vec3 lastSide;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vec3 tangent = (path[std::min(i + 1, path.size() - 1)] - path[i == 0 ? 0 : i - 1]).Normalized();
        const Vec3 toEye = eye - path[i];
        Vec3 side = Vec3::Cross(tangent, toEye).Normalized();
        if (side == Vec3::Zero()) {
            // Seen straight along the path: keep the previous side, or any.
            side = lastSide == Vec3::Zero() ? AnyPerpendicular(tangent) : lastSide;
        }
        lastSide = side;
        // With width 0.01 and minWidthPerMetre 0.002, half is 0.005 at 2 m from the eye, but 0.01
        // at 10 m, where the minimum takes over.
        const float half = std::max(halfWidth, halfMinPerMetre * toEye.Length());
        left[i] = path[i] - side * half;
        right[i] = path[i] + side * half;
    }
    // At least 1, as the path has two points or more; v runs by point count, not by length along
    // the path.
    const float last = static_cast<float>(path.size() - 1);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const float v0 = static_cast<float>(i) / last;
        const float v1 = static_cast<float>(i + 1) / last;
        const ColorVertex a{left[i], 0.0F, v0, color};
        const ColorVertex b{right[i], 1.0F, v0, color};
        const ColorVertex c{right[i + 1], 1.0F, v1, color};
        const ColorVertex d{left[i + 1], 0.0F, v1, color};
        out.insert(out.end(), {a, b, c, a, c, d});
    }
}

void StripBuilder::AppendBillboard(std::vector<ColorVertex>& out, const Vec3& centre, float size,
                                   const Vec3& right, const Vec3& up, const platform::Rgba& color) {
    if (!IsFinite(centre) || !std::isfinite(size) || size <= 0.0F) {
        return;
    }
    const Vec3 r = right * (size * 0.5F);
    const Vec3 u = up * (size * 0.5F);
    const ColorVertex a{centre - r - u, 0.0F, 0.0F, color};
    const ColorVertex b{centre + r - u, 1.0F, 0.0F, color};
    const ColorVertex c{centre + r + u, 1.0F, 1.0F, color};
    const ColorVertex d{centre - r + u, 0.0F, 1.0F, color};
    out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace gfx
