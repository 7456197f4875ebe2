/*
 * Decides whether a mesh is close enough to a round ball about its own origin to be treated as
 * one, giving its radius, or 0 if not. RoundSphereRadius runs the cheap tests first: triangle
 * count, equal vertex distances and reach along the axes. Only then does it compare the enclosed
 * volume with the ball's, which catches missing or doubled faces that vertex positions alone
 * cannot show.
 */
#include "gfx/SphereShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/math/Vec3.h"

namespace gfx {
namespace {

using platform::Vec3;

constexpr std::size_t LEAST_TRIANGLES = 48;  // coarser spheres show their facets
constexpr float RADIUS_SPREAD = 0.002F;      // of the radius, between the nearest and farthest vertex
constexpr float LEAST_VOLUME_SHARE = 0.95F;  // of the ball's, enclosed by the faces
constexpr float LEAST_EXTENT_SHARE = 0.95F;  // of the radius, reached along each axis either way

bool IsValid(std::int32_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

/// The volume the triangles enclose, of either sign (by their winding); open meshes enclose less.
double EnclosedVolume(const platform::Mesh& mesh) {
    double volume = 0.0;
    const std::size_t count = mesh.vertices.size();
    // Sums signed tetrahedra from the origin to each triangle, a sixth of the triple product
    // apiece. Leftover indices that make no full triangle and triangles with a bad index add
    // nothing.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::int32_t a = mesh.triangles[t];
        const std::int32_t b = mesh.triangles[t + 1];
        const std::int32_t c = mesh.triangles[t + 2];
        if (IsValid(a, count) && IsValid(b, count) && IsValid(c, count)) {
            const Vec3& pa = mesh.vertices[static_cast<std::size_t>(a)];
            volume += Vec3::Dot(pa, Vec3::Cross(mesh.vertices[static_cast<std::size_t>(b)],
                                                mesh.vertices[static_cast<std::size_t>(c)])) /
                      6.0;
        }
    }
    return volume;
}

bool ReachesEveryWay(const platform::Mesh& mesh, float radius) {
    Vec3 low;
    Vec3 high;
    for (const Vec3& p : mesh.vertices) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const float least = LEAST_EXTENT_SHARE * radius;
    // One minimum tests all six directions: a dome with no vertices below y = 0 fails on -low.y,
    // however round it is.
    return std::min({-low.x, -low.y, -low.z, high.x, high.y, high.z}) >= least;
}

}  // namespace

float RoundSphereRadius(const platform::Mesh& mesh) {
    if (mesh.triangles.size() < 3 * LEAST_TRIANGLES || mesh.vertices.empty()) {
        return 0.0F;
    }
    float nearest = INFINITY;
    float farthest = 0.0F;
    for (const Vec3& p : mesh.vertices) {
        const float distance = p.Length();
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
    }
    // With the farthest vertex at 0.5, the nearest must be at least 0.499 away.
    if (!(farthest > 0.0F) || !std::isfinite(farthest) || nearest < farthest * (1.0F - RADIUS_SPREAD) ||
        !ReachesEveryWay(mesh, farthest)) {
        return 0.0F;
    }
    const double ball = 4.0 / 3.0 * std::numbers::pi * std::pow(static_cast<double>(farthest), 3.0);
    const double enclosed = std::abs(EnclosedVolume(mesh));
    // Either winding passes thanks to the absolute value. For radius 0.5 the ball holds about
    // 0.5236, so roughly 0.4974 up to that is accepted; flat faces between points on a ball
    // enclose less than it, while a surface laid twice counts double and is refused.
    return enclosed >= LEAST_VOLUME_SHARE * ball && enclosed <= ball ? farthest : 0.0F;
}

}  // namespace gfx
