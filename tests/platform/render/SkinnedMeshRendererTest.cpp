/*
 * Checks the mesh that a skinned renderer bakes on the CPU from its bones. SetUp places the nodes,
 * hands over mesh, weights and bones, and records the bind poses last; Pose then moves the bones.
 * Results are compared with the rest shape or with SkinByHand, which does the same blend through
 * node frame conversions. Baked vertices are in the frame of the renderer's node, so both sides
 * are compared there.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-4F;

// Compares each axis by itself but prints both whole vectors, so a failure on one axis still shows
// the full picture.
void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, TOLERANCE) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, TOLERANCE) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, TOLERANCE) << actual << " vs " << expected;
}

/// Two bones in a chain under a turned, scaled figure root; the renderer sits on its own child node.
struct SkinnedMeshBake : ::testing::Test {
    Scene scene;
    Node& root = scene.CreateNode("root");
    Node& upper = scene.CreateNode("upper", &root);
    Node& lower = scene.CreateNode("lower", &upper);
    Node& skinNode = scene.CreateNode("skin", &root);
    SkinnedMeshRenderer& skin = skinNode.AddComponent<SkinnedMeshRenderer>();
    // One entry per rest vertex: wholly on `upper`, wholly on `lower`, blended between both, and
    // one without any weight, which has to stay at its rest position.
    std::vector<BoneWeight> weights{BoneWeight::Single(0),
                                    BoneWeight::Single(1),
                                    BoneWeight::Blend(0, 1, 0.25F),
                                    {{0, 1, 0, 0}, {0.0F, 0.0F, 0.0F, 0.0F}}};
    Mesh rest;

    void SetUp() override {
        root.SetPositionAndRotation({1, 0, -2}, Quat::AngleAxis(30, Vec3::Up()));
        root.SetLocalScale({1.5F, 1.5F, 1.5F});
        upper.SetLocalPosition({0, 1, 0});
        lower.SetLocalPosition({0, -0.5F, 0});
        skinNode.SetLocalPosition({0.1F, 0.2F, 0});
        skinNode.SetLocalRotation(Quat::AngleAxis(-20, Vec3::Right()));

        rest.vertices = {{0, 0.9F, 0.1F}, {0.05F, 0.3F, 0}, {0, 0.6F, -0.1F}, {0.2F, 0.2F, 0.2F}};
        rest.normals = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
        rest.triangles = {0, 1, 2, 0, 2, 3};
        skin.SetSharedMesh(std::make_shared<Mesh>(rest));
        skin.SetBoneWeights(std::make_shared<std::vector<BoneWeight>>(weights));
        skin.SetBones({upper, lower});
        // Comes after the nodes are placed and the bones assigned, because the bind pose is taken
        // from where they stand at this moment. Moving a node before this line changes the
        // reference, not the pose.
        skin.RecordBindPoses();
    }

    // Turns both bones, stretches the lower one along y and also moves the root. The renderer's
    // node hangs under the root too, so that last move must cancel out in the baked mesh.
    void Pose() {
        upper.SetLocalRotation(Quat::Euler(-35, 10, 5));
        lower.SetLocalRotation(Quat::AngleAxis(70, Vec3::Right()));
        lower.SetLocalScale({1, 1.2F, 1});
        root.SetPosition({3, 0.5F, 4});
    }

    /// Linear blend skinning written out with the node frame conversions.
    Vec3 SkinByHand(std::size_t vertex, const std::vector<Vec3>& restInBones) const {
        const Node* bones[2] = {&upper, &lower};
        const BoneWeight& w = weights[vertex];
        Vec3 sum;
        float total = 0.0F;
        for (std::size_t slot = 0; slot < 4; ++slot) {
            if (w.weight[slot] > 0.0F) {
                // `restInBones` holds two entries per vertex, `upper` first and then `lower`:
                // vertex 2 seen from `lower` is at 2 * 2 + 1 = 5.
                const Vec3 world =
                    bones[w.boneIndex[slot]]->TransformPoint(restInBones[vertex * 2 + w.boneIndex[slot]]);
                sum += skinNode.InverseTransformPoint(world) * w.weight[slot];
                total += w.weight[slot];
            }
        }
        // Dividing by the weight actually used keeps the result an average; without any weight the
        // division would be by zero, so the rest vertex is returned.
        return total > 0.0F ? sum / total : rest.vertices[vertex];
    }
};

TEST_F(SkinnedMeshBake, BakeAtTheBindPoseGivesTheRestShape) {
    Mesh baked;
    skin.BakeMesh(baked);
    ASSERT_EQ(baked.vertices.size(), rest.vertices.size());
    for (std::size_t v = 0; v < rest.vertices.size(); ++v) {
        ExpectNear(baked.vertices[v], rest.vertices[v]);
        ExpectNear(baked.normals[v], rest.normals[v]);
    }
    EXPECT_EQ(baked.triangles, rest.triangles);

    // With scale the shape keeps this node's position and rotation out but takes its world size.
    skin.BakeMesh(baked, true);
    for (std::size_t v = 0; v < rest.vertices.size(); ++v) {
        // 1.5 is the scale of the root, the only scaled node here: the rest vertex (0, 0.9, 0.1)
        // is expected at (0, 1.35, 0.15). Normals keep unit length.
        ExpectNear(baked.vertices[v], rest.vertices[v] * 1.5F);
        ExpectNear(baked.normals[v], rest.normals[v]);
    }
}

TEST_F(SkinnedMeshBake, BakeEqualsLinearBlendSkinningOfTheBones) {
    // Each rest vertex as seen from each bone at bind time.
    std::vector<Vec3> restInBones;
    for (const Vec3& vertex : rest.vertices) {
        // Has to run before Pose, since these positions stand for the bind pose.
        const Vec3 world = skinNode.TransformPoint(vertex);
        restInBones.push_back(upper.InverseTransformPoint(world));
        restInBones.push_back(lower.InverseTransformPoint(world));
    }
    const Quat upperAtBind = upper.GetRotation();
    const Quat skinAtBind = skinNode.GetRotation();
    Pose();

    Mesh baked;
    skin.BakeMesh(baked);
    ASSERT_EQ(baked.vertices.size(), rest.vertices.size());
    for (std::size_t v = 0; v < rest.vertices.size(); ++v) {
        ExpectNear(baked.vertices[v], SkinByHand(v, restInBones));
    }
    // A vertex of one rigidly turned bone has its normal turned with it.
    const Vec3 normalInUpper = upperAtBind.Inverse() * (skinAtBind * rest.normals[0]);
    // The rest normal goes to world space and into the bone with the rotations at bind time, then
    // back out with the posed ones. Rotations suffice because vertex 0 follows `upper` alone,
    // whose scale is uniform.
    ExpectNear(baked.normals[0], skinNode.GetRotation().Inverse() * (upper.GetRotation() * normalInUpper));
    for (const Vec3& normal : baked.normals) {
        EXPECT_NEAR(normal.Length(), 1.0F, TOLERANCE);
    }
}

TEST_F(SkinnedMeshBake, VerticesOfADestroyedBoneStayInRestShape) {
    Pose();
    scene.DestroyImmediate(lower);
    Mesh baked;
    skin.BakeMesh(baked);
    // Vertex 1 hung on `lower` alone, so no usable weight is left.
    ExpectNear(baked.vertices[1], rest.vertices[1]);
    // The blended vertex follows its remaining bone alone.
    Mesh upperOnly;
    // With each vertex bound fully to bone 0, this bake shows where vertex 2 belongs once its
    // remaining weight counts as the whole.
    skin.SetBoneWeights(std::make_shared<std::vector<BoneWeight>>(std::vector<BoneWeight>{
        BoneWeight::Single(0), BoneWeight::Single(0), BoneWeight::Single(0), BoneWeight::Single(0)}));
    skin.BakeMesh(upperOnly);
    ExpectNear(baked.vertices[2], upperOnly.vertices[2]);
}

}  // namespace
}  // namespace platform
