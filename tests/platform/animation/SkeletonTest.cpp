/*
 * Checks how a skeleton finds its bones under a root node, by given names or by collecting them,
 * and how it writes poses to them and reads them back.
 */
#include "platform/animation/Skeleton.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

TEST(Skeleton, FindsBonesByNameAndKeepsThePlaceOfMissingOnes) {
    Scene scene;
    Node& root = scene.CreateNode("root");
    Node& arm = scene.CreateNode("Arm", &scene.CreateNode("Body", &root));
    // An inactive node must still be found.
    arm.SetActive(false);
    const Skeleton skeleton = Skeleton::Find(root, {"Tail", "Arm"});
    ASSERT_EQ(skeleton.Size(), 2U);
    // A missing bone keeps its slot as null, so "Arm" stays at index 1 and indices go on matching
    // the list of names.
    EXPECT_EQ(skeleton.GetBone(0), nullptr);
    EXPECT_EQ(skeleton.GetBone(1), &arm);
    EXPECT_EQ(skeleton.IndexOf("Arm"), 1);
    EXPECT_EQ(skeleton.IndexOf("Leg"), -1);
}

TEST(Skeleton, AppliesPosesAndLeavesTheSceneUntouchedWhenNothingChanges) {
    Scene scene;
    Node& root = scene.CreateNode("root");
    Node& arm = scene.CreateNode("Arm", &root);
    const Skeleton skeleton = Skeleton::Collect(root);
    // The root itself is not counted as a bone.
    ASSERT_EQ(skeleton.Size(), 1U);

    const BonePose raised{{0, 1, 0}, Quat::AngleAxis(40, Vec3::Right())};
    skeleton.ApplyPose({raised});
    EXPECT_EQ(arm.GetLocalPosition(), raised.position);
    EXPECT_EQ(arm.GetLocalRotation(), raised.rotation);
    EXPECT_EQ(skeleton.CapturePose().front(), raised);

    // The epoch shows whether any transform was written. Applying an equal pose must leave it as
    // it is.
    const auto epoch = scene.GetTransformEpoch();
    skeleton.ApplyPose({raised});
    EXPECT_EQ(scene.GetTransformEpoch(), epoch);
}

}  // namespace
}  // namespace platform
