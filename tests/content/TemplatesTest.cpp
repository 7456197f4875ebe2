/*
 * Instantiates the obstacle, character and trail templates in a bare scene and checks the
 * structure that other code depends on. Much of this is about order and place in the node tree,
 * since parts are looked up as the first or second component of a kind. Raycasts with different
 * layer masks show which part is picked, and world-space vertices show that ghosts coincide with
 * the character they copy. Character settings are filled in before instantiating, because a copy
 * takes its values when it is made.
 */
#include "content/Templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "characters/Character.h"
#include "content/GaitSpeed.h"
#include "content/Layers.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "rewind/GhostTrace.h"
#include "rewind/MeshClone.h"
#include "rewind/Rewindable.h"
#include "rewind/TrailMesh.h"

namespace roomevac {
namespace {

using platform::Vec3;

// Compares each axis on its own, so a failure shows which coordinate is off and the other axes are
// still reported.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4F) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// The world positions of the vertices `filter` draws.
std::vector<Vec3> WorldVertices(const platform::MeshFilter& filter) {
    std::vector<Vec3> world;
    // Mesh vertices are local to the node; TransformPoint brings in its position, rotation and
    // scale.
    for (const Vec3& v : filter.GetSharedMesh()->vertices) {
        world.push_back(filter.GetNode().TransformPoint(v));
    }
    return world;
}

/// The world positions of the vertices `skinned` shows in its present pose.
std::vector<Vec3> WorldVertices(const platform::SkinnedMeshRenderer& skinned) {
    // A skinned mesh has no fixed vertices, so its present pose is baked into a temporary mesh
    // first. After that the vertices take the same way into the world as those of a mesh filter,
    // which makes the two results comparable.
    platform::Mesh baked;
    skinned.BakeMesh(baked, false);
    std::vector<Vec3> world;
    for (const Vec3& v : baked.vertices) {
        world.push_back(skinned.GetNode().TransformPoint(v));
    }
    return world;
}

// Vertices are paired by index, so both meshes must list them in the same order. The size check
// comes first to keep the loop within both lists, and two empty lists count as a failure. A failed
// ASSERT leaves only this helper; the calling test goes on.
void ExpectSameVertices(const std::vector<Vec3>& actual, const std::vector<Vec3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_FALSE(actual.empty());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        ExpectNear(actual[i], expected[i], 1e-4F);
    }
}

class TemplatesTest : public ::testing::Test {
protected:
    platform::Scene scene;
    Materials materials = Materials::Create();

    // The system is added in the constructor, so it is in place before a test instantiates a
    // template with an agent or a navigation obstacle.
    TemplatesTest() { scene.AddSystem<platform::NavigationWorld>(); }
};

TEST_F(TemplatesTest, ObstacleBoxRunsFromItsFrontRightCornerAndIsPickedOnAChild) {
    // Placed at its front right corner (1, 0, 2), 2 m wide, 1.5 m high and 2 m deep.
    platform::Node& obstacle =
        scene.Instantiate(Templates::Obstacle(materials), {1.0F, 0.0F, 2.0F}, platform::Quat::Identity());
    // The scale is the obstacle's size in metres. From the corner at (1, 0, 2) the box runs
    // towards -x, up and towards +z: x from 1 to -1, y from 0 to 1.5, z from 2 to 4.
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

    // The rays cast downwards start at (0, 5, 3), above the middle of the footprint, well away
    // from its edges.
    const Vec3 down{0.0F, -1.0F, 0.0F};
    // Picking finds the body, a direct child of the obstacle.
    const auto picked = platform::Physics::Raycast(scene, {0.0F, 5.0F, 3.0F}, down, Layers::OBSTACLE_MASK);
    ASSERT_TRUE(picked.has_value());
    // The ray reports the node that carries the collider, so the obstacle itself is one step up
    // from what was hit.
    EXPECT_EQ(picked->node->GetParent(), &obstacle);
    // From above, the fire layers meet the top first, at the obstacle's full height.
    const auto top = platform::Physics::Raycast(scene, {0.0F, 5.0F, 3.0F}, down, Layers::FIRE_SPAWN_MASK);
    ASSERT_TRUE(top.has_value());
    // The top has a layer of its own, so a hit on it can be told from a hit on a side by the layer
    // alone.
    EXPECT_EQ(top->node->GetLayer(), Layers::OBSTACLE_TOP);
    EXPECT_NEAR(top->point.y, 1.5F, 1e-4F);
    // From the front, they meet the body's side.
    const auto side =
        platform::Physics::Raycast(scene, {0.0F, 0.7F, 0.0F}, {0.0F, 0.0F, 1.0F}, Layers::FIRE_SPAWN_MASK);
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->node->GetLayer(), Layers::OBSTACLE);
    // The ray runs along +z at height 0.7, below the top at 1.5, and meets the front face at z =
    // 2.
    EXPECT_NEAR(side->point.z, 2.0F, 1e-4F);

