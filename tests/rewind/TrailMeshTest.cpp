/*
 * Checks a trail tube from the outside, by casting rays at the collider it fills. The fixture puts
 * a collider with an old mesh and a TrailMesh on one node, and each test then turns a list of
 * points into vertices and indices with TrailMeshGenerator and hands them to the tube. Since the
 * rays meet front faces but pass through backs, the hit distances show both where the walls lie
 * and which way they are wound.
 */
#include "rewind/TrailMesh.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "rewind/TrailMeshGenerator.h"

namespace roomevac {
namespace {

using platform::Vec3;

constexpr float TOLERANCE = 1e-4F;

/// A trail tube node: a mesh collider, given a mesh before the TrailMesh starts, and the TrailMesh.
class TrailMeshTest : public ::testing::Test {
protected:
    platform::Scene scene;
    platform::MeshCollider* collider = nullptr;
    TrailMesh* tube = nullptr;

    void SetUp() override {
        scene.Build([this] {
            platform::Node& node = scene.CreateNode("TrailTube");
            collider = &node.AddComponent<platform::MeshCollider>();
            // This triangle gives the start-up something to remove. The ray in the first test, at
            // x 0.2 and y 0.3 along +z, would cross it because 0.2 + 0.3 is less than 1, so a miss
            // there means the old mesh has gone.
            platform::Mesh leftover;
            leftover.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
            leftover.triangles = {0, 1, 2};
            collider->SetMesh(leftover);
            tube = &node.AddComponent<TrailMesh>();
        });
    }

    /// Gives the tube the mesh of a trail through `points` with sides of 0.2 m.
    void ApplyTrail(const std::vector<Vec3>& points) {
        auto& trail = scene.CreateNode("Trail").AddComponent<platform::TrailRenderer>();
        for (const Vec3& point : points) {
            trail.AddPosition(point);
        }
        const auto [vertices, triangles] = TrailMeshGenerator::GenerateMeshData(trail, 0.2F);
        tube->ApplyMeshData(vertices, triangles);
    }

    [[nodiscard]] std::optional<float> Cast(const Vec3& origin, const Vec3& direction) const {
        const auto hit = platform::Physics::Raycast(scene, origin, direction, platform::Physics::ALL_LAYERS);
        return hit ? std::optional<float>(hit->distance) : std::nullopt;
    }
};

TEST_F(TrailMeshTest, StartsWithAnEmptyMeshOnItsCollider) {
    // The fixture never passes the collider to the tube, so the tube has to find the one on its
    // own node.
    EXPECT_EQ(tube->meshCollider.Get(), collider);
    EXPECT_TRUE(collider->GetMesh().Empty());
    EXPECT_FALSE(Cast({0.2F, 0.3F, -1}, {0, 0, 1}));
}

TEST_F(TrailMeshTest, EveryFaceOfTheTubeFacesOutwards) {
    // Along +z to (0, 0, 2), then along +x to (2, 0, 2).
    ApplyTrail({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}});
    const auto& mesh = collider->GetMesh();
    EXPECT_EQ(mesh.vertices.size(), 12U);
    // Three points give 24 * 3 - 12 = 60 indices, or 20 triangles: eight around each of the two
    // segments and two for each end cap.
    EXPECT_EQ(mesh.triangles.size(), 60U);

    struct Case {
        const char* name;
        Vec3 origin;
        Vec3 direction;
        std::optional<float> distance;
    };
    // The left wall runs from x = -0.1 at z = 0 to x = 0 at z = 2.1. At z = 1 it stands at -0.1 +
    // 0.1 / 2.1, which a ray from x = -1 reaches after about 0.948. The right wall ends at z = 1.9
    // instead, hence the other divisor.
    const Case cases[] = {
        {"top", {0, 1, 1}, {0, -1, 0}, 0.9F},
        {"bottom", {0, -1, 1}, {0, 1, 0}, 0.9F},
        // The sides lean in towards the corner section, which lies across the second segment.
        {"left", {-1, 0, 1}, {1, 0, 0}, 0.9F + 0.1F / 2.1F},
        {"right", {1, 0, 1}, {-1, 0, 0}, 0.9F + 0.1F / 1.9F},
        {"start cap", {0, 0, -1}, {0, 0, 1}, 1.0F},
        {"end cap", {3, 0, 2}, {-1, 0, 0}, 1.0F},
        {"top of the second segment", {1, 1, 2}, {0, -1, 0}, 0.9F},
        {"beside the path", {1, 1, 1}, {0, -1, 0}, std::nullopt},
        // From inside, only the backs of the faces are in the way.
        {"inside, up", {0, 0, 1}, {0, 1, 0}, std::nullopt},
        {"inside, down", {0, 0, 1}, {0, -1, 0}, std::nullopt},
        {"inside, left", {0, 0, 1}, {-1, 0, 0}, std::nullopt},
        {"inside, right", {0, 0, 1}, {1, 0, 0}, std::nullopt},
        {"inside, back through the start cap", {0, 0, 1}, {0, 0, -1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<float> distance = Cast(c.origin, c.direction);
        // Stops the test on a mismatch, so below this line one check of distance covers both
        // optionals.
        ASSERT_EQ(distance.has_value(), c.distance.has_value());
        if (distance) {
            EXPECT_NEAR(*distance, *c.distance, TOLERANCE);
        }
    }
}

TEST_F(TrailMeshTest, ClearingLeavesNothingToHit) {
    ApplyTrail({{0, 0, 0}, {0, 0, 2}});
    // The ray must hit first, or the miss after clearing would prove nothing.
    ASSERT_TRUE(Cast({0, 1, 1}, {0, -1, 0}));
    tube->ClearMesh();
    EXPECT_TRUE(collider->GetMesh().Empty());
    EXPECT_FALSE(Cast({0, 1, 1}, {0, -1, 0}));

    // A new mesh replaces the old one entirely.
    ApplyTrail({{5, 0, 0}, {6, 0, 0}});
    EXPECT_EQ(collider->GetMesh().vertices.size(), 8U);
    EXPECT_FALSE(Cast({0, 1, 1}, {0, -1, 0}));
    EXPECT_TRUE(Cast({5.5F, 1, 0}, {0, -1, 0}));
}

}  // namespace
}  // namespace roomevac
