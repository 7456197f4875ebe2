/*
 * Checks where rays enter a capsule: on its straight side, on its rounded caps, and under node
 * scales that stretch the radius and the height separately. A table of single casts covers the
 * shapes, and a second test turns the node between two casts to show that the capsule turns with
 * it.
 */
#include "platform/physics/CapsuleCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-4F;
using Axis = CapsuleCollider::Axis;

TEST(CapsuleCollider, RayEntersTheCapsuleAlongItsAxis) {
    // Radius 0.5 and height 2 around (0, 0, 10): the caps' centres are 0.5 from the middle.
    struct Case {
        const char* name;
        Axis axis;
        Vec3 scale;
        Vec3 origin;
        Vec3 direction;
        std::optional<float> expected;
    };
    // At height 0.8 the ray passes 0.3 above the top cap's centre, so it enters sqrt(0.25 - 0.09)
    // = 0.4 before z = 10, at 9.6. A y scale of 2 makes the height 4 and lifts that centre to 1.5.
    // A y scale of 0.25 makes the height 0.5, less than two radii, so a full sphere remains and a
    // ray at 0.4 enters at 9.7.
    const Case cases[] = {
        {"side of an upright capsule", Axis::y, {1, 1, 1}, {}, {0, 0, 1}, 9.5F},
        {"top cap, off its centre", Axis::y, {1, 1, 1}, {0, 0.8F, 0}, {0, 0, 1}, 9.6F},
        {"above the top misses", Axis::y, {1, 1, 1}, {0, 1.01F, 0}, {0, 0, 1}, std::nullopt},
        {"down onto the top", Axis::y, {1, 1, 1}, {0, 5, 10}, {0, -1, 0}, 4.0F},
        {"along a lying capsule's axis", Axis::z, {1, 1, 1}, {}, {0, 0, 1}, 9.0F},
        {"across a lying capsule", Axis::x, {1, 1, 1}, {-5, 0, 10}, {1, 0, 0}, 4.0F},
        {"radius takes the larger cross scale", Axis::y, {1, 1, 3}, {}, {0, 0, 1}, 8.5F},
        {"height takes the axis scale", Axis::y, {1, 2, 1}, {0, 1.8F, 0}, {0, 0, 1}, 9.6F},
        {"height below two radii is a sphere", Axis::y, {1, 0.25F, 1}, {0, 0.4F, 0}, {0, 0, 1}, 9.7F},
        {"origin inside", Axis::y, {1, 1, 1}, {0, 0.9F, 10}, {0, 0, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Node& node = scene.CreateNode("capsule");
        node.SetPosition({0, 0, 10});
        node.SetLocalScale(c.scale);
        auto& capsule = node.AddComponent<CapsuleCollider>();
        capsule.SetDirection(c.axis);
        const auto hit = Physics::Raycast(scene, c.origin, c.direction, Physics::ALL_LAYERS);
        ASSERT_EQ(hit.has_value(), c.expected.has_value());
        if (hit) {
            EXPECT_NEAR(hit->distance, *c.expected, TOLERANCE);
        }
    }
}

TEST(CapsuleCollider, TurnedNodeTurnsTheCapsule) {
    Scene scene;
    Node& node = scene.CreateNode("capsule");
    node.SetPosition({0, 0, 10});
    // Height 4 reaches 2 from the middle, so the turn changes the hit from 10 - 0.5 to 10 - 2.
    node.AddComponent<CapsuleCollider>().SetHeight(4);
    ASSERT_NEAR(Physics::Raycast(scene, {}, Vec3::Forward(), Physics::ALL_LAYERS)->distance, 9.5F, TOLERANCE);
    node.SetRotation(Quat::AngleAxis(90, Vec3::Right()));  // the length now runs along z
    EXPECT_NEAR(Physics::Raycast(scene, {}, Vec3::Forward(), Physics::ALL_LAYERS)->distance, 8.0F, TOLERANCE);
}

}  // namespace
}  // namespace platform
