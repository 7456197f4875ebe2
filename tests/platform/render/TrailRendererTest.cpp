#include "platform/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float FRAME = 0.1F;

struct TrailFixture : ::testing::Test {
    Scene scene;
    Node& node = scene.CreateNode("walker");
    TrailRenderer& trail = node.AddComponent<TrailRenderer>();

    /// Moves the node by `step` along +z, then runs a frame.
    void Walk(float step) {
        node.Translate({0, 0, step});
        scene.Tick(FRAME);
    }
};

TEST_F(TrailFixture, AddsPointsOnlyWhileEmittingAndAtLeastTheMinimumDistanceApart) {
    trail.time = 100.0F;
    trail.minVertexDistance = 0.5F;
    scene.Tick(FRAME);  // the first point is left at once
    for (int i = 0; i < 4; ++i) {
        Walk(0.25F);  // 0.25 m steps: a point at every second step, the distance equal to the minimum
    }
    EXPECT_EQ(trail.GetPositions(), (std::vector<Vec3>{{0, 0, 0}, {0, 0, 0.5F}, {0, 0, 1}}));

    trail.emitting = false;
    Walk(1.0F);
    Walk(1.0F);
    EXPECT_EQ(trail.GetPositionCount(), 3U);

    trail.emitting = true;
    Walk(0.0F);  // far from the last point already: joins the trail at once
    EXPECT_EQ(trail.GetPositions().back(), Vec3(0, 0, 3));
    EXPECT_EQ(trail.GetPositionCount(), 4U);
}

TEST_F(TrailFixture, PointsExpireOnceOlderThanTheirTimeAlsoWhenNotEmitting) {
    trail.time = 0.35F;
    trail.minVertexDistance = 0.0F;
    for (int i = 0; i < 6; ++i) {
        Walk(1.0F);  // a point per frame at z = 1 .. 6
    }
    // Ages 0, 0.1, 0.2 and 0.3 s are alive; older points are gone.
    EXPECT_EQ(trail.GetPositions(), (std::vector<Vec3>{{0, 0, 3}, {0, 0, 4}, {0, 0, 5}, {0, 0, 6}}));

    trail.time = 0.15F;  // a shorter life applies to the points already there
    EXPECT_EQ(trail.GetPositions(), (std::vector<Vec3>{{0, 0, 5}, {0, 0, 6}}));

    trail.emitting = false;
    Walk(1.0F);
    Walk(1.0F);
    EXPECT_TRUE(trail.GetPositions().empty());
}

TEST_F(TrailFixture, ClearRemovesEveryPointAndTheTrailStartsAgainAtTheNode) {
    trail.minVertexDistance = 0.0F;
    Walk(1.0F);
    Walk(1.0F);
    ASSERT_EQ(trail.GetPositionCount(), 2U);
    trail.Clear();
    EXPECT_EQ(trail.GetPositionCount(), 0U);
    Walk(0.5F);
    EXPECT_EQ(trail.GetPositions(), std::vector<Vec3>{Vec3(0, 0, 2.5F)});
}

}  // namespace
}  // namespace platform
