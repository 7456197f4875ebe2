/*
 * Checks that a MeshClone turns a live character into a still ghost with the right shape, size and
 * colours. CloneScene builds a character and a ghost parent in the same pose, and Ghost puts a
 * clone below that parent. The tests call CopyMeshes first, since the renderers and the surface
 * colour they check, and that ApplyOpacity then changes, come from it. Shape is judged in world
 * space against a fresh bake of the live skinned mesh.
 */
#include "rewind/MeshClone.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/math/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "rewind/GhostScene.h"

namespace roomevac {
namespace {

using platform::Material;
using platform::Node;
using platform::Quat;
using platform::Vec3;
using testing::CharacterBody;

constexpr float FRAME = 1.0F / 72.0F;
constexpr float TOLERANCE = 1e-4F;

/// A character below a turned, offset parent, scaled taller, walking; its ghosts go below a parent with
/// the same pose, as a ghost trace places them.
struct CloneScene : ::testing::Test {
    // Declared first because the nodes and the character below are made from it, and members are
    // initialised in the order of their declaration.
    platform::Scene scene;
    Node& characters = scene.CreateNode("Characters");
    Node& ghostParent = scene.CreateNode("GhostParent");
    CharacterBody character{scene, &characters};

    CloneScene() {
        // Both parents take one pose, so a ghost with the character's local position and rotation
        // also stands where it stands in the world. With different parents the vertex comparison
        // would fail even for a correct copy.
        for (Node* parent : {&characters, &ghostParent}) {
            parent->SetLocalPosition({0.5F, 0.0F, -1.0F});
            parent->SetLocalRotation(Quat::Euler(0.0F, 20.0F, 0.0F));
        }
        character.root->SetLocalPosition({1.0F, 0.0F, 2.0F});
        character.root->SetLocalRotation(Quat::Euler(0.0F, 30.0F, 0.0F));
        character.root->SetLocalScale(Vec3::One() * 1.2F);
        scene.Tick(FRAME);
        character.figure.animator->Play("Walk", 0, 0.3F);
    }

    // Takes over position and rotation but leaves out the character's scale of 1.2, so the size
    // has to come from CopyMeshes. The template must have a MeshClone on its root node, as the
    // result is dereferenced directly.
    MeshClone& Ghost(const platform::Template& asset) {
        Node& node = scene.Instantiate(asset, &ghostParent);
        node.SetLocalPosition(character.root->GetLocalPosition());
        node.SetLocalRotation(character.root->GetLocalRotation());
        return *node.GetComponent<MeshClone>();
    }

