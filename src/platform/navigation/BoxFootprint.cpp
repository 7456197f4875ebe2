/*
 * Reduces a box's eight corners to a turned rectangle on the floor plus a height range, then
 * grows, clips, tiles or tests that rectangle. FromCorners projects the corners, takes their
 * convex hull and keeps the smallest rectangle found along the hull's edges. The other methods
 * work in the rectangle's own frame, whose axes AxisX and AxisZ derive from yaw, so the yaw stored
 * by FromCorners must match those two formulas. Derived footprints start as copies, which carries
 * yaw and the height range over unchanged.
 */
#include "platform/navigation/BoxFootprint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr float EPSILON = 1e-6F;

// In double: the products of a box far larger than any floor would overflow a float.
double Cross(const Vec2& o, const Vec2& a, const Vec2& b) {
    // Positive when o, a, b turn counter-clockwise, zero when they lie on one line or two of them
    // coincide.
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

float Dot(const Vec2& a, const Vec2& b) {
    return a.x * b.x + a.y * b.y;
}

/// Convex hull in counter-clockwise order (monotone chain); collinear points are dropped.
std::vector<Vec2> ConvexHull(std::vector<Vec2> points) {
    // The chain needs the points sorted by x, then y; the tie-break also puts equal points next to
    // each other.
    std::sort(points.begin(), points.end(),
              [](const Vec2& a, const Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (points.size() < 3) {
        return points;
    }
    std::vector<Vec2> hull(points.size() * 2);
    std::size_t k = 0;
    for (const Vec2& p : points) {
        // Drops the last point while it makes a right turn or no turn. This also removes repeats,
        // as when the top and bottom corners of an upright box project onto the same four points.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= EPSILON) {
            --k;
        }
        hull[k++] = p;
    }
    // The way back must not pop the finished lower chain, so at least one new point has to follow
    // its last one before popping may start.
    const std::size_t lower = k + 1;
    for (auto it = points.rbegin() + 1; it != points.rend(); ++it) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], *it) <= EPSILON) {
            --k;
        }
        hull[k++] = *it;
    }
    // The way back ends on the starting point, which is already first in the hull, so the repeat
    // is cut off.
    hull.resize(k - 1);
    return hull;
}

}  // namespace

BoxFootprint BoxFootprint::FromCorners(const std::array<Vec3, 8>& corners) {
    BoxFootprint result;
    result.minY = std::numeric_limits<float>::max();
    result.maxY = std::numeric_limits<float>::lowest();
    std::vector<Vec2> projected;
    projected.reserve(corners.size());
    for (const Vec3& c : corners) {
        projected.emplace_back(c.x, c.z);
        result.minY = std::min(result.minY, c.y);
        result.maxY = std::max(result.maxY, c.y);
    }
    const std::vector<Vec2> hull = ConvexHull(projected);

    // The smallest enclosing rectangle has one side along an edge of the hull: try each edge direction.
    std::vector<Vec2> directions;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const Vec2 edge = hull[(i + 1) % hull.size()] - hull[i];
        const double length = std::hypot(double(edge.x), double(edge.y));
        if (length > EPSILON) {
            directions.emplace_back(static_cast<float>(edge.x / length), static_cast<float>(edge.y / length));
        }
    }
    // If all corners project onto one point there is no edge to follow; the world x axis then
    // gives a rectangle of zero size at that point.
    if (directions.empty()) {
        directions.emplace_back(1.0F, 0.0F);
    }
    double bestArea = std::numeric_limits<double>::max();
    for (const Vec2& u : directions) {
        const Vec2 v{-u.y, u.x};
        float minU = std::numeric_limits<float>::max();
        float maxU = std::numeric_limits<float>::lowest();
        float minV = minU;
        float maxV = maxU;
        for (const Vec2& p : hull) {
            minU = std::min(minU, Dot(p, u));
            maxU = std::max(maxU, Dot(p, u));
            minV = std::min(minV, Dot(p, v));
            maxV = std::max(maxV, Dot(p, v));
        }
        const double area = (double(maxU) - minU) * (double(maxV) - minV);
        // A later direction must win by more than EPSILON, so near ties, such as the parallel
        // edges of a rectangle, keep the first direction and rounding does not flip the yaw.
        if (area < bestArea - EPSILON) {
            bestArea = area;
            // The middles were measured from the world origin along the unit axes u and v, so
            // their weighted sum is the centre in world coordinates.
            result.center = u * (0.5F * (minU + maxU)) + v * (0.5F * (minV + maxV));
            result.halfExtents = {0.5F * (maxU - minU), 0.5F * (maxV - minV)};
            // Inverts AxisX, which is (cos, -sin). For u = (0.6, 0.8) the yaw is about -53
            // degrees; AxisX then gives u again and AxisZ gives v = (-0.8, 0.6).
            result.yaw = std::atan2(-u.y, u.x);
        }
    }
    return result;
}