    // The navigation mesh is kept out of the same box.
    const auto corners = obstacle.GetComponent<platform::NavMeshObstacle>()->GetWorldCorners();
    // Both extremes start from a real corner. Starting from zero would pull the origin into the
    // box: the least z would come out as 0 instead of 2.
    Vec3 least = corners[0];
    Vec3 most = corners[0];
    for (const Vec3& corner : corners) {
        least = {std::min(least.x, corner.x), std::min(least.y, corner.y), std::min(least.z, corner.z)};
        most = {std::max(most.x, corner.x), std::max(most.y, corner.y), std::max(most.z, corner.z)};
    }
    // The default tolerance is tighter here than for the body's collider: the navigation obstacle
    // must reach the full height of 1.5, without the small gap below the top.
    ExpectNear(least, {-1.0F, 0.0F, 2.0F});
    ExpectNear(most, {1.0F, 1.5F, 4.0F});
}

TEST_F(TemplatesTest, CharacterHasItsLooksInTheOrderTheManagerFindsThem) {
    auto settings = std::make_shared<Templates::CharacterSettings>();
    // Values chosen for this test, so finding them on the copy shows that they came through the
    // settings object.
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
    // GetComponentInChildren returns the first match in the tree, so a mesh renderer placed ahead
    // of the sphere would be taken for it. Keep this order when adding parts to the template.
    EXPECT_EQ(&sphere->GetNode(), character->spherePart.Get());
    const auto skinned = root.GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);
    ASSERT_EQ(skinned.size(), 2U);
    ASSERT_EQ(character->humanoidParts.size(), 2U);
    // The order of the skinned renderers in the tree and the order of humanoidParts must agree,
    // index by index.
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

TEST_F(TemplatesTest, TrailTubeIsAnUndrawnPickTargetOnTheRewindTrailLayer) {
    platform::Node& tube = scene.Instantiate(Templates::TrailTube());
    auto* mesh = tube.GetComponent<TrailMesh>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(tube.GetLayer(), Layers::REWIND_TRAIL);
    // Without a mesh renderer nothing is drawn, yet the raycast below still has to hit the tube.
    EXPECT_EQ(tube.GetComponentInChildren<platform::MeshRenderer>(true), nullptr);

    // A floor-level square facing up, handed over as a recorder would.
    mesh->ApplyMeshData({{-1.0F, 0.1F, -1.0F}, {-1.0F, 0.1F, 1.0F}, {1.0F, 0.1F, 1.0F}, {1.0F, 0.1F, -1.0F}},
                        {0, 1, 2, 0, 2, 3});
    // The ray comes down at x = z = 0.5, on the diagonal shared by the square's two triangles;
    // whichever is hit, the point lies at height 0.1.
    const Vec3 down{0.0F, -1.0F, 0.0F};
    const auto hit = platform::Physics::Raycast(scene, {0.5F, 2.0F, 0.5F}, down, Layers::REWIND_TRAIL_MASK);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->node, &tube);
    EXPECT_NEAR(hit->point.y, 0.1F, 1e-5F);
    // The same ray with the character mask finds nothing, so a trail cannot get in the way of
    // picking characters.
    EXPECT_FALSE(platform::Physics::Raycast(scene, {0.5F, 2.0F, 0.5F}, down, Layers::CHARACTER_MASK));
}

