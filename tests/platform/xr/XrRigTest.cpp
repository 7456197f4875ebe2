/*
 * Checks how XrRig carries the state of an XrInput over to scene nodes for the head, controllers
 * and hands, both their poses and whether they are active. The fixture wires one rig to five nodes
 * and a scripted input. Tests change the device state and then call RefreshFrame or RefreshFixed
 * on the rig, which bring input and nodes up to date; ApplyPoses alone does not fetch new state.
 */
#include "platform/xr/XrRig.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/Scene.h"
#include "platform/xr/ScriptedXrInput.h"

namespace platform {
namespace {

class XrRigTest : public ::testing::Test {
protected:
    Scene scene;
    std::shared_ptr<ScriptedXrInput> input = std::make_shared<ScriptedXrInput>();
    Node& headNode = scene.CreateNode("Head");
    Node& leftControllerNode = scene.CreateNode("LeftController");
    Node& rightControllerNode = scene.CreateNode("RightController");
    Node& leftHandNode = scene.CreateNode("LeftHand");
    Node& rightHandNode = scene.CreateNode("RightHand");
    // Declared last because MakeRig hands `input` and the node references to the rig, and members
    // are initialized in order of declaration.
    XrRig& rig = MakeRig();

    XrRig& MakeRig() {
        auto& made = scene.CreateNode("XrRig").AddComponent<XrRig>();
        made.input = input;
        made.head = headNode;
        made.leftController = leftControllerNode;
        made.rightController = rightControllerNode;
        made.leftHand = leftHandNode;
        made.rightHand = rightHandNode;
        return made;
    }
};

TEST_F(XrRigTest, RefreshMovesHeadAndControllersToTheirPoses) {
    const Pose head{{0.5F, 1.7F, -0.2F}, Quat::Euler(0.0F, 45.0F, 0.0F)};
    const Pose left{{-0.3F, 1.2F, 0.4F}, Quat::Euler(-20.0F, 0.0F, 0.0F)};
    input->SetHeadPose(head);
    input->SetControllerPose(XrSide::left, left);
    rig.RefreshFrame();

    EXPECT_EQ(headNode.GetPosition(), head.position);
    // Rotations are compared by the angle between them, which leaves room for rounding.
    EXPECT_LT(Quat::Angle(headNode.GetRotation(), head.rotation), 1e-3F);
    EXPECT_EQ(leftControllerNode.GetPosition(), left.position);
    EXPECT_LT(Quat::Angle(leftControllerNode.GetRotation(), left.rotation), 1e-3F);
    EXPECT_EQ(rightControllerNode.GetPosition(), Vec3(0.2F, 1.3F, 0.35F));
    EXPECT_TRUE(leftControllerNode.IsActiveSelf());
    EXPECT_TRUE(rightControllerNode.IsActiveSelf());
}

TEST_F(XrRigTest, ControllerNodeIsActiveOnlyWhileTheControllerIsInUse) {
    rig.RefreshFrame();
    input->SetControllerInUse(XrSide::right, false);
    // Set while the controller is out of use. The input keeps the pose, and the node has to show
    // it once the controller is back.
    input->SetControllerPose(XrSide::right, {{1.0F, 1.0F, 1.0F}, Quat::Identity()});
    rig.RefreshFrame();
    EXPECT_FALSE(rightControllerNode.IsActiveSelf());
    EXPECT_TRUE(leftControllerNode.IsActiveSelf());

    input->SetControllerInUse(XrSide::right, true);
    // No RefreshFrame follows, so the fixed refresh has to pick up the change by itself.
    rig.RefreshFixed();
    EXPECT_TRUE(rightControllerNode.IsActiveSelf());
    EXPECT_EQ(rightControllerNode.GetPosition(), Vec3(1.0F, 1.0F, 1.0F));
}

TEST_F(XrRigTest, HandNodeFollowsTheWristWhileTrackedAndIsInactiveOtherwise) {
    rig.RefreshFrame();
    EXPECT_FALSE(leftHandNode.IsActiveSelf());
    EXPECT_FALSE(rightHandNode.IsActiveSelf());

    const Pose wrist{{0.25F, 1.05F, 0.3F}, Quat::Euler(0.0F, -30.0F, 0.0F)};
    input->SetHandTracked(XrSide::right, wrist);
    rig.RefreshFrame();
    EXPECT_TRUE(rightHandNode.IsActiveSelf());
    EXPECT_EQ(rightHandNode.GetPosition(), wrist.position);
    EXPECT_FALSE(leftHandNode.IsActiveSelf());

    input->SetHandUntracked(XrSide::right);
    rig.RefreshFrame();
    EXPECT_FALSE(rightHandNode.IsActiveSelf());
}

TEST_F(XrRigTest, ApplyPosesShowsTheLastRefreshedStateOnly) {
    input->SetHeadPose({{3.0F, 1.0F, 3.0F}, Quat::Identity()});
    // The new head pose has not been refreshed yet, so the node gets the starting height of 1.6
    // and not (3, 1, 3).
    rig.ApplyPoses();
    EXPECT_EQ(headNode.GetPosition(), Vec3(0.0F, 1.6F, 0.0F));
}

}  // namespace
}  // namespace platform
