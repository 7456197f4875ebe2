/*
 * Casts rays through scenes with several colliders and checks which one is reported. The nearest
 * hit wins whatever the shape or order of creation, subject to the layer mask and to whether the
 * collider is enabled and its node active. Many tests change the scene between casts by moving,
 * disabling, relayering or destroying, since results kept from an earlier ray must not leak into
 * the next. Most casts run from the world origin along +z, so expected distances can be read off
 * as z values.
 */
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-4F;

// The test framework builds a new fixture for each test, so every test starts with an empty scene.
// Boxes keep their default size of 1, which puts the front face 0.5 before the position given.
struct PhysicsFixture : ::testing::Test {
    Scene scene;

    BoxCollider& AddBox(const std::string& name, const Vec3& position, int layer = 0,
                        Node* parent = nullptr) {
        Node& node = scene.CreateNode(name, parent);
        node.SetPosition(position);
        node.SetLayer(layer);
        return node.AddComponent<BoxCollider>();
    }

    std::optional<RaycastHit> CastForward(std::uint32_t mask = Physics::ALL_LAYERS) {
        return Physics::Raycast(scene, Vec3::Zero(), Vec3::Forward(), mask);
    }

    /// Name of the node hit by a ray from the origin along +z, or "" for no hit.
    std::string HitForward(std::uint32_t mask = Physics::ALL_LAYERS) {
        // A miss becomes an empty name, so nodes in these tests need a name that is not empty to
        // be told apart from it.
        const auto hit = CastForward(mask);
        return hit ? hit->node->GetName() : "";
    }
};

TEST(PhysicsWithoutColliders, SceneWithoutCollidersIsNeverHit) {
    Scene scene;
    EXPECT_FALSE(Physics::Raycast(scene, Vec3::Zero(), Vec3::Forward(), Physics::ALL_LAYERS));
}

TEST_F(PhysicsFixture, LayerMaskSelectsAmongCollidersAlongTheRay) {
    // Made far to near, so the nearest is not simply the first one registered.
    AddBox("far", {0, 0, 6}, 31);
    AddBox("middle", {0, 0, 4}, 5);
    AddBox("near", {0, 0, 2}, 0);
    struct Case {
        std::uint32_t mask;
        const char* expected;  // "" for no hit
    };
    // Each layer is one bit of the mask, so a mask of several bits admits several layers and a
    // mask of 0 admits none. With bits 5 and 31 set, the box at z = 2 is passed over and the one
    // at z = 4 wins over the one at z = 6.
    const Case cases[] = {
        {Physics::ALL_LAYERS, "near"},
        {1U << 0U, "near"},
        {1U << 5U, "middle"},
        {1U << 31U, "far"},                    // the top bit is a layer like any other
        {(1U << 5U) | (1U << 31U), "middle"},  // nearest of the layers in the mask
        {1U << 3U, ""},                        // no collider on that layer
        {0U, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitForward(c.mask), c.expected) << "mask " << c.mask;
    }
}

TEST_F(PhysicsFixture, NearestOfSeveralShapesIsHitWithItsPointAndDistance) {
    Node& sphereNode = scene.CreateNode("sphere");
    sphereNode.SetPosition({0, 0, 9});
    sphereNode.AddComponent<SphereCollider>();  // front at z = 8.5
    Node& capsuleNode = scene.CreateNode("capsule");
    capsuleNode.SetPosition({0, 0, 5});
    capsuleNode.AddComponent<CapsuleCollider>();  // side at z = 4.5
    Node& meshNode = scene.CreateNode("mesh");
    meshNode.SetPosition({0, 0, 7});
    Mesh quad;
    quad.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    quad.triangles = {0, 1, 2, 0, 2, 3};  // facing -z
    meshNode.AddComponent<MeshCollider>().SetMesh(quad);
    BoxCollider& box = AddBox("box", {0, 0, 3});  // front at z = 2.5

    const auto hit = CastForward();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &box);
    EXPECT_EQ(hit->node, &box.GetNode());
    EXPECT_NEAR(hit->distance, 2.5F, TOLERANCE);
    EXPECT_NEAR(hit->point.z, 2.5F, TOLERANCE);

    // The two arrays run in step. Hidden nodes stay hidden, so entry i names what is left in front
    // once nodes 0 to i are gone, and the last entry is a miss.
    const char* nextNearest[] = {"capsule", "mesh", "sphere", ""};
    Node* nodes[] = {&box.GetNode(), &capsuleNode, &meshNode, &sphereNode};
    for (int i = 0; i < 4; ++i) {
        nodes[i]->SetActive(false);
        EXPECT_EQ(HitForward(), nextNearest[i]) << "after hiding " << nodes[i]->GetName();
    }
}

