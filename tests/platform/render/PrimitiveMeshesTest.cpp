#include "platform/render/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace platform {
namespace {

struct ClosedShapeCase {
    std::string name;
    Mesh mesh;
    Vec3 halfExtents;  // largest |x|, |y|, |z| of the shape
};

void PrintTo(const ClosedShapeCase& row, std::ostream* out) {
    *out << row.name;
}

/// A position rounded to 1e-5 m, so that corners shared by several faces compare equal.
using Key = std::tuple<long, long, long>;
Key KeyOf(const Vec3& p) {
    return {std::lround(p.x * 1e5F), std::lround(p.y * 1e5F), std::lround(p.z * 1e5F)};
}

Vec3 Corner(const Mesh& mesh, std::size_t triangle, std::size_t corner) {
    return mesh.vertices.at(static_cast<std::size_t>(mesh.triangles.at(triangle * 3 + corner)));
}

class ClosedShape : public ::testing::TestWithParam<ClosedShapeCase> {};

TEST_P(ClosedShape, IsWatertightFacesOutwardsAndFillsItsBounds) {
    const Mesh& mesh = GetParam().mesh;
    ASSERT_FALSE(mesh.Empty());
    ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
    ASSERT_EQ(mesh.triangles.size() % 3, 0U);
    for (const std::int32_t index : mesh.triangles) {
        ASSERT_GE(index, 0);
        ASSERT_LT(static_cast<std::size_t>(index), mesh.vertices.size());
    }

    // Every edge, by position, is run once in each direction: closed, and wound consistently.
    std::map<std::pair<Key, Key>, int> edges;
    const std::size_t triangleCount = mesh.triangles.size() / 3;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const std::array<Vec3, 3> p{Corner(mesh, t, 0), Corner(mesh, t, 1), Corner(mesh, t, 2)};
        // Convex shapes round the origin: the front of each face looks away from the centre.
        const Vec3 front = Vec3::Cross(p[1] - p[0], p[2] - p[0]);
        const Vec3 centroid = (p[0] + p[1] + p[2]) / 3.0F;
        EXPECT_GT(Vec3::Dot(front, centroid), 0.0F) << "triangle " << t;
        for (std::size_t e = 0; e < 3; ++e) {
            ++edges[{KeyOf(p[e]), KeyOf(p[(e + 1) % 3])}];
        }
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1U);
    }

    Vec3 reach;
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec3& v = mesh.vertices[i];
        reach = {std::max(reach.x, std::abs(v.x)), std::max(reach.y, std::abs(v.y)),
                 std::max(reach.z, std::abs(v.z))};
        EXPECT_NEAR(mesh.normals[i].Length(), 1.0F, 1e-4F);
    }
    const Vec3& expected = GetParam().halfExtents;
    EXPECT_NEAR(reach.x, expected.x, 1e-4F);
    EXPECT_NEAR(reach.y, expected.y, 1e-4F);
    EXPECT_NEAR(reach.z, expected.z, 1e-4F);
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, ClosedShape,
    ::testing::Values(
        // A box of unequal edges.
        ClosedShapeCase{"box", MakeBoxMesh({1, 2, 3}), {0.5F, 1, 1.5F}},
        ClosedShapeCase{"sphere", MakeSphereMesh(0.5F, 16, 8), {0.5F, 0.5F, 0.5F}},
        // Counts below a solid's minimum are raised: still a closed shape (a double pyramid).
        ClosedShapeCase{"sphereFewestFacets", MakeSphereMesh(1, 1, 1), {1, 1, 0.8660254F}},
        ClosedShapeCase{"cylinder", MakeCylinderMesh(0.5F, 2, 12), {0.5F, 1, 0.5F}},
        // A character-sized capsule: straight part between two half spheres.
        ClosedShapeCase{"capsule", MakeCapsuleMesh(0.25F, 1.75F, 12, 4), {0.25F, 0.875F, 0.25F}},
        // Shorter than its width: a sphere.
        ClosedShapeCase{"capsuleAsSphere", MakeCapsuleMesh(0.5F, 0.6F, 12, 4), {0.5F, 0.5F, 0.5F}}),
    [](const ::testing::TestParamInfo<ClosedShapeCase>& row) { return row.param.name; });

TEST(PrimitiveMeshes, GridLinesLieFlatFaceUpAndReachTheEdges) {
    const Mesh grid = MakeGridMesh(4.0F, 1.0F, 0.1F);
    ASSERT_EQ(grid.triangles.size(), 2U * 5U * 2U * 3U);  // five lines each way, two triangles each
    for (std::size_t t = 0; t < grid.triangles.size() / 3; ++t) {
        const Vec3 front =
            Vec3::Cross(Corner(grid, t, 1) - Corner(grid, t, 0), Corner(grid, t, 2) - Corner(grid, t, 0));
        EXPECT_GT(front.y, 0.0F) << "triangle " << t;
    }
    float reach = 0.0F;
    for (const Vec3& v : grid.vertices) {
        EXPECT_EQ(v.y, 0.0F);
        reach = std::max(reach, std::max(std::abs(v.x), std::abs(v.z)));
    }
    EXPECT_FLOAT_EQ(reach, 2.05F);  // the outer lines centred on the edges
    EXPECT_TRUE(MakeGridMesh(4.0F, 0.0F, 0.1F).Empty());
}

TEST(PrimitiveMeshes, QuadLiesInTheXyPlaneAndFacesMinusZ) {
    const Mesh quad = MakeQuadMesh(2, 1);
    ASSERT_EQ(quad.triangles.size(), 6U);
    for (std::size_t t = 0; t < 2; ++t) {
        const Vec3 front =
            Vec3::Cross(Corner(quad, t, 1) - Corner(quad, t, 0), Corner(quad, t, 2) - Corner(quad, t, 0));
        EXPECT_LT(front.z, 0.0F);
        EXPECT_NEAR(front.Normalized().z, -1.0F, 1e-6F);
    }
    for (const Vec3& v : quad.vertices) {
        EXPECT_EQ(std::abs(v.x), 1.0F);
        EXPECT_EQ(std::abs(v.y), 0.5F);
        EXPECT_EQ(v.z, 0.0F);
    }
}

}  // namespace
}  // namespace platform
