/*
 * Checks where rays along +z enter a sphere whose node is scaled, and that a changed radius counts
 * from the next ray on. Each table row builds its own scene with one sphere on a node at z = 10,
 * so the expected distance is 10 plus any scaled centre offset, less the depth of the sphere at
 * that point.
 */
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-4F;

TEST(SphereCollider, RayEntersTheSphereScaledByTheLargestScale) {
    struct Case {
        const char* name;
        Vec3 scale;
        Vec3 center;
        float radius;
        Vec3 origin;
        std::optional<float> expected;  // distance along +z
    };
    // A ray 0.3 off the middle enters sqrt(0.25 - 0.09) = 0.4 before the centre, at 9.6. A largest
    // scale of 3 makes the radius 1.5. With scale 2 the centre moves to z = 12 and the radius
    // becomes 0.5, giving 11.5.
    const Case cases[] = {
        {"through the middle", {1, 1, 1}, {}, 0.5F, {}, 9.5F},
        {"off the middle", {1, 1, 1}, {}, 0.5F, {0.3F, 0, 0}, 9.6F},
        {"largest scale component scales the radius", {1, 3, 2}, {}, 0.5F, {}, 8.5F},
        {"centre is scaled with the node", {2, 2, 2}, {0, 0, 1}, 0.25F, {}, 11.5F},
        {"misses beside", {1, 1, 1}, {}, 0.5F, {0.6F, 0, 0}, std::nullopt},
        {"origin inside", {1, 1, 1}, {}, 20.0F, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Node& node = scene.CreateNode("sphere");
        node.SetPosition({0, 0, 10});
        node.SetLocalScale(c.scale);
        auto& sphere = node.AddComponent<SphereCollider>();
        sphere.SetCenter(c.center);
        sphere.SetRadius(c.radius);
        const auto hit = Physics::Raycast(scene, c.origin, Vec3::Forward(), Physics::ALL_LAYERS);
        ASSERT_EQ(hit.has_value(), c.expected.has_value());
        if (hit) {
            EXPECT_NEAR(hit->distance, *c.expected, TOLERANCE);
            EXPECT_EQ(hit->collider, &sphere);
        }
    }
}

TEST(SphereCollider, NewRadiusTakesEffectAtTheNextRay) {
    Scene scene;
    Node& node = scene.CreateNode("sphere");
    node.SetPosition({0, 0, 10});
    auto& sphere = node.AddComponent<SphereCollider>();
    ASSERT_NEAR(Physics::Raycast(scene, {}, Vec3::Forward(), Physics::ALL_LAYERS)->distance, 9.5F, TOLERANCE);
    sphere.SetRadius(2);
    EXPECT_NEAR(Physics::Raycast(scene, {}, Vec3::Forward(), Physics::ALL_LAYERS)->distance, 8.0F, TOLERANCE);
    sphere.SetRadius(-1);  // no radius: only a ray through the very centre could touch it
    // If the negative radius were merely squared it would act as a radius of 1, and this ray would
    // hit.
    EXPECT_FALSE(Physics::Raycast(scene, {0.01F, 0, 0}, Vec3::Forward(), Physics::ALL_LAYERS));
}

}  // namespace
}  // namespace platform