TEST_F(TemplatesTest, CharacterCarriesItsRecorderAndBothGhostTraces) {
    // Created under the agreed name before the character is instantiated, so that the traces can
    // be linked to it; the loop below checks that both are.
    platform::Node& ghostParent = scene.CreateNode(GhostTrace::GHOST_PARENT_NAME);
    auto settings = std::make_shared<Templates::CharacterSettings>();
    settings->saveInterval = 0.4F;
    platform::Node& root = scene.Instantiate(Templates::Character(materials, settings));
    const Character& character = *root.GetComponent<Character>();

    const auto* recorder = root.GetComponent<Rewindable>();
    ASSERT_NE(recorder, nullptr);
    // The character and its recorder have to be wired to each other's parts: the character points
    // to this recorder, and both use the same animator.
    EXPECT_EQ(character.rewindable.Get(), recorder);
    EXPECT_EQ(recorder->animator.Get(), character.animator.Get());
    EXPECT_EQ(recorder->saveInterval, 0.4F);
    ASSERT_NE(recorder->rewindTrail.Get(), nullptr);
    EXPECT_EQ(recorder->rewindTrail->GetNode().GetName(), "RewindTrail");
    // The trace trail is another renderer.
    EXPECT_NE(recorder->rewindTrail.Get(), character.trailRenderer.Get());

    // The two traces, each with its own kind of ghost, stamped by the recorder.
    const auto traces = root.GetComponentsInChildren<GhostTrace>(true);
    // Tree order decides which trace is which: the humanoid one comes first, then the sphere one.
    ASSERT_EQ(traces.size(), 2U);
    EXPECT_EQ(character.ghostTraceHumanoid.Get(), traces[0]);
    EXPECT_EQ(character.ghostTraceSphere.Get(), traces[1]);
    // Pairs each trace with the kind of ghost its prefab must produce; swapping the two prefabs
    // would fail here even though both traces are otherwise set up alike.
    const std::pair<GhostTrace*, MeshClone::MeshCloneType> kinds[] = {
        {traces[0], MeshClone::MeshCloneType::humanoid}, {traces[1], MeshClone::MeshCloneType::sphere}};
    for (const auto& [trace, kind] : kinds) {
        EXPECT_EQ(trace->rewindable.Get(), recorder);
        EXPECT_EQ(trace->ghostParent.Get(), &ghostParent);
        EXPECT_EQ(trace->bodyMaterialTransparent, materials.bodyTransparent);
        // The prefab is instantiated so that the components of an actual ghost can be examined.
        platform::Node& ghost = scene.Instantiate(trace->ghostPrefab);
        ASSERT_NE(ghost.GetComponent<MeshClone>(), nullptr);
        EXPECT_EQ(ghost.GetComponent<MeshClone>()->cloneType, kind);
    }

    // Snapshot markers are only drawn, spheres of the marker size from one node: nothing to pick.
    platform::Node& markers = scene.Instantiate(recorder->positionIndicatorPrefab);
    const auto* copies = markers.GetComponent<platform::InstancedMeshRenderer>();
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->GetSharedMaterial(), materials.rewindTrail);
    // The marker size is held in instanceScale while the node's own scale stays at one, as checked
    // below.
    EXPECT_EQ(copies->instanceScale, Templates::SNAPSHOT_MARKER_DIAMETER);
    EXPECT_NE(copies->GetDrawnMesh(), nullptr);
    EXPECT_EQ(markers.GetLocalScale(), Vec3::One());
    EXPECT_EQ(markers.GetComponentInChildren<platform::Collider>(true), nullptr);
    platform::Node& tube = scene.Instantiate(recorder->trailMeshPrefab);
    // The recorder's trail prefab must yield a node with a TrailMesh.
    EXPECT_NE(tube.GetComponent<TrailMesh>(), nullptr);
}