TEST_F(PhysicsFixture, ZeroOrNonFiniteRayHitsNothing) {
    AddBox("ahead", {0, 0, 20});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The box front is at 19.5, 4.5 ahead of this origin. The tiny direction used further down has
    // to be normalised rather than taken for zero, and its distance must still come out in world
    // units.
    const Vec3 origin{0, 0, 15};
    EXPECT_FALSE(Physics::Raycast(scene, origin, Vec3::Zero(), Physics::ALL_LAYERS));
    EXPECT_FALSE(Physics::Raycast(scene, origin, {nan, 0, 1}, Physics::ALL_LAYERS));
    EXPECT_FALSE(Physics::Raycast(scene, {-inf, -inf, -inf}, Vec3::Forward(), Physics::ALL_LAYERS));
    // The same ray with a real direction does hit, and the length of the direction plays no part.
    const auto hit = Physics::Raycast(scene, origin, {0, 0, 1e-7F}, Physics::ALL_LAYERS);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5F, TOLERANCE);
}

TEST_F(PhysicsFixture, RayLengthIsUnlimitedForRoomScales) {
    AddBox("distant", {0, 0, 5000});
    const auto hit = CastForward();
    ASSERT_TRUE(hit);
    // Neighbouring float values near 5000 are about 0.0005 apart, so the usual tolerance of 1e-4
    // would be finer than the numbers themselves.
    EXPECT_NEAR(hit->point.z, 4999.5F, 1e-2F);
}

TEST_F(PhysicsFixture, InactiveNodesAndDisabledCollidersAreNotHit) {
    Node& parent = scene.CreateNode("parent");
    BoxCollider& far = AddBox("far", {0, 0, 6});
    BoxCollider& near = AddBox("near", {0, 0, 2}, 0, &parent);
    ASSERT_EQ(HitForward(), "near");

    near.SetEnabled(false);
    EXPECT_EQ(HitForward(), "far");
    near.SetEnabled(true);
    EXPECT_EQ(HitForward(), "near");

    near.GetNode().SetActive(false);
    EXPECT_EQ(HitForward(), "far");
    near.GetNode().SetActive(true);
    // The box's own active flag is left alone here. Reactivating the parent is enough to bring the
    // box back.
    parent.SetActive(false);  // inactive in the hierarchy
    EXPECT_EQ(HitForward(), "far");
    parent.SetActive(true);
    EXPECT_EQ(HitForward(), "near");

    far.SetEnabled(false);
    near.SetEnabled(false);
    EXPECT_EQ(HitForward(), "");
}

