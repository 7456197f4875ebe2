/*
 * Checks the vector type's edge cases: the marker for a missing hit point, normalizing a vector
 * too short to have a direction, and the handedness of the cross product.
 */
#include "platform/math/Vec3.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform {
namespace {

TEST(Vec3, NoHitPointIsRecognisedByAnInfiniteXOfEitherSign) {
    constexpr float INF = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(Vec3::NoHit().IsNoHit());
    EXPECT_EQ(Vec3::NoHit().y, -INF);
    EXPECT_TRUE(Vec3(INF, 0, 0).IsNoHit());
    EXPECT_TRUE(Vec3(-INF, 1, 2).IsNoHit());
    // Only x decides, so an infinite y alone does not count.
    EXPECT_FALSE(Vec3(0, -INF, 0).IsNoHit());
    // Very large but finite is still a hit.
    EXPECT_FALSE(Vec3(1e30F, 0, 0).IsNoHit());
}

TEST(Vec3, NormalizedGivesZeroForTinyVectors) {
    EXPECT_EQ(Vec3(0, 0, 1e-7F).Normalized(), Vec3::Zero());
    // The length is 5, so the parts become 3/5 and 4/5.
    const Vec3 unit = Vec3(3, 0, 4).Normalized();
    EXPECT_FLOAT_EQ(unit.x, 0.6F);
    EXPECT_FLOAT_EQ(unit.z, 0.8F);
}

TEST(Vec3, CrossFollowsTheSceneAxes) {
    // up × forward is right in the scene's frame.
    EXPECT_EQ(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
}

}  // namespace
}  // namespace platform
