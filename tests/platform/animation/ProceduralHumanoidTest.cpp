/*
 * Builds a humanoid under a root node, ticks its scene so that the animator poses the bones, and
 * measures the meshes baked from that pose. The fixture holds the scene, the root and the built
 * parts, and its helpers step time and bake a skin. Some tests look at the unposed shared meshes
 * instead, for closed surfaces and valid bone weights. The gait tests set the animator's bools,
 * let half a second pass for the state to change, and only then judge the result.
 */
#include "platform/animation/ProceduralHumanoid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/animation/Animator.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float FRAME = 1.0F / 60.0F;

// Starts inside out, with min above max, so that the first vertex replaces both ends. For an empty
// mesh it stays that way.
struct Bounds {
    Vec3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max()};
    Vec3 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
             -std::numeric_limits<float>::max()};
};

Bounds BoundsOf(const Mesh& mesh) {
    Bounds b;
    for (const Vec3& v : mesh.vertices) {
        b.min = {std::min(b.min.x, v.x), std::min(b.min.y, v.y), std::min(b.min.z, v.z)};
        b.max = {std::max(b.max.x, v.x), std::max(b.max.y, v.y), std::max(b.max.z, v.z)};
    }
    return b;
}

/// Volume enclosed by a closed mesh; positive when every face's front looks outwards.
float SignedVolume(const Mesh& mesh) {
    double volume = 0.0;
    // Comparing t + 2 with the size keeps an empty list from underflowing and skips an incomplete
    // last triple.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const Vec3& a = mesh.vertices[static_cast<std::size_t>(mesh.triangles[t])];
        const Vec3& b = mesh.vertices[static_cast<std::size_t>(mesh.triangles[t + 1])];
        const Vec3& c = mesh.vertices[static_cast<std::size_t>(mesh.triangles[t + 2])];
        // Each face adds the signed volume of the tetrahedron it forms with the origin: corners
        // (1,0,0), (0,1,0), (0,0,1) give 1/6. Faces turned towards the origin count negative, so
        // on a closed mesh the parts outside it cancel.
        volume += Vec3::Dot(a, Vec3::Cross(b, c)) / 6.0;
    }
    return static_cast<float>(volume);
}

// Members are initialised in the order they are declared, and each needs the one before: the root
// is made in the scene, and the parts are built under the root.
struct HumanoidFixture : ::testing::Test {
    Scene scene;
    Node& root = scene.CreateNode("character");
    ProceduralHumanoid::Parts parts = ProceduralHumanoid::Build(scene, root);

    // Advances in whole frames, so half a second is about 30 ticks and the last one may overshoot
    // slightly.
    void Run(float seconds) {
        for (float t = 0.0F; t < seconds; t += FRAME) {
            scene.Tick(FRAME);
        }
    }
    Mesh Bake(const SkinnedMeshRenderer& skin) const {
        Mesh mesh;
        skin.BakeMesh(mesh);
        return mesh;
    }
};

TEST_F(HumanoidFixture, StandsOnItsRootAtFullHeightFacingForward) {
    ASSERT_NE(parts.animator, nullptr);
    ASSERT_NE(parts.body, nullptr);
    ASSERT_NE(parts.joints, nullptr);
    for (const std::string& bone : ProceduralHumanoid::GetBoneNames()) {
        EXPECT_NE(root.FindChild(bone), nullptr) << bone;
    }
    root.SetPositionAndRotation({2, 0.5F, -1}, Quat::AngleAxis(120, Vec3::Up()));  // baking is root-relative
    Run(0.5F);
    EXPECT_EQ(parts.animator->GetCurrentStateInfo().shortNameHash, Animator::StringToHash("Idle"));

    const Bounds body = BoundsOf(Bake(*parts.body));
    EXPECT_NEAR(body.min.y, 0.0F, 0.01F);
    EXPECT_NEAR(body.max.y, ProceduralHumanoid::HEIGHT, 0.02F);
    // The toes reach further forward than anything reaches backward.
    EXPECT_GT(body.max.z, 0.15F);
    EXPECT_GT(body.min.z, -0.14F);
    // The body is as wide to the left as to the right.
    EXPECT_NEAR(body.min.x, -body.max.x, 0.02F);
    const Bounds joints = BoundsOf(Bake(*parts.joints));
    EXPECT_GT(joints.min.y, body.min.y);
    EXPECT_LT(joints.max.y, body.max.y);
}

