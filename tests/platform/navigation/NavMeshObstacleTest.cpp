#include "platform/navigation/NavMeshObstacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/navigation/NavigationTestScene.h"
#include "platform/scene/Log.h"

namespace platform {
namespace {

using navtest::NavigationScene;

constexpr float FLOOR_Y = 0.0F;

Vec3 OnFloor(float x, float z) {
    return {x, FLOOR_Y, z};
}

struct CarveCase {
    const char* name;
    Vec3 scale;
    Quat rotation;              // about the bottom face centre at the origin
    std::vector<Vec2> blocked;  // floor points (x, z) the box must cut out
    std::vector<Vec2> open;     // floor points it must leave walkable
};

class NavMeshObstacleCarve : public ::testing::TestWithParam<CarveCase> {};

TEST_P(NavMeshObstacleCarve, BoxPlacedAfterTheBuildCarvesItsFootprintGrownByTheAgentRadius) {
    NavigationScene s;
    const CarveCase& c = GetParam();
    for (const Vec2& p : c.blocked) {
        ASSERT_TRUE(s.world.IsWalkable(OnFloor(p.x, p.y)));
    }
    s.AddBox(OnFloor(0.0F, 0.0F), c.scale, c.rotation);
    ASSERT_TRUE(s.Settle());
    for (const Vec2& p : c.blocked) {
        EXPECT_FALSE(s.world.IsWalkable(OnFloor(p.x, p.y))) << p.x << ", " << p.y;
    }
    for (const Vec2& p : c.open) {
        EXPECT_TRUE(s.world.IsWalkable(OnFloor(p.x, p.y))) << p.x << ", " << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, NavMeshObstacleCarve,
    ::testing::Values(
        // 3 m x 0.4 m, upright: blocked along x, open beyond its ends and sides plus the 0.25 m clearance.
        CarveCase{"upright",
                  {3.0F, 1.0F, 0.4F},
                  Quat::Identity(),
                  {{0.0F, 0.0F}, {1.4F, 0.0F}, {-1.6F, 0.0F}, {0.0F, 0.38F}},
                  {{1.9F, 0.0F}, {0.0F, 0.6F}, {1.1F, 1.1F}}},
        // Turned 45 degrees: the long side now runs along the diagonal.
        CarveCase{"turned",
                  {3.0F, 1.0F, 0.4F},
                  Quat::AngleAxis(45.0F, Vec3::Up()),
                  {{1.0F, -1.0F}, {-1.0F, 1.0F}},
                  {{1.4F, 0.0F}, {1.0F, 1.0F}}},
        // 1.6 m tall, tilted 60 degrees about x: its top leans out over z from about 0.8 m to 1.5 m.
        CarveCase{"tilted",
                  {0.4F, 1.6F, 0.3F},
                  Quat::AngleAxis(60.0F, Vec3::Right()),
                  {{0.0F, 0.0F}, {0.0F, 1.1F}, {0.0F, 1.45F}},
                  {{0.0F, 1.9F}, {0.6F, 1.1F}, {0.0F, -0.6F}}},
        // Tilted and turned: the lean now points along the diagonal of x and z.
        CarveCase{"tiltedAndTurned",
                  {0.4F, 1.6F, 0.3F},
                  Quat::AngleAxis(45.0F, Vec3::Up()) * Quat::AngleAxis(60.0F, Vec3::Right()),
                  {{0.78F, 0.78F}},
                  {{0.0F, 1.1F}, {1.1F, 0.0F}}},
        // A wall as long as most of the floor still carves along its whole length (it is cut into pieces).
        CarveCase{"longWall",
                  {9.0F, 1.0F, 0.2F},
                  Quat::Identity(),
                  {{-4.3F, 0.0F}, {-2.0F, 0.0F}, {0.0F, 0.0F}, {2.3F, 0.0F}, {4.3F, 0.0F}},
                  {{0.0F, 0.5F}, {0.0F, -0.5F}}}),
    [](const ::testing::TestParamInfo<CarveCase>& row) { return std::string(row.param.name); });

TEST(NavMeshObstacle, BoxAboveTheAgentsHeadsCarvesNothing) {
    NavigationScene s;
    s.AddBox({0.0F, 1.8F, 0.0F}, {2.0F, 0.5F, 2.0F});  // a shelf from 1.8 m up; agents are 1.75 m tall
    s.AddBox({3.0F, 1.0F, 0.0F}, {1.0F, 1.0F, 1.0F});  // hanging at 1 m: agents cannot walk under it
    ASSERT_TRUE(s.Settle());
    EXPECT_TRUE(s.world.IsWalkable(OnFloor(0.0F, 0.0F)));
    EXPECT_FALSE(s.world.IsWalkable(OnFloor(3.0F, 0.0F)));
}

TEST(NavMeshObstacle, MovingTurningResizingAndRemovingUpdateTheMeshWithinAFewFrames) {
    NavigationScene s;
    Node& box = s.AddBox(OnFloor(-2.0F, 0.0F), {1.0F, 1.0F, 1.0F});
    ASSERT_TRUE(s.Settle());
    ASSERT_FALSE(s.world.IsWalkable(OnFloor(-2.0F, 0.0F)));

    constexpr int FEW_FRAMES = 8;
    box.SetPosition(OnFloor(2.0F, 0.0F));
    ASSERT_TRUE(s.Settle(FEW_FRAMES));
    EXPECT_TRUE(s.world.IsWalkable(OnFloor(-2.0F, 0.0F)));
    EXPECT_FALSE(s.world.IsWalkable(OnFloor(2.0F, 0.0F)));

    box.SetLocalScale({3.0F, 1.0F, 0.4F});
    ASSERT_TRUE(s.Settle(FEW_FRAMES));
    EXPECT_FALSE(s.world.IsWalkable(OnFloor(3.3F, 0.0F)));
    EXPECT_TRUE(s.world.IsWalkable(OnFloor(2.0F, 0.7F)));

    box.SetRotation(Quat::AngleAxis(90.0F, Vec3::Up()));
    ASSERT_TRUE(s.Settle(FEW_FRAMES));
    EXPECT_TRUE(s.world.IsWalkable(OnFloor(3.3F, 0.0F)));
    EXPECT_FALSE(s.world.IsWalkable(OnFloor(2.0F, 1.3F)));

    // The fields count as much as the node: a box moved within its node.
    auto* obstacle = box.GetComponent<NavMeshObstacle>();
    obstacle->center = {0.0F, 0.5F, 3.0F};  // local z is world x after the turn: 3 m * 0.4 scale further on
    ASSERT_TRUE(s.Settle(FEW_FRAMES));
    EXPECT_TRUE(s.world.IsWalkable(OnFloor(2.0F, 0.0F)));
    EXPECT_FALSE(s.world.IsWalkable(OnFloor(3.2F, 0.0F)));

    obstacle->SetEnabled(false);
    ASSERT_TRUE(s.Settle(FEW_FRAMES));
    EXPECT_TRUE(s.world.IsWalkable(OnFloor(3.2F, 0.0F)));
    obstacle->SetEnabled(true);
    ASSERT_TRUE(s.Settle(FEW_FRAMES));
    EXPECT_FALSE(s.world.IsWalkable(OnFloor(3.2F, 0.0F)));

    s.scene.Destroy(box);
    ASSERT_TRUE(s.Settle(FEW_FRAMES));
    EXPECT_TRUE(s.world.IsWalkable(OnFloor(3.2F, 0.0F)));
}

TEST(NavMeshObstacle, ManyBoxesAddedInOneFrameAllCarve) {
    NavigationScene s;
    // 64 boxes, more than the tile cache takes requests for in one batch.
    std::vector<Vec3> centres;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            centres.push_back(
                OnFloor(-4.2F + 1.2F * static_cast<float>(i), -4.2F + 1.2F * static_cast<float>(j)));
            s.AddBox(centres.back(), {0.3F, 1.0F, 0.3F});
        }
    }
    ASSERT_TRUE(s.Settle(100));
    for (const Vec3& centre : centres) {
        EXPECT_FALSE(s.world.IsWalkable(centre)) << centre;
    }
    EXPECT_TRUE(s.world.IsWalkable(OnFloor(-3.6F, -3.6F)));
}

// A room with more boxes than the cache holds says so once, not once per box or per frame.
TEST(NavMeshObstacle, BoxesPastTheCapacityAreReportedOnce) {
    auto capture = std::make_shared<CaptureLogSink>();
    const ScopedLogSink attached(capture);
    NavigationWorld::Settings settings = navtest::SmallFloor();
    settings.maxObstaclePieces = 4;
    NavigationScene s(settings);
    for (int i = 0; i < 12; ++i) {
        s.AddBox(OnFloor(-4.2F + 0.7F * static_cast<float>(i), 0.0F), {0.3F, 1.0F, 0.3F});
    }
    for (int frame = 0; frame < 60; ++frame) {
        s.scene.Tick(navtest::FRAME);
    }
    int full = 0;
    for (const auto& entry : capture->Entries()) {
        full += entry.text.find("no room for more obstacles") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(full, 1);
}

TEST(NavMeshObstacle, WorldCornersFollowTheNodeHierarchy) {
    Scene scene;
    Node& parent = scene.CreateNode("parent");
    parent.SetPosition({1.0F, 0.0F, 0.0F});
    parent.SetRotation(Quat::AngleAxis(90.0F, Vec3::Up()));
    parent.SetLocalScale({2.0F, 2.0F, 2.0F});
    Node& child = scene.CreateNode("child", &parent);
    auto& obstacle = child.AddComponent<NavMeshObstacle>();
    obstacle.center = {0.0F, 0.5F, 1.0F};
    obstacle.size = {1.0F, 1.0F, 0.0F};
    for (const Vec3& corner : obstacle.GetWorldCorners()) {
        // Local z = 1 lies 2 m along the parent's forward, world +x; the flat box spans 2 m of world z.
        EXPECT_NEAR(corner.x, 3.0F, 1e-5F);
        EXPECT_NEAR(std::abs(corner.z), 1.0F, 1e-5F);
        EXPECT_TRUE(std::abs(corner.y) < 1e-5F || std::abs(corner.y - 2.0F) < 1e-5F) << corner;
    }
}

}  // namespace
}  // namespace platform
