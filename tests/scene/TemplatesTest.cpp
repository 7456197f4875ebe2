#include "scene/Templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "characters/Character.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "scene/Layers.h"

namespace roomevac {
namespace {

using platform::Vec3;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4F) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TemplatesTest : public ::testing::Test {
protected:
    platform::Scene scene;
    Materials materials = Materials::Create();

    TemplatesTest() { scene.AddSystem<platform::NavigationWorld>(); }
};

TEST_F(TemplatesTest, ObstacleBoxRunsFromItsFrontRightCornerAndIsPickedOnAChild) {
    // Placed at its front right corner (1, 0, 2), 2 m wide, 1.5 m high and 2 m deep.
    platform::Node& obstacle =
        scene.Instantiate(Templates::Obstacle(materials), {1.0F, 0.0F, 2.0F}, platform::Quat::Identity());
    obstacle.SetLocalScale({2.0F, 1.5F, 2.0F});

    // The first box collider and the first mesh renderer of the tree belong to the body.
    const auto* pivot = obstacle.GetComponentInChildren<platform::BoxCollider>(true);
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(obstacle.GetComponentInChildren<platform::MeshRenderer>(true)->GetNode().GetName(), "Body");
    EXPECT_EQ(pivot->GetNode().GetName(), "Body");
    const platform::Bounds bounds = pivot->GetWorldBounds();
    // Its box reaches a hair below the top, where the top piece takes over.
    ExpectNear(bounds.GetMin(), {-1.0F, 0.0F, 2.0F}, 2e-3F);
    ExpectNear(bounds.GetMax(), {1.0F, 1.5F, 4.0F}, 2e-3F);

    const Vec3 down{0.0F, -1.0F, 0.0F};
    // Picking finds the body, a direct child of the obstacle.
    const auto picked = platform::Physics::Raycast(scene, {0.0F, 5.0F, 3.0F}, down, Layers::OBSTACLE_MASK);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->node->GetParent(), &obstacle);
    // From above, the fire layers meet the top first, at the obstacle's full height.
    const auto top = platform::Physics::Raycast(scene, {0.0F, 5.0F, 3.0F}, down, Layers::FIRE_SPAWN_MASK);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->node->GetLayer(), Layers::OBSTACLE_TOP);
    EXPECT_NEAR(top->point.y, 1.5F, 1e-4F);
    // From the front, they meet the body's side.
    const auto side =
        platform::Physics::Raycast(scene, {0.0F, 0.7F, 0.0F}, {0.0F, 0.0F, 1.0F}, Layers::FIRE_SPAWN_MASK);
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->node->GetLayer(), Layers::OBSTACLE);
    EXPECT_NEAR(side->point.z, 2.0F, 1e-4F);

    // The navigation mesh is kept out of the same box.
    const auto corners = obstacle.GetComponent<platform::NavMeshObstacle>()->GetWorldCorners();
    Vec3 least = corners[0];
    Vec3 most = corners[0];
    for (const Vec3& corner : corners) {
        least = {std::min(least.x, corner.x), std::min(least.y, corner.y), std::min(least.z, corner.z)};
        most = {std::max(most.x, corner.x), std::max(most.y, corner.y), std::max(most.z, corner.z)};
    }
    ExpectNear(least, {-1.0F, 0.0F, 2.0F});
    ExpectNear(most, {1.0F, 1.5F, 4.0F});
}

TEST_F(TemplatesTest, CharacterHasItsLooksInTheOrderTheManagerFindsThem) {
    auto settings = std::make_shared<Templates::CharacterSettings>();
    settings->stoppingDistance = 0.6F;
    settings->closeThresholdMultiplier = 2.5F;
    platform::Node& root = scene.Instantiate(Templates::Character(materials, settings));

    const Character* character = root.GetComponent<Character>();
    ASSERT_NE(character, nullptr);
    // Picked on the root, on the character layer.
    EXPECT_EQ(root.GetLayer(), Layers::CHARACTER);
    EXPECT_NE(root.GetComponent<platform::CapsuleCollider>(), nullptr);
    // The sphere is the first mesh renderer; the body and then the joints are the skinned ones.
    const auto* sphere = root.GetComponentInChildren<platform::MeshRenderer>(true);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(&sphere->GetNode(), character->spherePart.Get());
    const auto skinned = root.GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);
    ASSERT_EQ(skinned.size(), 2U);
    ASSERT_EQ(character->humanoidParts.size(), 2U);
    EXPECT_EQ(&skinned[0]->GetNode(), character->humanoidParts[0].Get());
    EXPECT_EQ(&skinned[1]->GetNode(), character->humanoidParts[1].Get());
    // The template settings in force when the copy is made.
    EXPECT_EQ(character->navMeshAgent.Get(), root.GetComponent<platform::NavMeshAgent>());
    EXPECT_EQ(character->navMeshAgent->stoppingDistance, 0.6F);
    EXPECT_EQ(character->closeThresholdMultiplier, 2.5F);
    ASSERT_NE(character->animator.Get(), nullptr);
    EXPECT_TRUE(character->animator->GetController() != nullptr);
    EXPECT_NE(character->trailRenderer.Get(), nullptr);
}

}  // namespace
}  // namespace roomevac