TEST_F(HumanoidFixture, MeshesAreClosedOutwardSurfacesBoundToTheSkeleton) {
    for (const SkinnedMeshRenderer* skin : {parts.body, parts.joints}) {
        const Mesh& mesh = *skin->GetSharedMesh();
        ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
        ASSERT_EQ(skin->GetBoneWeights()->size(), mesh.vertices.size());
        // A surface wound inside out would give a negative sum.
        EXPECT_GT(SignedVolume(mesh), 0.0F);
        for (const BoneWeight& weight : *skin->GetBoneWeights()) {
            EXPECT_NEAR(weight.weight[0] + weight.weight[1] + weight.weight[2] + weight.weight[3], 1.0F,
                        1e-6F);
            for (const std::int32_t bone : weight.boneIndex) {
                // The cast turns a negative index into a huge one, so this upper bound catches
                // both kinds of bad index.
                EXPECT_LT(static_cast<std::size_t>(bone), skin->GetBones().size());
            }
        }
    }
    // About the volume of an adult body, in cubic metres.
    const float volume = SignedVolume(*parts.body->GetSharedMesh());
    EXPECT_GT(volume, 0.035F);
    EXPECT_LT(volume, 0.09F);
}

TEST_F(HumanoidFixture, GaitBoolsChooseTheState) {
    struct Case {
        bool walking;
        bool running;
        const char* state;
    };
    const Case cases[] = {
        {true, false, "Walk"},
        {false, true, "Run"},
        {true, true, "Run"},  // running wins
        {false, false, "Idle"},
    };
    // The rows share one animator that is not reset, so each starts in the state the row before
    // left: Idle to Walk, Walk to Run, Run kept, Run to Idle.
    for (const auto& c : cases) {
        parts.animator->SetBool("isWalking", c.walking);
        parts.animator->SetBool("isRunning", c.running);
        Run(0.5F);
        EXPECT_EQ(parts.animator->GetCurrentStateInfo().shortNameHash, Animator::StringToHash(c.state))
            << c.state;
    }
}

TEST_F(HumanoidFixture, WalkingAndRunningMoveTheFeetAndKeepThemOnTheGround) {
    for (const char* gait : {"isWalking", "isRunning"}) {
        parts.animator->SetBool(gait, true);
        Run(0.5F);
        Node& foot = *root.FindChild("LeftFoot");
        float lowest = std::numeric_limits<float>::max();
        float highest = -lowest;
        float footSpan = 0.0F;
        // Measured in the root's space, so that only the foot's swing counts and not where the
        // character stands.
        const float start = root.InverseTransformPoint(foot.GetPosition()).z;
        Mesh previous = Bake(*parts.body);
        for (int frame = 0; frame < 60; ++frame) {
            scene.Tick(FRAME);
            const Mesh baked = Bake(*parts.body);
            // A pose that froze for even one frame would fail here.
            EXPECT_NE(baked.vertices, previous.vertices) << gait << " frame " << frame;
            const Bounds bounds = BoundsOf(baked);
            // Both track the body's lowest point in each frame: lowest shows whether it sinks
            // below the ground, highest how far the whole body lifts off it.
            lowest = std::min(lowest, bounds.min.y);
            highest = std::max(highest, bounds.min.y);
            // This is the furthest the foot gets from where it was at the start, not its full
            // stride from back to front.
            footSpan = std::max(footSpan, std::abs(root.InverseTransformPoint(foot.GetPosition()).z - start));
            previous = baked;
        }
        // Some foot is always on the ground; a run has short flights.
        EXPECT_NEAR(lowest, 0.0F, 0.01F) << gait;
        EXPECT_LT(highest, 0.08F) << gait;
        EXPECT_GT(footSpan, 0.4F) << gait;
        // Clears the bool so that the next gait is not tested with both set.
        parts.animator->SetBool(gait, false);
    }
}

}  // namespace
}  // namespace platform