BoxFootprint BoxFootprint::Inflated(float margin) const {
    BoxFootprint grown = *this;
    grown.halfExtents = {halfExtents.x + margin, halfExtents.y + margin};
    return grown;
}

std::optional<BoxFootprint> BoxFootprint::ClippedTo(const Vec2& low, const Vec2& high) const {
    // The world rectangle's corners along this rectangle's own axes bound the part that matters.
    const Vec2 axisX = AxisX();
    const Vec2 axisZ = AxisZ();
    float minX = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float minZ = minX;
    float maxZ = maxX;
    for (const Vec2& corner : {low, Vec2{high.x, low.y}, high, Vec2{low.x, high.y}}) {
        const Vec2 d = corner - center;
        minX = std::min(minX, Dot(d, axisX));
        maxX = std::max(maxX, Dot(d, axisX));
        minZ = std::min(minZ, Dot(d, axisZ));
        maxZ = std::max(maxZ, Dot(d, axisZ));
    }
    // Overlap of the two ranges along each own axis, relative to the centre. With half extents
    // (100, 1), yaw 0, centre (0, 0) and a world rectangle from (0, -5) to (10, 5), x runs from 0
    // to 10 and z from -1 to 1, giving centre (5, 0) and half extents (5, 1). When the axes are
    // turned, the result may still reach past the world rectangle.
    const float fromX = std::max(-halfExtents.x, minX);
    const float toX = std::min(halfExtents.x, maxX);
    const float fromZ = std::max(-halfExtents.y, minZ);
    const float toZ = std::min(halfExtents.y, maxZ);
    // Ranges that merely touch count as no overlap, and so does a footprint with no width along
    // either axis.
    if (!(fromX < toX) || !(fromZ < toZ)) {
        return std::nullopt;
    }
    BoxFootprint clipped = *this;
    clipped.center = center + axisX * (0.5F * (fromX + toX)) + axisZ * (0.5F * (fromZ + toZ));
    clipped.halfExtents = {0.5F * (toX - fromX), 0.5F * (toZ - fromZ)};
    return clipped;
}

std::vector<BoxFootprint> BoxFootprint::Split(float maxHalfExtent) const {
    const float limit = std::max(maxHalfExtent, EPSILON);
    // Subtracting EPSILON keeps a quotient a hair above a whole number from adding a needless
    // piece, and the lower bound of 1 keeps a flat footprint as one piece. A half extent of 2.5
    // with a limit of 1 gives 3 pieces of half extent 0.833.
    const int countX = std::max(1, static_cast<int>(std::ceil(halfExtents.x / limit - EPSILON)));
    const int countZ = std::max(1, static_cast<int>(std::ceil(halfExtents.y / limit - EPSILON)));
    const Vec2 pieceHalf{halfExtents.x / static_cast<float>(countX),
                         halfExtents.y / static_cast<float>(countZ)};
    const Vec2 axisX = AxisX();
    const Vec2 axisZ = AxisZ();
    std::vector<BoxFootprint> pieces;
    pieces.reserve(static_cast<std::size_t>(countX) * static_cast<std::size_t>(countZ));
    for (int i = 0; i < countX; ++i) {
        for (int j = 0; j < countZ; ++j) {
            BoxFootprint piece = *this;
            // Centre of piece i, counted from the low edge in steps of two half extents: for those
            // 3 pieces the offsets are -1.667, 0 and 1.667.
            const float offsetX = (2.0F * static_cast<float>(i) + 1.0F) * pieceHalf.x - halfExtents.x;
            const float offsetZ = (2.0F * static_cast<float>(j) + 1.0F) * pieceHalf.y - halfExtents.y;
            piece.center = center + axisX * offsetX + axisZ * offsetZ;
            piece.halfExtents = pieceHalf;
            pieces.push_back(piece);
        }
    }
    return pieces;
}

bool BoxFootprint::Contains(const Vec2& point) const {
    const Vec2 d = point - center;
    // The axes have unit length, so each product is a distance in metres from the centre. The
    // tolerance keeps points on an edge inside despite rounding; height is not looked at.
    return std::abs(Dot(d, AxisX())) <= halfExtents.x + EPSILON &&
           std::abs(Dot(d, AxisZ())) <= halfExtents.y + EPSILON;
}

Vec2 BoxFootprint::AxisX() const {
    return {std::cos(yaw), -std::sin(yaw)};
}

Vec2 BoxFootprint::AxisZ() const {
    return {std::sin(yaw), std::cos(yaw)};
}

}  // namespace platform