    /// Every vertex of the ghost part in world space matches the live skinned mesh in world space.
    static void ExpectSameWorldShape(const Node& ghostPart, const platform::SkinnedMeshRenderer& skinned) {
        // The ASSERT macros return from this helper alone: a mismatch ends the vertex loop, while
        // the calling test carries on with its next check.
        platform::Mesh live;
        skinned.BakeMesh(live);
        const platform::Mesh& copy = *ghostPart.GetComponent<platform::MeshFilter>()->GetSharedMesh();
        ASSERT_EQ(copy.vertices.size(), live.vertices.size());
        ASSERT_EQ(copy.triangles, live.triangles);
        for (std::size_t v = 0; v < live.vertices.size(); ++v) {
            // Both sides go through their own node's transform, so it does not matter whether a
            // scale sits in the vertices or in the node.
            const Vec3 expected = skinned.GetNode().TransformPoint(live.vertices[v]);
            const Vec3 actual = ghostPart.TransformPoint(copy.vertices[v]);
            ASSERT_NEAR(actual.x, expected.x, TOLERANCE) << "vertex " << v;
            ASSERT_NEAR(actual.y, expected.y, TOLERANCE) << "vertex " << v;
            ASSERT_NEAR(actual.z, expected.z, TOLERANCE) << "vertex " << v;
        }
    }
};

TEST_F(CloneScene, HumanoidGhostIsAStaticCopyOfTheFigureInItsPoseAndSize) {
    MeshClone& clone = Ghost(testing::HumanoidGhostTemplate());
    clone.CopyMeshes(*character.root);

    Node& ghost = clone.GetNode();
    ExpectSameWorldShape(ghost.GetChild(0), *character.figure.body);
    ExpectSameWorldShape(ghost.GetChild(1), *character.figure.joints);
    // The character is scaled by 1.2 but the ghost's root stays at one, so a humanoid's size has
    // to be carried by the copied parts below the root.
    EXPECT_EQ(ghost.GetLocalScale(), Vec3::One());
    ASSERT_EQ(clone.cloneMeshRenderers.size(), 2U);

    // The figure walks on; the ghost keeps the pose it was copied in.
    const std::weak_ptr<platform::Mesh> firstBody =
        ghost.GetChild(0).GetComponent<platform::MeshFilter>()->GetSharedMesh();
    // The vertices are copied by value for the later comparison, while the mesh itself is held
    // weakly: a shared pointer here would keep it alive, and the expired() check below could not
    // pass.
    const std::vector<Vec3> copied = firstBody.lock()->vertices;
    for (int frame = 0; frame < 20; ++frame) {
        scene.Tick(FRAME);
    }
    EXPECT_EQ(firstBody.lock()->vertices, copied);

    // A new copy takes the new pose and releases the old mesh.
    clone.CopyMeshes(*character.root);
    EXPECT_TRUE(firstBody.expired());
    ExpectSameWorldShape(ghost.GetChild(0), *character.figure.body);
}

TEST_F(CloneScene, HumanoidGhostTakesCopiesOfTheFiguresOwnMaterials) {
    MeshClone& clone = Ghost(testing::HumanoidGhostTemplate());
    clone.CopyMeshes(*character.root);

    // Index 0 is the body and index 1 the joints, as with the ghost's children. at() throws if
    // fewer renderers were collected, which fails the test instead of reading past the end.
    platform::MeshRenderer& body = *clone.cloneMeshRenderers.at(0).Get();
    platform::MeshRenderer& joints = *clone.cloneMeshRenderers.at(1).Get();
    EXPECT_EQ(clone.surfaceColor, CharacterBody::COLOR);
    EXPECT_EQ(body.GetDrawnMaterial()->color, CharacterBody::COLOR);
    EXPECT_EQ(joints.GetDrawnMaterial()->color, CharacterBody::JOINT_COLOR);

    // Copies: changing the ghost's colours leaves the figure's and the shared materials as they were.
    body.GetMaterial().color = {0, 1, 0, 1};
    joints.GetMaterial().color = {0, 0, 1, 1};
    EXPECT_EQ(character.figure.body->GetDrawnMaterial()->color, CharacterBody::COLOR);
    EXPECT_EQ(character.figure.joints->GetDrawnMaterial()->color, CharacterBody::JOINT_COLOR);
    EXPECT_EQ(character.joints->color, CharacterBody::JOINT_COLOR);
}

TEST_F(CloneScene, SphereGhostTakesTheScaleAndColourOfTheHiddenSphere) {
    MeshClone& clone = Ghost(testing::SphereGhostTemplate());
    clone.CopyMeshes(*character.root);

    // Unlike the humanoid ghost, the sphere ghost carries the 1.2 on its own root node.
    EXPECT_EQ(clone.GetNode().GetLocalScale(), Vec3::One() * 1.2F);
    EXPECT_EQ(clone.surfaceColor, CharacterBody::COLOR);
    ASSERT_EQ(clone.cloneMeshRenderers.size(), 1U);
    platform::MeshRenderer& renderer = *clone.cloneMeshRenderers[0].Get();
    EXPECT_EQ(renderer.GetDrawnMaterial()->color, CharacterBody::COLOR);
    renderer.GetMaterial().color = {0, 1, 0, 1};
    EXPECT_EQ(character.sphere->GetComponent<platform::MeshRenderer>()->GetDrawnMaterial()->color,
              CharacterBody::COLOR);
}

struct OpacityCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* what;
    MeshClone::MeshCloneType type;
    float opacity;
    float threshold;
    bool opaque;  ///< Drawn with the default material.
};

class ApplyOpacity : public CloneScene, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(ApplyOpacity, ChoosesTheMaterialByThresholdAndTakesTheOpacityAsAlpha) {
    const OpacityCase& c = GetParam();
    const auto opaqueMaterial =
        testing::MakeMaterial("GhostOpaque", {0.5F, 0.5F, 0.5F, 1.0F}, Material::Kind::opaque);
    const auto transparentMaterial =
        testing::MakeMaterial("GhostTransparent", {0.5F, 0.5F, 0.5F, 0.5F}, Material::Kind::transparent);
    const bool humanoid = c.type == MeshClone::MeshCloneType::humanoid;
    MeshClone& clone = Ghost(humanoid ? testing::HumanoidGhostTemplate() : testing::SphereGhostTemplate());
    clone.CopyMeshes(*character.root);

    clone.ApplyOpacity(c.opacity, c.threshold, opaqueMaterial, transparentMaterial);

    const Material& drawn = *clone.cloneMeshRenderers[0].Get()->GetDrawnMaterial();
    const Material& chosen = c.opaque ? *opaqueMaterial : *transparentMaterial;
    // Name and kind are compared instead of the pointer, because the ghost's material has its own
    // colour and so cannot be the shared object.
    EXPECT_EQ(drawn.name, chosen.name);
    EXPECT_EQ(drawn.kind, chosen.kind);
    // Alpha follows the opacity even with the opaque material: opacity 0.3 against threshold 0.25
    // picks the default material and still gives alpha 0.3.
    EXPECT_EQ(drawn.color, CharacterBody::COLOR.WithAlpha(c.opacity));
    EXPECT_EQ(clone.surfaceColor, CharacterBody::COLOR.WithAlpha(c.opacity));
    if (humanoid) {
        EXPECT_EQ(clone.cloneMeshRenderers[1].Get()->GetDrawnMaterial()->color,
                  CharacterBody::JOINT_COLOR.WithAlpha(c.opacity));
    }
    // The shared materials never take a ghost's colour.
    EXPECT_EQ(opaqueMaterial->color, platform::Rgba(0.5F, 0.5F, 0.5F, 1.0F));
    EXPECT_EQ(transparentMaterial->color, platform::Rgba(0.5F, 0.5F, 0.5F, 0.5F));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyOpacity,
    ::testing::Values(
        // Below the threshold: transparent.
        OpacityCase{"humanoidHalf", MeshClone::MeshCloneType::humanoid, 0.5F, 1.0F, false},
        OpacityCase{"humanoidInvisible", MeshClone::MeshCloneType::humanoid, 0.0F, 1.0F, false},
        OpacityCase{"sphereJustBelow", MeshClone::MeshCloneType::sphere, 0.99F, 1.0F, false},
        // At or above the threshold: the default material.
        OpacityCase{"humanoidAtThreshold", MeshClone::MeshCloneType::humanoid, 1.0F, 1.0F, true},
        OpacityCase{"sphereAtThreshold", MeshClone::MeshCloneType::sphere, 1.0F, 1.0F, true},
        OpacityCase{"sphereAboveLowThreshold", MeshClone::MeshCloneType::sphere, 0.3F, 0.25F, true}),
    [](const ::testing::TestParamInfo<OpacityCase>& row) { return row.param.what; });

}  // namespace
}  // namespace roomevac
