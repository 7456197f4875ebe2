/*
 * Checks the triangles that StripBuilder appends for ribbons and billboards by comparing vertex
 * positions with worked-out numbers, without drawing anything. Each case starts from an empty
 * vector and expects six vertices for a quad, one quad for each stretch between two usable path
 * points. The eye position matters twice for a ribbon: it sets the direction in which the ribbon
 * spreads and, through the distance, its least width.
 */
#include "gfx/StripBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gfx {
namespace {

using platform::Vec3;

/// Half the ribbon's width at the first point: the distance of its first vertex from the path.
float FirstHalfWidth(const std::vector<ColorVertex>& strip, const Vec3& start) {
    // Needs a strip that is not empty, so the caller asserts the size first.
    return Vec3::Distance(strip.front().position, start);
}

TEST(StripBuilder, RibbonLiesAcrossThePathAtRightAnglesToTheEye) {
    std::vector<ColorVertex> strip;
    const Vec3 eye{0.0F, 0.0F, -5.0F};
    const std::vector<Vec3> path{{0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F}, {1.0F, 1.0F, 0.0F}};
    StripBuilder::AppendPolyline(strip, path, 0.2F, eye, 0.0F, {1.0F, 0.0F, 0.0F});
    ASSERT_EQ(strip.size(), 12U);  // two quads of two triangles
    for (const ColorVertex& vertex : strip) {
        EXPECT_EQ(vertex.color, platform::Rgba(1.0F, 0.0F, 0.0F));
    }
    // The two edge vertices of each path point, as the quads use them.
    const std::size_t edges[3][2] = {{0, 1}, {5, 2}, {11, 8}};
    // The first quad holds vertices 0 to 5 and the second 6 to 11. The last point is the far end
    // of the second quad, where 5 and 2 become 11 and 8.
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vec3 left = strip[edges[i][0]].position - path[i];
        const Vec3 right = strip[edges[i][1]].position - path[i];
        EXPECT_NEAR(left.Length(), 0.1F, 1e-5F) << "point " << i;
        // The two edges cancel out, so the path runs along the ribbon's middle.
        EXPECT_NEAR((left + right).Length(), 0.0F, 1e-5F) << "point " << i;
        EXPECT_NEAR(Vec3::Dot(left, eye - path[i]), 0.0F, 1e-5F) << "point " << i;
    }
    // Across the path: at the first point the path runs along x, so the ribbon spans y.
    EXPECT_NEAR(std::abs(strip[0].position.y), 0.1F, 1e-5F);
}

// The width used is the larger of the given one and the least per metre times the distance. At 10
// m, 0.01 per metre makes 0.1: a width of 0.2 stays, with half 0.1, and a width of 0.01 grows to
// 0.1, with half 0.05.
TEST(StripBuilder, ThinLinesWidenWithDistanceToTheirLeast) {
    struct Case {
        const char* what;
        float width;
        float minPerMetre;
        float expectedHalf;
    };
    const Case cases[] = {
        {"wide line keeps its width", 0.2F, 0.01F, 0.1F},
        {"thin line at 10 m gets 0.1 m", 0.01F, 0.01F, 0.05F},
        {"no least", 0.01F, 0.0F, 0.005F},
    };
    for (const Case& c : cases) {
        std::vector<ColorVertex> strip;
        StripBuilder::AppendPolyline(strip, {{0.0F, 0.0F, 10.0F}, {1.0F, 0.0F, 10.0F}}, c.width,
                                     {0.0F, 0.0F, 0.0F}, c.minPerMetre, {});
        ASSERT_EQ(strip.size(), 6U) << c.what;
        EXPECT_NEAR(FirstHalfWidth(strip, {0.0F, 0.0F, 10.0F}), c.expectedHalf, 1e-4F) << c.what;
    }
}

TEST(StripBuilder, SkipsRepeatedAndBrokenPointsAndNeedsTwoDistinctOnes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        std::size_t vertices;
    };
    // Six vertices for each pair of neighbouring points that are kept: four points with one repeat
    // leave three, so 12, and three points with one not a number leave two, so 6.
    const Case cases[] = {
        {"none", {}, 0},
        {"one", {{1.0F, 0.0F, 0.0F}}, 0},
        {"one repeated", {{1.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F}}, 0},
        {"repeat in the middle",
         {{0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F}, {2.0F, 0.0F, 0.0F}},
         12},
        {"not a number", {{0.0F, 0.0F, 0.0F}, {nan, 0.0F, 0.0F}, {2.0F, 0.0F, 0.0F}}, 6},
        // Seen straight along its length the ribbon still has a side.
        {"along the view", {{0.0F, 0.0F, 1.0F}, {0.0F, 0.0F, 2.0F}}, 6},
    };
    for (const Case& c : cases) {
        std::vector<ColorVertex> strip;
        StripBuilder::AppendPolyline(strip, c.points, 0.1F, {0.0F, 0.0F, 0.0F}, 0.0F, {});
        EXPECT_EQ(strip.size(), c.vertices) << c.what;
        for (const ColorVertex& vertex : strip) {
            // A repeated point or a path along the view can give a direction of length zero, and
            // normalizing that by division would put not-a-number into the positions.
            EXPECT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y)) << c.what;
        }
    }
}

TEST(StripBuilder, BillboardIsASquareInTheGivenPlane) {
    std::vector<ColorVertex> quad;
    // 0.5 is the whole side, so each corner lies 0.25 from the centre along both axes.
    StripBuilder::AppendBillboard(quad, {1.0F, 2.0F, 3.0F}, 0.5F, Vec3::Right(), Vec3::Up(), {});
    ASSERT_EQ(quad.size(), 6U);
    for (const ColorVertex& vertex : quad) {
        EXPECT_NEAR(std::abs(vertex.position.x - 1.0F), 0.25F, 1e-6F);
        EXPECT_NEAR(std::abs(vertex.position.y - 2.0F), 0.25F, 1e-6F);
        EXPECT_EQ(vertex.position.z, 3.0F);
        // The texture runs 0..1 across the square, the way the position does.
        EXPECT_EQ(vertex.u, vertex.position.x > 1.0F ? 1.0F : 0.0F);
        EXPECT_EQ(vertex.v, vertex.position.y > 2.0F ? 1.0F : 0.0F);
    }
    quad.clear();
    // A size of zero must add no vertices at all, rather than a quad without area.
    StripBuilder::AppendBillboard(quad, {0.0F, 0.0F, 0.0F}, 0.0F, Vec3::Right(), Vec3::Up(), {});
    EXPECT_TRUE(quad.empty());
}

}  // namespace
}  // namespace gfx
