#include "rewind/TrailMeshGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"

namespace roomevac {
namespace {

using platform::Vec3;
using Corners = TrailMeshGenerator::TrailPositionVertices;

constexpr float SIDE = 0.2F;
constexpr float TOLERANCE = 1e-6F;

/// The mesh generated from a trail renderer that holds `points`, oldest first; its corner sets go to
/// `sections` when given.
TrailMeshGenerator::MeshData Generate(const std::vector<Vec3>& points,
                                      std::vector<Corners>* sections = nullptr) {
    platform::Scene scene;
    auto& trail = scene.CreateNode("Trail").AddComponent<platform::TrailRenderer>();
    for (const Vec3& point : points) {
        trail.AddPosition(point);
    }
    return TrailMeshGenerator::GenerateMeshData(trail, SIDE, sections);
}

/// The corner sets of the mesh generated from `points`.
std::vector<Corners> Sections(const std::vector<Vec3>& points) {
    std::vector<Corners> sections;
    (void)Generate(points, &sections);
    return sections;
}

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, TOLERANCE) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, TOLERANCE) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, TOLERANCE) << actual << " vs " << expected;
}

void ExpectCorners(const Corners& actual, const Vec3& leftTop, const Vec3& leftBottom,
                   const Vec3& rightBottom, const Vec3& rightTop) {
    ExpectNear(actual.leftTop, leftTop);
    ExpectNear(actual.leftBottom, leftBottom);
    ExpectNear(actual.rightBottom, rightBottom);
    ExpectNear(actual.rightTop, rightTop);
}

TEST(TrailMeshGenerator, StraightRunsMergeIntoOneSegment) {
    struct Case {
        const char* name;
        std::vector<Vec3> trail;
        std::vector<Vec3> kept;
    };
    const Case cases[] = {
        {"two points are not simplified", {{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 1}}},
        {"a straight line keeps its ends",
         {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}},
         {{0, 0, 0}, {0, 0, 3}}},
        {"a right angle keeps its corner",
         {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}},
         {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}},
        {"a zig-zag keeps every point",
         {{0, 0, 0}, {1, 0, 1}, {0, 0, 2}, {1, 0, 3}},
         {{0, 0, 0}, {1, 0, 1}, {0, 0, 2}, {1, 0, 3}}},
        {"a repeated point has no direction and stays",
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}},
        // About 2.29 and 2.86 degrees, either side of the limit.
        {"a slight turn counts as straight",
         {{0, 0, 0}, {0, 0, 1}, {0.04F, 0, 2}},
         {{0, 0, 0}, {0.04F, 0, 2}}},
        {"a turn beyond the limit stays",
         {{0, 0, 0}, {0, 0, 1}, {0.05F, 0, 2}},
         {{0, 0, 0}, {0, 0, 1}, {0.05F, 0, 2}}},
        // After the middle point goes, the chord from the first point meets the last segment at 3.1
        // degrees, although the two original segments differ by only 2.3.
        {"a gentle bend is measured from the last kept point",
         {{0, 0, 0}, {0, 0, 1}, {0.03F, 0, 2}, {0.1F, 0, 3}},
         {{0, 0, 0}, {0.03F, 0, 2}, {0.1F, 0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Corners> sections;
        const auto [vertices, triangles] = Generate(c.trail, &sections);
        const auto n = static_cast<std::int64_t>(c.kept.size());
        EXPECT_EQ(sections.size(), c.kept.size());
        ASSERT_EQ(static_cast<std::int64_t>(vertices.size()), 4 * n);
        ASSERT_EQ(static_cast<std::int64_t>(triangles.size()), 24 * n - 12);
        const auto expected = Generate(c.kept);
        EXPECT_EQ(vertices, expected.first);
        EXPECT_EQ(triangles, expected.second);
        for (const std::int32_t index : triangles) {
            EXPECT_TRUE(index >= 0 && index < 4 * n) << index;
        }
    }
}

TEST(TrailMeshGenerator, CrossSectionsAreSquaresAcrossTheDirectionOfTravel) {
    // Along +z: right is +x.
    std::vector<Corners> sections;
    auto [vertices, triangles] = Generate({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, &sections);
    ASSERT_EQ(sections.size(), 3U);
    ExpectCorners(sections[0], {-0.1F, 0.1F, 0}, {-0.1F, -0.1F, 0}, {0.1F, -0.1F, 0}, {0.1F, 0.1F, 0});
    // The last point faces along the last segment (+x), so the tube ends square to it.
    ExpectCorners(sections[2], {1, 0.1F, 1.1F}, {1, -0.1F, 1.1F}, {1, -0.1F, 0.9F}, {1, 0.1F, 0.9F});
    // Vertices are the corners point by point, in corner order.
    ASSERT_EQ(vertices.size(), 12U);
    for (std::size_t j = 0; j < sections.size(); ++j) {
        const auto corners = sections[j].GetVerticesAsArray();
        for (std::size_t k = 0; k < corners.size(); ++k) {
            EXPECT_EQ(vertices[4 * j + k], corners[k]) << "point " << j << " corner " << k;
        }
    }

    // A point with a zero forward vector shrinks its section to a vertical line of the side length.
    ExpectCorners(Sections({{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}).at(0), {0, 0.1F, 0}, {0, -0.1F, 0},
                  {0, -0.1F, 0}, {0, 0.1F, 0});

    // A vertical forward vector turns the side vertical too: the section squeezes onto a vertical line.
    ExpectCorners(Sections({{0, 0, 0}, {0, 1, 0}}).at(0), {0, 0, 0}, {0, -0.2F, 0}, {0, 0, 0}, {0, 0.2F, 0});

    // A sloping forward vector keeps its slope in the side vector.
    const float h = 0.1F / std::sqrt(2.0F);
    ExpectCorners(Sections({{0, 0, 0}, {0, 1, 1}}).at(0), {-h, 0.1F - h, 0}, {-h, -0.1F - h, 0},
                  {h, -0.1F + h, 0}, {h, 0.1F + h, 0});
}

TEST(TrailMeshGenerator, FewerThanTwoPointsGiveNoTube) {
    for (const std::vector<Vec3>& points : {std::vector<Vec3>{}, std::vector<Vec3>{{1, 0, 1}}}) {
        // Corner sets of an earlier tube are not left behind.
        std::vector<Corners> sections = Sections({{0, 0, 0}, {0, 0, 1}});
        ASSERT_FALSE(sections.empty());
        const auto [vertices, triangles] = Generate(points, &sections);
        EXPECT_TRUE(vertices.empty());
        EXPECT_TRUE(triangles.empty());
        EXPECT_TRUE(sections.empty());
    }
}

}  // namespace
}  // namespace roomevac
