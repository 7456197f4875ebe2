#include "platform/navigation/BoxFootprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/math/Quat.h"

namespace platform {
namespace {

std::array<Vec3, 8> Corners(const Vec3& size, const Quat& rotation, const Vec3& position) {
    std::array<Vec3, 8> corners{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec3 local{(i & 1U) != 0 ? 0.5F : -0.5F, (i & 2U) != 0 ? 0.5F : -0.5F,
                         (i & 4U) != 0 ? 0.5F : -0.5F};
        corners[i] = position + rotation * Vec3::Scale(size, local);
    }
    return corners;
}

std::array<Vec2, 4> RectangleCorners(const BoxFootprint& f) {
    const Vec2 x = f.AxisX() * f.halfExtents.x;
    const Vec2 z = f.AxisZ() * f.halfExtents.y;
    return {f.center + x + z, f.center + x - z, f.center - x + z, f.center - x - z};
}

struct FootprintCase {
    const char* name;
    Vec3 size;
    Quat rotation;
    bool projectionIsRectangle;  // then the footprint must be exactly that rectangle
};

class BoxFootprintCases : public ::testing::TestWithParam<FootprintCase> {};

TEST_P(BoxFootprintCases, HoldsTheVerticalProjectionAndNoMoreWhenItIsARectangle) {
    const FootprintCase& c = GetParam();
    const Vec3 position{1.0F, 0.3F, -2.0F};
    const auto corners = Corners(c.size, c.rotation, position);
    const BoxFootprint footprint = BoxFootprint::FromCorners(corners);

    float minY = corners[0].y;
    float maxY = corners[0].y;
    float minX = corners[0].x;
    float maxX = corners[0].x;
    float minZ = corners[0].z;
    float maxZ = corners[0].z;
    for (const Vec3& corner : corners) {
        EXPECT_TRUE(footprint.Contains({corner.x, corner.z})) << corner;
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minZ = std::min(minZ, corner.z);
        maxZ = std::max(maxZ, corner.z);
    }
    EXPECT_FLOAT_EQ(footprint.minY, minY);
    EXPECT_FLOAT_EQ(footprint.maxY, maxY);
    // Never looser than the axis-aligned bounds of the projection.
    EXPECT_LE(4.0F * footprint.halfExtents.x * footprint.halfExtents.y,
              (maxX - minX) * (maxZ - minZ) + 1e-4F);
    if (c.projectionIsRectangle) {
        for (const Vec2& corner : RectangleCorners(footprint)) {
            const bool matches = std::any_of(corners.begin(), corners.end(), [&](const Vec3& boxCorner) {
                return std::abs(boxCorner.x - corner.x) < 1e-4F && std::abs(boxCorner.z - corner.y) < 1e-4F;
            });
            EXPECT_TRUE(matches) << "footprint corner (" << corner.x << ", " << corner.y
                                 << ") is no box corner";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, BoxFootprintCases,
    ::testing::Values(
        // An upright box stands on its own bottom face.
        FootprintCase{"upright", {2.0F, 1.0F, 0.5F}, Quat::Identity(), true},
        // Turned about the vertical: the same rectangle, turned.
        FootprintCase{"turned", {2.0F, 1.0F, 0.5F}, Quat::AngleAxis(30.0F, Vec3::Up()), true},
        // Tilted about its own x axis after a turn: its x edges stay level, so the shadow is a rectangle.
        FootprintCase{"turnedThenTilted",
                      {0.4F, 1.6F, 0.6F},
                      Quat::AngleAxis(30.0F, Vec3::Up()) * Quat::AngleAxis(50.0F, Vec3::Right()),
                      true},
        // Tilted about a slanted axis: a hexagonal shadow, held by a rectangle no bigger than its bounds.
        FootprintCase{"tiltedAboutDiagonal",
                      {1.0F, 1.5F, 0.5F},
                      Quat::AngleAxis(35.0F, Vec3{1.0F, 0.3F, 1.0F}),
                      false}),
    [](const ::testing::TestParamInfo<FootprintCase>& row) { return std::string(row.param.name); });

TEST(BoxFootprint, SplitTilesTheRectangleWithPiecesNoLargerThanTheLimit) {
    BoxFootprint footprint;
    footprint.center = {1.0F, -1.0F};
    footprint.halfExtents = {2.5F, 0.4F};
    footprint.yaw = 0.7F;
    const auto pieces = footprint.Split(1.0F);
    ASSERT_EQ(pieces.size(), 3U);
    for (const BoxFootprint& piece : pieces) {
        EXPECT_LE(piece.halfExtents.x, 1.0F);
        EXPECT_LE(piece.halfExtents.y, 1.0F);
        EXPECT_FLOAT_EQ(piece.yaw, footprint.yaw);
    }
    // Every point of the whole lies in a piece, and every piece in the whole.
    for (float u = -2.45F; u <= 2.45F; u += 0.1F) {
        for (float v = -0.35F; v <= 0.35F; v += 0.1F) {
            const Vec2 point = footprint.center + footprint.AxisX() * u + footprint.AxisZ() * v;
            const bool covered = std::any_of(pieces.begin(), pieces.end(),
                                             [&](const BoxFootprint& p) { return p.Contains(point); });
            EXPECT_TRUE(covered) << u << ", " << v;
        }
    }
    for (const BoxFootprint& piece : pieces) {
        for (const Vec2& corner : RectangleCorners(piece)) {
            EXPECT_TRUE(footprint.Contains(corner));
        }
    }
}

}  // namespace
}  // namespace platform
