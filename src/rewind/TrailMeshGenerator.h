#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

namespace platform {
class TrailRenderer;
}  // namespace platform

namespace roomevac {

/// Turns the points of a trail renderer into a closed tube with a square cross-section around the
/// path: the pick target of a recorded run. Its operations are class-wide and need no instance.
class TrailMeshGenerator : public platform::Component {
public:
    /// The four corners of the tube's cross-section at one trail point, world coordinates.
    struct TrailPositionVertices {
        platform::Vec3 leftTop;      ///< Left of the direction of travel, above the point.
        platform::Vec3 leftBottom;   ///< Left, below.
        platform::Vec3 rightBottom;  ///< Right, below.
        platform::Vec3 rightTop;     ///< Right, above.

        /// Corners of a square of side `sideLength` (metres) centred on `position`, across `forward`
        /// turned a quarter turn about the vertical (so a sloping or vertical forward tilts the square).
        TrailPositionVertices(const platform::Vec3& position, const platform::Vec3& forward,
                              float sideLength);
        /// leftTop, leftBottom, rightBottom, rightTop.
        [[nodiscard]] std::array<platform::Vec3, 4> GetVerticesAsArray() const;
    };

    /// Vertices (4 per remaining point) and triangle indices (three per triangle).
    using MeshData = std::pair<std::vector<platform::Vec3>, std::vector<std::int32_t>>;

    /// Least length of a vector that is made unit; shorter ones count as the zero direction.
    static constexpr float MIN_DIRECTION_LENGTH = 0.00001F;
    /// Inner points whose two segments' directions have a dot product above this are dropped.
    static constexpr float STRAIGHT_DOT = 0.999F;

    /// The tube around every point `trail` holds, oldest first, after straight runs are merged.
    /// A tube needs two points: fewer give an empty mesh. `sections`, when given, receives the corner
    /// set of each remaining point (none without a tube), for debugging.
    [[nodiscard]] static MeshData GenerateMeshData(const platform::TrailRenderer& trail, float sideLength,
                                                   std::vector<TrailPositionVertices>* sections = nullptr);

private:
    /// Removes inner points that continue a straight line; the first and last always remain.
    [[nodiscard]] static std::vector<platform::Vec3> SimplifyTrailPositions(
        const std::vector<platform::Vec3>& positions);
    /// One corner set per point; the last point faces along the last segment. Needs two points.
    [[nodiscard]] static std::vector<TrailPositionVertices> GetVerticesStructs(
        const std::vector<platform::Vec3>& positions, float sideLength);
    [[nodiscard]] static std::vector<platform::Vec3> GetVertices(
        const std::vector<TrailPositionVertices>& structs);
    /// 24n - 12 indices: both end caps and eight triangles per segment, all facing outwards.
    [[nodiscard]] static std::vector<std::int32_t> GetTriangles(std::int32_t positionCount);
};

}  // namespace roomevac
