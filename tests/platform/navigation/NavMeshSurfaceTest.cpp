#include "platform/navigation/NavMeshSurface.h"

#include <gtest/gtest.h>

#include "platform/navigation/NavigationTestScene.h"

namespace platform {
namespace {

using navtest::FRAME;

TEST(NavMeshSurface, MeshFollowsTheFloorNodeHeightOnceItIsPutDown) {
    Scene scene;
    auto& world = scene.GetOrAddSystem<NavigationWorld>();
    world.SetSettings(navtest::SmallFloor());
    Node& floor = scene.CreateNode("floor");
    floor.SetPosition({2.0F, 0.5F, 3.0F});
    floor.AddComponent<NavMeshSurface>();
    scene.Tick(FRAME);
    ASSERT_TRUE(world.IsBuilt());
    EXPECT_FLOAT_EQ(world.GetFloorHeight(), 0.5F);
    EXPECT_TRUE(world.IsWalkable({0.0F, 0.5F, 0.0F}));  // the area stays centred where the settings say

    // Following a hand, the floor moves every frame: no rebuild meanwhile.
    const dtNavMesh* mesh = world.GetDetourNavMesh();
    for (int i = 1; i <= 5; ++i) {
        floor.SetPosition({2.0F + 0.1F * static_cast<float>(i), 0.5F + 0.1F * static_cast<float>(i), 3.0F});
        scene.Tick(FRAME);
        EXPECT_FLOAT_EQ(world.GetFloorHeight(), 0.5F);
    }
    EXPECT_EQ(world.GetDetourNavMesh(), mesh);

    // Held still for a frame: rebuilt at the new height.
    scene.Tick(FRAME);
    EXPECT_FLOAT_EQ(world.GetFloorHeight(), 1.0F);
    EXPECT_NEAR(world.FindNearestPoint({0.0F, 1.0F, 0.0F}, {0.1F, 0.3F, 0.1F}).y, 1.0F, 0.01F);
}

}  // namespace
}  // namespace platform
