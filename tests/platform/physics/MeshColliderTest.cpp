/*
 * Checks that a triangle mesh is hit on its front faces only, that its shape can be swapped,
 * emptied or moved between rays, and that unusable triangles are dropped with a warning. The tests
 * share a small square mesh and two helpers that reduce a cast to an optional distance and compare
 * it, so a miss is handled as an expected result like any other.
 */
#include "platform/physics/MeshCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "platform/physics/Physics.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-4F;

/// Square of side 2 around `middle` in the z = middle.z plane, its front facing -z.
Mesh Quad(const Vec3& middle = Vec3::Zero()) {
    // The diagonal from corner 0 to corner 2 splits the square: the first triangle is the upper
    // left half, the second the lower right. The order of the corners decides which side is the
    // front, so reordering the indices would flip it.
    Mesh mesh;
    mesh.vertices = {middle + Vec3(-1, -1, 0), middle + Vec3(-1, 1, 0), middle + Vec3(1, 1, 0),
                     middle + Vec3(1, -1, 0)};
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    return mesh;
}

std::optional<float> CastDistance(const Scene& scene, const Vec3& origin, const Vec3& direction) {
    const auto hit = Physics::Raycast(scene, origin, direction, Physics::ALL_LAYERS);
    return hit ? std::optional<float>(hit->distance) : std::nullopt;
}

// An ASSERT leaves only this helper, not the calling test, so a mismatch is reported and the
// caller's later checks still run. It also keeps the dereferences below from being reached with
// just one value present.
void ExpectDistance(const std::optional<float>& actual, const std::optional<float>& expected) {
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (actual) {
        EXPECT_NEAR(*actual, *expected, TOLERANCE);
    }
}

TEST(MeshCollider, FacesAreHitFromTheFrontOnly) {
    struct Case {
        const char* name;
        Quat rotation;
        Vec3 scale;
        Vec3 origin;
        Vec3 direction;
        std::optional<float> expected;
    };
    const Quat halfTurn = Quat::AngleAxis(180, Vec3::Up());
    // The slanted ray climbs 3 in z to the plane while moving 0.3 in x, which gives sqrt(9 + 0.09)
    // and lands at x = 0.7, inside the square. With an x scale of 3 the square reaches x = 3, so
    // 2.5 hits and 3.5 misses.
    const Case cases[] = {
        {"front", {}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 5.0F},
        {"back", {}, {1, 1, 1}, {0, 0, 10}, {0, 0, -1}, std::nullopt},
        {"turned node: front now faces +z", halfTurn, {1, 1, 1}, {0, 0, 10}, {0, 0, -1}, 5.0F},
        {"turned node: back now faces -z", halfTurn, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, std::nullopt},
        {"slanted onto the front", {}, {1, 1, 1}, {0.4F, 0, 2}, {0.1F, 0, 1.0F}, std::sqrt(9.09F)},
        {"scaled node: wider", {}, {3, 1, 1}, {2.5F, 0, 0}, {0, 0, 1}, 5.0F},
        {"scaled node: back still hidden", {}, {3, 2, 1}, {2.5F, 1.5F, 10}, {0, 0, -1}, std::nullopt},
        {"beside the scaled quad", {}, {3, 1, 1}, {3.5F, 0, 0}, {0, 0, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Node& node = scene.CreateNode("mesh");
        node.SetPositionAndRotation({0, 0, 5}, c.rotation);
        node.SetLocalScale(c.scale);
        node.AddComponent<MeshCollider>().SetMesh(Quad());
        ExpectDistance(CastDistance(scene, c.origin, c.direction), c.expected);
    }
}

TEST(MeshCollider, MeshCanBeReplacedAndEmptiedAtRunTime) {
    Scene scene;
    Node& node = scene.CreateNode("trail");
    auto& collider = node.AddComponent<MeshCollider>();
    EXPECT_FALSE(CastDistance(scene, {}, Vec3::Forward())) << "a new collider has no mesh";

    collider.SetMesh(Quad({0, 0, 4}));
    scene.Tick(0.02F);
    ExpectDistance(CastDistance(scene, {}, Vec3::Forward()), 4.0F);

    collider.SetMesh(Quad({0, 0, 7}));  // replaced: only the new shape is hit
    // No tick lies between the new mesh and this ray, so a replacement has to be seen straight
    // away.
    ExpectDistance(CastDistance(scene, {}, Vec3::Forward()), 7.0F);
    EXPECT_EQ(collider.GetMesh().vertices[0].z, 7.0F);

    collider.SetMesh(Mesh{});
    EXPECT_FALSE(CastDistance(scene, {}, Vec3::Forward()));
    EXPECT_TRUE(collider.GetMesh().Empty());

    // Given a mesh while disabled, it is hit once enabled again.
    collider.SetEnabled(false);
    // The mesh is swapped while the collider is out of use, so enabling it must bring in the new
    // shape rather than the empty one set before.
    collider.SetMesh(Quad({0, 0, 2}));
    EXPECT_FALSE(CastDistance(scene, {}, Vec3::Forward()));
    collider.SetEnabled(true);
    ExpectDistance(CastDistance(scene, {}, Vec3::Forward()), 2.0F);

    // Moving and scaling the node keeps the mesh in its local frame.
    node.SetPosition({0, 0, 3});
    ExpectDistance(CastDistance(scene, {}, Vec3::Forward()), 5.0F);
    // Scale applies to the local offset only: 3 + 2 * 2 = 7.
    node.SetLocalScale({1, 1, 2});
    ExpectDistance(CastDistance(scene, {}, Vec3::Forward()), 7.0F);
}

TEST(MeshCollider, TrianglesWithBadIndicesAreLeftOutWithAWarning) {
    auto log = std::make_shared<CaptureLogSink>();
    // Installed before the mesh is set, so the warning reaches the sink. The test keeps its own
    // pointer to the sink to read it afterwards.
    const ScopedLogSink scoped(log);
    Scene scene;
    Mesh mesh = Quad({0, 0, 5});
    // With four vertices the valid indices are 0 to 3. The warning below counts two triangles, so
    // the lone trailing index is ignored without being counted.
    mesh.triangles = {0, 1, 2, 0, 2, 9, 0, -1, 3, 3};  // good, index past the end, negative, incomplete
    auto& collider = scene.CreateNode("mesh").AddComponent<MeshCollider>();
    collider.SetMesh(mesh);
    EXPECT_TRUE(log->Contains(
        Log::Level::warning,
        "MeshCollider: left out 2 triangles with an index outside the vertices or a non-finite corner"));
    ExpectDistance(CastDistance(scene, {-0.5F, 0.5F, 0}, Vec3::Forward()), 5.0F);  // in the good triangle
    EXPECT_FALSE(CastDistance(scene, {0.5F, -0.5F, 0}, Vec3::Forward()));          // in the dropped one

    mesh.triangles = {0, 2, 9};  // nothing usable is left: hits nothing
    collider.SetMesh(mesh);
    EXPECT_FALSE(CastDistance(scene, {-0.5F, 0.5F, 0}, Vec3::Forward()));
    // Dropping triangles affects only what rays can hit; the mesh handed back still holds the bad
    // index.
    EXPECT_EQ(collider.GetMesh().triangles.size(), 3U) << "the mesh is kept as given";
}

}  // namespace
}  // namespace platform
