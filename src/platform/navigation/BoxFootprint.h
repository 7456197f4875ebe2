#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace platform {

/// Where a box stands on the floor plane: a turned rectangle on the (x, z) plane and the box's height range.
///
/// Built from the box's eight world corners as the smallest turned rectangle that holds their vertical
/// projection, so it is exact for a box turned about the vertical (and for one tilted about one of its own
/// horizontal edges) and a tight cover otherwise.
struct BoxFootprint {
    /// Centre on the floor plane: world x in `x`, world z in `y`. Metres.
    Vec2 center;
    /// Half edge lengths along the rectangle's own x and z axes, metres. [Limit: >= 0]
    Vec2 halfExtents;
    /// Turn about +y, radians: the own x axis is (cos, -sin) and the own z axis (sin, cos) in (x, z).
    float yaw = 0.0F;
    /// Lowest and highest world y of the box, metres.
    float minY = 0.0F;
    float maxY = 0.0F;

    static BoxFootprint FromCorners(const std::array<Vec3, 8>& corners);

    /// The same footprint grown by `margin` metres on every side.
    [[nodiscard]] BoxFootprint Inflated(float margin) const;
    /// The part of this rectangle, still a rectangle along its own axes, that covers all of it within the
    /// world rectangle from `low` to `high` (x, z); none when they do not meet. A box far larger than the
    /// floor keeps only what it can carve.
    [[nodiscard]] std::optional<BoxFootprint> ClippedTo(const Vec2& low, const Vec2& high) const;
    /// Pieces that tile this footprint, none with a half extent above `maxHalfExtent`. [Limit: > 0]
    [[nodiscard]] std::vector<BoxFootprint> Split(float maxHalfExtent) const;
    /// Whether the floor-plane point (world x, world z) lies inside the rectangle (edges included).
    [[nodiscard]] bool Contains(const Vec2& point) const;
    [[nodiscard]] Vec2 AxisX() const;
    [[nodiscard]] Vec2 AxisZ() const;
};

}  // namespace platform
