/*
 * Checks a box collider's world bounds and the rays that strike it against values worked out by
 * hand. The table-driven tests build a new scene for each row, place one box in it through a
 * shared helper and compare the results within a small tolerance. The last test keeps one box and
 * changes it between rays, so it would catch a shape remembered from an earlier cast.
 */
#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-4F;

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, TOLERANCE) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, TOLERANCE) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, TOLERANCE) << actual << " vs " << expected;
}

struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;

    // The defaults describe an unmoved, unturned node of scale one, so a table row spells out only
    // the parts it changes: {{0, 0, 5}} is a move and nothing else.
    Pose(const Vec3& at = {}, const Quat& turn = {}, const Vec3& size = Vec3::One())
        : position(at), rotation(turn), scale(size) {}
};

// The pose goes on the node, while centre and size go on the collider in the node's local frame.
// The expected values therefore combine both.
BoxCollider& AddBox(Scene& scene, const Pose& pose, const Vec3& center, const Vec3& size) {
    Node& node = scene.CreateNode("box");
    node.SetPositionAndRotation(pose.position, pose.rotation);
    node.SetLocalScale(pose.scale);
    auto& box = node.AddComponent<BoxCollider>();
    box.SetCenter(center);
    box.SetSize(size);
    return box;
}

TEST(BoxCollider, WorldBoundsFollowTheTurnedAndScaledNode) {
    const float diagonal = std::sqrt(2.0F);
    struct Case {
        const char* name;
        Pose pose;
        Vec3 center;
        Vec3 size;
        Vec3 expectedCenter;
        Vec3 expectedExtents;
    };
    // The centre is scaled, turned and then moved: in the second row 0.5 * 2 + 1 gives x = 2.
    // Extents are half the scaled size, refitted to the world axes after the turn. For the eighth
    // turn, half sizes of 1 along x and z each reach cos 45 + sin 45 = sqrt(2).
    const Case cases[] = {
        {"identity", {}, {}, {1, 2, 3}, {}, {0.5F, 1, 1.5F}},
        {"moved and scaled, centre scales too",
         {{1, 2, 3}, {}, {2, 1, 1}},
         {0.5F, 0, 0},
         {1, 1, 1},
         {2, 2, 3},
         {1, 0.5F, 0.5F}},
        {"quarter turn swaps x and z",
         {{}, Quat::AngleAxis(90, Vec3::Up())},
         {},
         {1, 2, 3},
         {},
         {1.5F, 1, 0.5F}},
        {"turned centre",
         {{}, Quat::AngleAxis(90, Vec3::Up())},
         {1, 0, 0},
         {1, 1, 1},
         {0, 0, -1},
         {0.5F, 0.5F, 0.5F}},
        {"eighth turn", {{}, Quat::AngleAxis(45, Vec3::Up())}, {}, {2, 1, 2}, {}, {diagonal, 0.5F, diagonal}},
        {"turned and scaled",
         {{0, 1, 0}, Quat::AngleAxis(90, Vec3::Right()), {1, 2, 4}},
         {},
         {1, 1, 1},
         {0, 1, 0},
         {0.5F, 2, 1}},
        {"upside down", {{}, Quat::AngleAxis(180, Vec3::Forward())}, {}, {1, 2, 3}, {}, {0.5F, 1, 1.5F}},
        {"negative scale mirrors, extents stay positive",
         {{}, {}, {-2, 1, 1}},
         {1, 0, 0},
         {1, 1, 1},
         {-2, 0, 0},
         {1, 0.5F, 0.5F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const Bounds bounds = AddBox(scene, c.pose, c.center, c.size).GetWorldBounds();
        ExpectNear(bounds.center, c.expectedCenter);
        ExpectNear(bounds.extents, c.expectedExtents);
        ExpectNear(bounds.GetMin(), c.expectedCenter - c.expectedExtents);
        ExpectNear(bounds.GetMax(), c.expectedCenter + c.expectedExtents);
    }
}

TEST(BoxCollider, RayEntersTheTurnedAndScaledBox) {
    struct Case {
        const char* name;
        Pose pose;
        Vec3 size;
        Vec3 origin;
        Vec3 direction;
        std::optional<float> expected;  // distance to the hit
    };
    // Distances are world lengths, not multiples of the direction given. The slanted ray has a
    // direction of length 2 and drops 0.8 per unit travelled, so from height 1.6 it lands after
    // 2.0. The eighth turn points an edge at the ray, half a diagonal, sqrt(0.5), before the
    // centre.
    const Case cases[] = {
        {"front face", {{0, 0, 5}}, {1, 1, 1}, {}, {0, 0, 1}, 4.5F},
        {"edge of an eighth turn",
         {{0, 0, 5}, Quat::AngleAxis(45, Vec3::Up())},
         {1, 1, 1},
         {},
         {0, 0, 1},
         5 - std::sqrt(0.5F)},
        {"scale stretches towards the ray", {{0, 0, 5}, {}, {1, 1, 4}}, {1, 1, 1}, {}, {0, 0, 1}, 3.0F},
        {"slanted ray onto a flat floor", {}, {20, 0, 20}, {0, 1.6F, 0}, {0, -1.6F, 1.2F}, 2.0F},
        {"floor from below", {}, {20, 0, 20}, {0, -1, 0}, {0, 1, 0}, 1.0F},
        {"passes beside", {{0, 0, 5}}, {1, 1, 1}, {0.6F, 0, 0}, {0, 0, 1}, std::nullopt},
        {"box behind the origin", {{0, 0, -5}}, {1, 1, 1}, {}, {0, 0, 1}, std::nullopt},
        {"origin inside the box", {}, {4, 4, 4}, {}, {0, 0, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        AddBox(scene, c.pose, {}, c.size);
        const auto hit = Physics::Raycast(scene, c.origin, c.direction, Physics::ALL_LAYERS);
        // Stops the test on a mismatch, so inside the branch below the expected distance is known
        // to hold a value.
        ASSERT_EQ(hit.has_value(), c.expected.has_value());
        if (hit) {
            EXPECT_NEAR(hit->distance, *c.expected, TOLERANCE);
            ExpectNear(hit->point, c.origin + c.direction.Normalized() * *c.expected);
        }
    }
}

TEST(BoxCollider, NewSizeAndCentreTakeEffectAtTheNextRay) {
    Scene scene;
    BoxCollider& box = AddBox(scene, {{0, 0, 5}}, {}, {1, 1, 1});
    ASSERT_NEAR(Physics::Raycast(scene, {}, Vec3::Forward(), Physics::ALL_LAYERS)->distance, 4.5F, TOLERANCE);
    box.SetSize({1, 1, 3});
    EXPECT_NEAR(Physics::Raycast(scene, {}, Vec3::Forward(), Physics::ALL_LAYERS)->distance, 3.5F, TOLERANCE);
    // The size of 3 is still in force, so the front lies at 5 + 2 - 1.5 = 5.5.
    box.SetCenter({0, 0, 2});
    EXPECT_NEAR(Physics::Raycast(scene, {}, Vec3::Forward(), Physics::ALL_LAYERS)->distance, 5.5F, TOLERANCE);
    // The box now spans x from 2.5 to 3.5, clear of a ray along x = 0.
    box.SetCenter({3, 0, 0});
    EXPECT_FALSE(Physics::Raycast(scene, {}, Vec3::Forward(), Physics::ALL_LAYERS));
}

}  // namespace
}  // namespace platform