TEST_F(PhysicsFixture, MovedColliderIsHitAtItsNewPlace) {
    Node& parent = scene.CreateNode("parent");
    BoxCollider& box = AddBox("box", {0, 0, 3}, 0, &parent);
    ASSERT_NEAR(CastForward()->distance, 2.5F, TOLERANCE);

    box.GetNode().SetPosition({0, 0, 8});
    EXPECT_NEAR(CastForward()->distance, 7.5F, TOLERANCE);

    // The box keeps its offset of 8 from the parent, so it now stands at z = 4 with its front at
    // 3.5.
    parent.SetPosition({0, 0, -4});  // moving an ancestor moves the collider
    EXPECT_NEAR(CastForward()->distance, 3.5F, TOLERANCE);

    parent.SetPosition({5, 0, 0});  // out of the ray's way
    EXPECT_FALSE(CastForward());
    EXPECT_TRUE(Physics::Raycast(scene, {5, 0, 0}, Vec3::Forward(), Physics::ALL_LAYERS));

    // Moved while disabled, then enabled again.
    box.SetEnabled(false);
    // The move happens while the collider is disabled and is made on its parent. Enabling must
    // pick up the place it has now, z = 8, and not the last one at which it was hit.
    parent.SetPosition(Vec3::Zero());
    box.SetEnabled(true);
    EXPECT_NEAR(CastForward()->distance, 7.5F, TOLERANCE);
}

TEST_F(PhysicsFixture, CollidersMovedWhileRaysLookAtOtherLayersAreHitWhereTheyAreNow) {
    constexpr std::uint32_t LAYER_1 = 1U << 1U;
    constexpr std::uint32_t LAYER_2 = 1U << 2U;
    BoxCollider& near = AddBox("near", {0, 0, 3}, 1);
    BoxCollider& far = AddBox("far", {0, 0, 6}, 2);
    ASSERT_EQ(HitForward(LAYER_2), "far");
    // Layer 1 moves while only layer 2 is looked at; then layer 1 is asked for.
    near.GetNode().SetPosition({0, 0, 9});
    // This ray skips layer 1, yet it must not use up the news that a layer 1 collider has moved.
    // The next cast would otherwise find the box at its old front, 2.5, instead of 8.5.
    ASSERT_EQ(HitForward(LAYER_2), "far");
    EXPECT_NEAR(CastForward(LAYER_1)->distance, 8.5F, TOLERANCE);
    EXPECT_EQ(HitForward(), "far");
    // A node that changes layer takes its place among that layer's colliders as it stands.
    far.GetNode().SetPosition({0, 0, 12});
    ASSERT_EQ(HitForward(LAYER_1), "near");
    far.GetNode().SetLayer(1);
    EXPECT_EQ(HitForward(LAYER_2), "");
    // Both boxes are now on layer 1, at z = 9 and z = 12, so the nearer one wins.
    EXPECT_EQ(HitForward(LAYER_1), "near");
    near.GetNode().SetLayer(2);
    // Only the box at z = 12 remains on layer 1. A position left over from before its move would
    // give 5.5 here instead of 11.5.
    EXPECT_NEAR(CastForward(LAYER_1)->distance, 11.5F, TOLERANCE);
}

TEST_F(PhysicsFixture, DestroyedColliderIsNotHit) {
    BoxCollider& box = AddBox("box", {0, 0, 3});
    AddBox("behind", {0, 0, 6});
    ASSERT_EQ(HitForward(), "box");
    // First only the collider component is destroyed, later a whole node. Both checks come after a
    // tick, so the test does not settle what a ray sees between the call and that tick.
    scene.Destroy(box);
    scene.Tick(0.02F);
    EXPECT_EQ(HitForward(), "behind");
    scene.Destroy(*scene.FindNode("behind"));
    scene.Tick(0.02F);
    EXPECT_EQ(HitForward(), "");
}

// Layer 35 falls on bit 3 because 35 - 32 = 3, and -1 wraps round to bit 31. The C++ % operator
// would leave -1 negative, which is not a valid shift count, so negative layers need a wrap that
// gives 0 to 31.
TEST(PhysicsLayerMask, LayerIsTakenModulo32) {
    EXPECT_TRUE(Physics::IsInLayerMask(3, 1U << 3U));
    EXPECT_FALSE(Physics::IsInLayerMask(4, 1U << 3U));
    EXPECT_TRUE(Physics::IsInLayerMask(35, 1U << 3U));
    EXPECT_TRUE(Physics::IsInLayerMask(-1, 1U << 31U));
}

}  // namespace
}  // namespace platform
