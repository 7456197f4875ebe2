/*
 * Checks the bone poses that XrHandSkeleton components report for the hands of a scripted input:
 * their order, the layout of fingers and thumbs, and the result for an untracked hand, a short
 * bone list or no input. The fixture puts a right and a left skeleton on one shared input. Tests
 * that change the hand state set it there and call RefreshFrame before they read the skeletons.
 */
#include "platform/xr/XrHandSkeleton.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/Scene.h"
#include "platform/xr/ScriptedXrInput.h"

namespace platform {
namespace {

constexpr float EPS = 1e-5F;

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, EPS);
    EXPECT_NEAR(actual.y, expected.y, EPS);
    EXPECT_NEAR(actual.z, expected.z, EPS);
}

class XrHandSkeletonTest : public ::testing::Test {
protected:
    Scene scene;
    std::shared_ptr<ScriptedXrInput> input = std::make_shared<ScriptedXrInput>();
    // MakeSkeleton uses `scene` and `input`, which therefore have to be declared above the two
    // skeletons.
    XrHandSkeleton& right = MakeSkeleton("RightHand", XrSide::right);
    XrHandSkeleton& left = MakeSkeleton("LeftHand", XrSide::left);
    // Turned about all three axes, so the checks have to use the wrist's own directions rather
    // than the world's.
    const Pose wrist{{0.3F, 1.1F, 0.4F}, Quat::Euler(20.0F, 35.0F, -10.0F)};

    XrHandSkeleton& MakeSkeleton(const char* name, XrSide side) {
        auto& skeleton = scene.CreateNode(name).AddComponent<XrHandSkeleton>();
        skeleton.input = input;
        skeleton.side = side;
        return skeleton;
    }
};

TEST_F(XrHandSkeletonTest, TrackedHandHasAllBonesInTheFixedOrder) {
    input->SetHandTracked(XrSide::right, wrist);
    input->SetHandTracked(XrSide::left, wrist);
    input->RefreshFrame();

    const std::vector<Pose> bones = right.GetBones();
    ASSERT_EQ(bones.size(), XR_HAND_BONE_COUNT);
    EXPECT_EQ(bones[0], wrist);
    // Bone 8 (index finger's last joint) and bone 20 (its tip) lie along the pointing finger.
    const Vec3 segment = bones[20].position - bones[8].position;
    // Guards the next check: the direction of a segment of almost no length would mean nothing.
    EXPECT_GT(segment.Length(), 0.01F);
    ExpectNear(segment.Normalized(), wrist.Forward());
    EXPECT_EQ(right.GetBone(XrHandBone::indexTip), bones[20]);
    EXPECT_EQ(right.GetBone(XrHandBone::index3), bones[8]);
    // Each finger's joints run outwards from the wrist to its tip.
    const std::pair<XrHandBone, XrHandBone> fingers[] = {
        {XrHandBone::thumb3, XrHandBone::thumbTip},   {XrHandBone::index3, XrHandBone::indexTip},
        {XrHandBone::middle3, XrHandBone::middleTip}, {XrHandBone::ring3, XrHandBone::ringTip},
        {XrHandBone::pinky3, XrHandBone::pinkyTip},
    };
    for (const auto& [joint, tip] : fingers) {
        EXPECT_GT(Vec3::Distance(bones[BoneIndex(tip)].position, wrist.position),
                  Vec3::Distance(bones[BoneIndex(joint)].position, wrist.position));
    }
    // Thumbs point to the middle: a right thumb lies to the wrist's left, a left thumb to its right.
    const auto thumbSide = [&](const XrHandSkeleton& hand) {
        // Both hands share one wrist pose, so the sign along its right axis tells the sides apart.
        return Vec3::Dot(hand.GetBones()[BoneIndex(XrHandBone::thumbTip)].position - wrist.position,
                         wrist.Right());
    };
    EXPECT_LT(thumbSide(right), 0.0F);
    EXPECT_GT(thumbSide(left), 0.0F);
}

TEST_F(XrHandSkeletonTest, UntrackedOrShortSkeletonHasNoBonesToGive) {
    input->SetHandTracked(XrSide::right, wrist);
    input->SetHandUntracked(XrSide::right);
    // Twenty bones are indices 0 to 19. The list is passed on as it is, but a lookup of bone 20,
    // the index tip, finds nothing.
    input->SetHandBones(XrSide::left, std::vector<Pose>(20));
    input->RefreshFrame();
    EXPECT_TRUE(right.GetBones().empty());
    EXPECT_FALSE(right.GetBone(XrHandBone::wristRoot).has_value());
    EXPECT_EQ(left.GetBones().size(), 20U);
    EXPECT_FALSE(left.GetBone(XrHandBone::indexTip).has_value());
    EXPECT_TRUE(left.GetBone(XrHandBone::pinky3).has_value());
}

TEST_F(XrHandSkeletonTest, WithoutInputReportsNoBones) {
    right.input.reset();
    EXPECT_TRUE(right.GetBones().empty());
}

}  // namespace
}  // namespace platform