TEST_F(TemplatesTest, CharacterLeavesOutOnlyThePartsAskedFor) {
    // One way of leaving out parts, with the components expected to remain. The number of traces
    // is a count, because leaving out the recorder must remove both.
    struct Case {
        const char* name;
        Templates::CharacterParts parts;
        bool gait;
        bool recorder;
        std::size_t traces;
    };
    // Parts not named in an initialiser keep their defaults, and the first row shows that the
    // defaults give the whole character.
    const Case cases[] = {
        {"everything", {}, true, true, 2},
        {"no speeds", {.gaitSpeed = false}, false, true, 2},
        {"no ghosts", {.ghostTraces = false}, true, true, 0},
        // Ghost traces stamp the recorder's snapshots: they go with it.
        {"no recorder", {.recorder = false}, true, false, 0},
    };
    auto settings = std::make_shared<Templates::CharacterSettings>();
    // The characters of all cases gather in one scene, but the lookups start at each case's own
    // root and so do not see the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Node& root = scene.Instantiate(Templates::Character(materials, settings, c.parts));
        const Character& character = *root.GetComponent<Character>();
        EXPECT_EQ(root.GetComponent<GaitSpeed>() != nullptr, c.gait);
        EXPECT_EQ(root.GetComponent<Rewindable>() != nullptr, c.recorder);
        // Holds in both directions: with a recorder the handle points to it, and without one both
        // sides must be null.
        EXPECT_EQ(character.rewindable.Get(), root.GetComponent<Rewindable>());
        // The trace trail stays in every case; the recorder brings the rewind trail as a second
        // renderer, which gives 2 with it and 1 without.
        EXPECT_EQ(root.GetComponentsInChildren<platform::TrailRenderer>(true).size(), c.recorder ? 2U : 1U);
        EXPECT_EQ(root.GetComponentsInChildren<GhostTrace>(true).size(), c.traces);
        // The rest is the whole character.
        EXPECT_NE(root.GetComponent<platform::NavMeshAgent>(), nullptr);
        EXPECT_NE(character.animator.Get(), nullptr);
        EXPECT_NE(character.spherePart.Get(), nullptr);
        EXPECT_NE(character.trailRenderer.Get(), nullptr);
        EXPECT_EQ(root.GetComponentsInChildren<platform::SkinnedMeshRenderer>(true).size(), 2U);
    }
}

/// A ghost given the character's pose covers exactly what the character's look shows.
TEST_F(TemplatesTest, GhostsCoverTheCharacterWhereItStands) {
    auto settings = std::make_shared<Templates::CharacterSettings>();
    // Position, turn and scale all differ from the defaults, so a ghost that missed any one of
    // them would not line up with the character.
    platform::Node& root = scene.Instantiate(Templates::Character(materials, settings), {1.0F, 0.0F, 2.0F},
                                             platform::Quat::Euler(0.0F, 90.0F, 0.0F));
    // A character set to a height other than the template's.
    root.SetLocalScale(Vec3::One() * 1.1F);
    const Character& character = *root.GetComponent<Character>();

    // Puts a ghost at the character's position and rotation and then copies the meshes. The scale
    // is deliberately not set here: at 1.1 times the size the vertices match only if CopyMeshes
    // accounts for it. The result is a reference to a node in the scene, not a copy.
    const auto place = [&](const platform::Template& ghostTemplate) -> platform::Node& {
        platform::Node& ghost = scene.Instantiate(ghostTemplate);
        ghost.SetLocalPosition(root.GetLocalPosition());
        ghost.SetLocalRotation(root.GetLocalRotation());
        ghost.GetComponent<MeshClone>()->CopyMeshes(root);
        return ghost;
    };

    {
        SCOPED_TRACE("humanoid");
        const platform::Node& ghost = place(character.ghostTraceHumanoid->ghostPrefab);
        const auto filters = ghost.GetComponentsInChildren<platform::MeshFilter>();
        const auto skinned = root.GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);
        // The ghost needs one mesh filter for each skinned part, in the same order, since the
        // parts are compared pairwise below.
        ASSERT_EQ(filters.size(), 2U);
        // A ghost shows fixed meshes, so its plain vertices are held against the character's baked
        // ones.
        ExpectSameVertices(WorldVertices(*filters[0]), WorldVertices(*skinned[0]));
        ExpectSameVertices(WorldVertices(*filters[1]), WorldVertices(*skinned[1]));
    }
    {
        SCOPED_TRACE("sphere");
        const platform::Node& ghost = place(character.ghostTraceSphere->ghostPrefab);
        const auto filters = ghost.GetComponentsInChildren<platform::MeshFilter>();
        ASSERT_EQ(filters.size(), 1U);
        // The sphere is not skinned, so both sides go through the mesh filter overload and no pose
        // is baked.
        const auto* sphere = character.spherePart->GetComponent<platform::MeshFilter>();
        ExpectSameVertices(WorldVertices(*filters[0]), WorldVertices(*sphere));
    }
}

}  // namespace
}  // namespace roomevac
