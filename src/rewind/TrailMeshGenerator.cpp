/*
 * Builds the tube in stages: the trail's points are thinned, each remaining point gets a square of
 * four corners, the squares are flattened into one vertex list, and triangles join neighbouring
 * squares and close both ends. The stages share one numbering, in which corner c of point k is
 * vertex 4k + c, so a change to the corner order has to be made in the triangle lists too.
 */
#include "rewind/TrailMeshGenerator.h"

#include "platform/render/TrailRenderer.h"

namespace roomevac {

using platform::Vec3;

namespace {

// Returning zero for a very short vector avoids dividing by almost nothing. Its dot product with
// any direction is 0, so SimplifyTrailPositions does not treat such a step as straight.
Vec3 Unit(const Vec3& v) {
    const float length = v.Length();
    return length > TrailMeshGenerator::MIN_DIRECTION_LENGTH ? v / length : Vec3::Zero();
}

}  // namespace

TrailMeshGenerator::TrailPositionVertices::TrailPositionVertices(const Vec3& position, const Vec3& forward,
                                                                 float sideLength) {
    // A quarter turn about the vertical keeps the vertical component.
    const Vec3 side = Unit({forward.z, forward.y, -forward.x});
    // Half the side goes each way from the point: with side length 0.2 and forward (0, 0, 1), a
    // point at the origin gets leftTop (-0.1, 0.1, 0) and rightBottom (0.1, -0.1, 0).
    const float h = sideLength * 0.5F;
    const Vec3 s = side * h;
    const Vec3 u = Vec3::Up() * h;
    leftTop = position - s + u;
    leftBottom = position - s - u;
    rightBottom = position + s - u;
    rightTop = position + s + u;
}

std::array<Vec3, 4> TrailMeshGenerator::TrailPositionVertices::GetVerticesAsArray() const {
    return {leftTop, leftBottom, rightBottom, rightTop};
}

TrailMeshGenerator::MeshData TrailMeshGenerator::GenerateMeshData(
    const platform::TrailRenderer& trail, float sideLength, std::vector<TrailPositionVertices>* sections) {
    std::vector<Vec3> positions = trail.GetPositions();
    // Only from three points on is there an inner point to drop.
    if (positions.size() >= 3) {
        positions = SimplifyTrailPositions(positions);
    }
    if (positions.size() < 2) {
        // A single point has no direction and none has no extent: nothing to point at.
        if (sections != nullptr) {
            sections->clear();
        }
        return {};
    }
    std::vector<TrailPositionVertices> structs = GetVerticesStructs(positions, sideLength);
    MeshData data{GetVertices(structs), GetTriangles(static_cast<std::int32_t>(positions.size()))};
    // Handed over last, because the move empties the list that GetVertices reads.
    if (sections != nullptr) {
        *sections = std::move(structs);
    }
    return data;
}

std::vector<Vec3> TrailMeshGenerator::SimplifyTrailPositions(const std::vector<Vec3>& positions) {
    std::vector<Vec3> p = positions;
    std::size_t i = 0;
    while (i + 2 < p.size()) {
        const Vec3 a = Unit(p[i + 1] - p[i]);
        const Vec3 b = Unit(p[i + 2] - p[i + 1]);
        if (Vec3::Dot(a, b) > STRAIGHT_DOT) {
            // `a` runs from the last kept point, so a gentle bend keeps a point once the chord has turned
            // enough.
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i + 1));
        } else {
            // Moves on only when the point is kept; after an erase the same start is tested
            // against the points that moved up.
            ++i;
        }
    }
    return p;
}

std::vector<TrailMeshGenerator::TrailPositionVertices> TrailMeshGenerator::GetVerticesStructs(
    const std::vector<Vec3>& positions, float sideLength) {
    std::vector<TrailPositionVertices> structs;
    structs.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // The last point has no successor and reuses the segment before it, which is why a lone
        // point must not get here.
        const Vec3 forward =
            i + 1 < positions.size() ? positions[i + 1] - positions[i] : positions[i] - positions[i - 1];
        structs.emplace_back(positions[i], forward, sideLength);
    }
    return structs;
}

std::vector<Vec3> TrailMeshGenerator::GetVertices(const std::vector<TrailPositionVertices>& structs) {
    std::vector<Vec3> vertices;
    vertices.reserve(structs.size() * 4);
    for (const TrailPositionVertices& corners : structs) {
        for (const Vec3& corner : corners.GetVerticesAsArray()) {
            vertices.push_back(corner);
        }
    }
    return vertices;
}

std::vector<std::int32_t> TrailMeshGenerator::GetTriangles(std::int32_t positionCount) {
    if (positionCount < 2) {
        return {};
    }
    std::vector<std::int32_t> triangles;
    // Two caps of 6 indices plus 24 per segment: 2 points give 36, 3 points give 60.
    triangles.reserve(static_cast<std::size_t>(24 * positionCount - 12));
    // Corners of a point from its first vertex b: b leftTop, b+1 leftBottom, b+2 rightBottom, b+3 rightTop.
    triangles.insert(triangles.end(), {1, 0, 3, 1, 3, 2});
    for (std::int32_t k = 0; k + 1 < positionCount; ++k) {
        const std::int32_t b = 4 * k;
        triangles.insert(triangles.end(), {
                                              b,     b + 4, b + 7, b,     b + 7, b + 3,  // top
                                              b + 3, b + 7, b + 6, b + 3, b + 6, b + 2,  // right
                                              b + 2, b + 6, b + 5, b + 2, b + 5, b + 1,  // bottom
                                              b + 1, b + 5, b + 4, b + 1, b + 4, b,      // left
                                          });
    }
    // The end cap lists its corners in the opposite turning sense to the start cap, since it faces
    // the other way.
    const std::int32_t b = 4 * (positionCount - 1);
    triangles.insert(triangles.end(), {b + 3, b, b + 1, b + 2, b + 3, b + 1});
    return triangles;
}

}  // namespace roomevac
