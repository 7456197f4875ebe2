/*
 * Solves ray against box, sphere and capsule in double precision. The box is treated as three
 * slabs in its own frame. Sphere and capsule share one quadratic that holds only for an origin
 * outside the sphere, so both first turn away an origin inside the solid. An origin exactly on the
 * surface does not count as inside and can hit at distance 0.
 */
#include "platform/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <utility>

namespace platform::shapemath {
namespace {

glm::dvec3 ToDouble(const Vec3& v) {
    return {v.x, v.y, v.z};
}

/// Entry into a sphere for a ray whose origin is known to be outside it (or on its surface).
std::optional<double> EnterSphereFromOutside(const glm::dvec3& origin, const glm::dvec3& direction,
                                             const glm::dvec3& center, double radius) {
    const glm::dvec3 offset = origin - center;
    const double b = glm::dot(offset, direction);
    const double c = glm::dot(offset, offset) - radius * radius;
    if (b >= 0.0) {
        return std::nullopt;  // heading away from the centre (or grazing it at the start)
    }
    // With a unit direction the entry is the smaller root of t² + 2bt + c = 0. From 5 units away,
    // straight at a sphere of radius 2: b = -5, c = 21, the discriminant is 4 and the entry 5 - 2
    // = 3.
    const double discriminant = b * b - c;
    if (discriminant < 0.0) {
        return std::nullopt;
    }
    return std::max(0.0, -b - std::sqrt(discriminant));
}

}  // namespace

std::optional<double> IntersectBox(const Vec3& origin, const Vec3& direction, const Vec3& center,
                                   const Quat& rotation, const Vec3& halfExtents) {
    // The ray is moved into the box's frame; a rotation keeps lengths, so distances found there
    // hold in the world too.
    const Quat inverse = rotation.Inverse();
    const glm::dvec3 localOrigin = ToDouble(inverse * (origin - center));
    const glm::dvec3 localDirection = ToDouble(inverse * direction);
    const glm::dvec3 half = ToDouble(halfExtents);

    double enter = -std::numeric_limits<double>::infinity();
    double leave = std::numeric_limits<double>::infinity();
    bool strictlyInside = true;
    for (int axis = 0; axis < 3; ++axis) {
        const double o = localOrigin[axis];
        const double d = localDirection[axis];
        const double h = half[axis];
        // With a half size of 0 this always applies, so a flat box has no inside.
        if (std::abs(o) >= h) {
            strictlyInside = false;
        }
        if (d == 0.0) {
            if (std::abs(o) > h) {
                return std::nullopt;  // parallel to this slab and outside it
            }
            continue;
        }
        // Distances to the slab's two faces. The ray is in the box from the latest entry to the
        // earliest exit: with half size 1, origin x = -3 and direction +x they are 2 and 4, so
        // enter becomes 2.
        double t1 = (-h - o) / d;
        double t2 = (h - o) / d;
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
    }
    // A ray that misses leaves one slab before it enters another. A flat box has enter equal to
    // leave and still counts as hit; leave <= 0 means the box lies behind the origin or is only
    // touched there.
    if (strictlyInside || enter > leave || leave <= 0.0) {
        return std::nullopt;
    }
    return std::max(0.0, enter);
}

std::optional<double> IntersectSphere(const Vec3& origin, const Vec3& direction, const Vec3& center,
                                      double radius) {
    const glm::dvec3 o = ToDouble(origin);
    const glm::dvec3 c = ToDouble(center);
    const glm::dvec3 offset = o - c;
    if (glm::dot(offset, offset) < radius * radius) {
        return std::nullopt;
    }
    return EnterSphereFromOutside(o, ToDouble(direction), c, radius);
}

std::optional<double> IntersectCapsule(const Vec3& origin, const Vec3& direction, const Vec3& a,
                                       const Vec3& b, double radius) {
    const glm::dvec3 o = ToDouble(origin);
    const glm::dvec3 d = ToDouble(direction);
    const glm::dvec3 start = ToDouble(a);
    const glm::dvec3 axis = ToDouble(b) - start;
    const double length = glm::length(axis);
    // A segment of zero length gets a zero axis instead of a division by zero; both end spheres
    // then coincide and the side test is skipped.
    const glm::dvec3 unitAxis = length > 0.0 ? axis / length : glm::dvec3(0.0);

    const glm::dvec3 fromStart = o - start;
    const double along = glm::dot(fromStart, unitAxis);
    const glm::dvec3 nearestOnSegment = start + unitAxis * std::clamp(along, 0.0, length);
    const glm::dvec3 offset = o - nearestOnSegment;
    if (glm::dot(offset, offset) < radius * radius) {
        return std::nullopt;
    }

    // The capsule is the union of its two end spheres and the side of the cylinder between them; the
    // first entry into the union is the first enter into any of the three.
    std::optional<double> best = EnterSphereFromOutside(o, d, start, radius);
    const auto keepNearer = [&best](std::optional<double> candidate) {
        if (candidate && (!best || *candidate < *best)) {
            best = candidate;
        }
    };
    keepNearer(EnterSphereFromOutside(o, d, start + axis, radius));

    // Removing the part along the axis reduces the side to a circle test. The shortened direction
    // is no longer of unit length, hence qa. When qa is almost 0 the ray runs along the axis and
    // can enter only through a cap.
    const glm::dvec3 sideDirection = d - unitAxis * glm::dot(d, unitAxis);
    const glm::dvec3 sideOrigin = fromStart - unitAxis * along;
    const double qa = glm::dot(sideDirection, sideDirection);
    if (length > 0.0 && qa > 1e-12) {
        const double qb = glm::dot(sideOrigin, sideDirection);
        const double qc = glm::dot(sideOrigin, sideOrigin) - radius * radius;
        const double discriminant = qb * qb - qa * qc;
        if (discriminant >= 0.0) {
            const double t = (-qb - std::sqrt(discriminant)) / qa;
            // The quadratic describes an endless cylinder, so a hit counts only between the cap
            // centres. For a segment from y = 0 to 2, radius 0.5, origin (3, 1, 0) and direction
            // -x, t is 2.5 at height 1.
            const double height = along + t * glm::dot(d, unitAxis);
            if (t >= 0.0 && height >= 0.0 && height <= length) {
                keepNearer(t);
            }
        }
    }
    return best;
}

}  // namespace platform::shapemath
