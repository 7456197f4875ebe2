/*
 * Checks the headset device against scripted controller, hand and button input, with no real
 * headset involved. Each test writes values into one shared scripted input, runs a scene frame so
 * that the rig moves its nodes and the device samples its controls, and then queries the device or
 * looks at the ray and marker it drives. Most setters in the fixture tick for the caller, but raw
 * calls on the input need a following Tick before their effect is expected. Rays are checked both
 * as the two points of a line renderer and as casts against box colliders filtered by a layer
 * mask.
 */
#include "device/Quest2HMD.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/xr/ScriptedXrInput.h"
#include "platform/xr/XrHandBone.h"

namespace roomevac {
namespace {

constexpr float FRAME = 1.0F / 72.0F;
constexpr float EPS = 1e-5F;
// Masks are built as 1 << TARGET_LAYER, which is 32 here, while a mask of 1 selects layer 0 only
// and so misses a box on this layer.
constexpr int TARGET_LAYER = 5;

void ExpectNear(const platform::Vec3& actual, const platform::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, EPS);
    EXPECT_NEAR(actual.y, expected.y, EPS);
    EXPECT_NEAR(actual.z, expected.z, EPS);
}

/// The device over the scripted XR input, with a rig moving the controller and hand nodes.
class Quest2HMDTest : public ::testing::Test {
protected:
    // Must stay the first member: the node references below are initialised from it in declaration
    // order, and it is destroyed after them.
    platform::Scene scene;
    std::shared_ptr<platform::ScriptedXrInput> input = std::make_shared<platform::ScriptedXrInput>();
    platform::Node& left = scene.CreateNode("LeftController");
    platform::Node& right = scene.CreateNode("RightController");
    platform::Node& leftHandNode = scene.CreateNode("LeftHand");
    platform::Node& rightHandNode = scene.CreateNode("RightHand");
    platform::Node& marker = scene.CreateNode("TipMarker");
    platform::LineRenderer& ray = scene.CreateNode("Ray").AddComponent<platform::LineRenderer>();
    // Points at a component created in the scene by SetUp; the fixture never deletes it.
    Quest2HMD* hmd = nullptr;

    void SetUp() override {
        auto& rig = scene.CreateNode("Rig").AddComponent<platform::XrRig>();
        // The rig, both hands, both skeletons and the test hold the same input object, so one
        // scripted change reaches them all.
        rig.input = input;
        rig.leftController = left;
        rig.rightController = right;
        rig.leftHand = leftHandNode;
        rig.rightHand = rightHandNode;
        // The pairs hold node pointers, so the components are added to the scene's own nodes, with
        // each side matched to its hand.
        for (auto [node, side] : {std::pair{&leftHandNode, platform::XrSide::left},
                                  std::pair{&rightHandNode, platform::XrSide::right}}) {
            auto& hand = node->AddComponent<platform::XrHand>();
            hand.input = input;
            hand.side = side;
            auto& skeleton = node->AddComponent<platform::XrHandSkeleton>();
            skeleton.input = input;
            skeleton.side = side;
        }
        hmd = &scene.CreateNode("Device").AddComponent<Quest2HMD>();
        hmd->xrRig = rig;
        hmd->leftHand = leftHandNode.GetComponent<platform::XrHand>();
        hmd->rightHand = rightHandNode.GetComponent<platform::XrHand>();
        hmd->ray = ray;
        hmd->leftController = left;
        hmd->rightController = right;
        hmd->controllerTipVisualizer = marker;
        // Runs one frame on untouched input, so a test body starts after the device's first step.
        Tick();
    }
    void Tick() { scene.Tick(FRAME); }
    /// A box of 1 m on `layer` centred at `position`.
    void AddBox(const platform::Vec3& position, int layer) {
        // The collider keeps its default size of 1 m, so a box centred at z = 3 has its near face
        // at z = 2.5, the depth the ray tests expect.
        platform::Node& box = scene.CreateNode("Box");
        box.SetPosition(position);
        box.SetLayer(layer);
        box.AddComponent<platform::BoxCollider>();
    }
    void SetControllerPose(platform::XrSide side, const platform::Vec3& position,
                           const platform::Vec3& forward) {
        // `forward` is a direction, not a target point; the tick then lets the rig carry the pose
        // over to the controller's node.
        input->SetControllerPose(side, {position, platform::Quat::LookRotation(forward)});
        Tick();
    }
    /// A tracked right hand of `boneCount` bones at (9, 9, 9), except the index's last joint and tip.
    void SetRightFinger(std::size_t boneCount, const platform::Vec3& joint, const platform::Vec3& tip) {
        // The filler position is far from the coordinates the tests expect, so reading a wrong
        // bone shows up as a clear mismatch.
        std::vector<platform::Pose> bones(boneCount, platform::Pose{{9, 9, 9}, {}});
        // With 20 bones or fewer the writes are skipped, as the tip's slot may lie past the end of
        // the vector; `joint` and `tip` are then ignored.
        if (boneCount > 20) {
            bones[platform::BoneIndex(platform::XrHandBone::index3)].position = joint;
            bones[platform::BoneIndex(platform::XrHandBone::indexTip)].position = tip;
        }
        input->SetHandBones(platform::XrSide::right, bones);
        Tick();
    }
};

TEST_F(Quest2HMDTest, InputChangesAreReadAfterTheDeviceFrameStep) {
    input->SetButtonHeld(platform::XrButton::one, true);
    // Scripting the button is not enough: until the next frame the getter still answers from the
    // previous sample.
    EXPECT_FALSE(hmd->GetPrimaryButtonReleased());
    Tick();
    EXPECT_TRUE(hmd->GetPrimaryButtonReleased());
    // Held, not an edge: true in every frame until let go.
    Tick();
    EXPECT_TRUE(hmd->GetPrimaryButtonReleased());
    input->SetButtonHeld(platform::XrButton::one, false);
    Tick();
    EXPECT_FALSE(hmd->GetPrimaryButtonReleased());
}

TEST_F(Quest2HMDTest, ButtonsMapToTheirControls) {
    struct Case {
        platform::XrButton button;
        bool primary, secondary, option, leftClick, rightClick;
    };
    const std::vector<Case> cases = {
        {platform::XrButton::one, true, false, false, false, false},    // A
        {platform::XrButton::three, true, false, false, false, false},  // X alone
        {platform::XrButton::two, false, true, false, false, false},    // B
        {platform::XrButton::four, false, true, false, false, false},   // Y
        {platform::XrButton::start, false, false, true, false, false},  // menu
        {platform::XrButton::leftStickClick, false, false, false, true, false},
        {platform::XrButton::rightStickClick, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        input->SetButtonHeld(c.button, true);
        Tick();
        // Printed with a failure to tell which button's row broke.
        const auto index = platform::ButtonIndex(c.button);
        EXPECT_EQ(hmd->GetPrimaryButtonReleased(), c.primary) << index;
        EXPECT_EQ(hmd->GetSecondaryButtonReleased(), c.secondary) << index;
        EXPECT_EQ(hmd->GetOptionButtonReleased(), c.option) << index;
        EXPECT_EQ(hmd->GetLeftJoystickPressedDown(), c.leftClick) << index;
        EXPECT_EQ(hmd->GetRightJoystickPressedDown(), c.rightClick) << index;
        // No tick follows: the release reaches the device in the next round's Tick, along with the
        // next press, so each checked frame sees exactly one button held.
        input->SetButtonHeld(c.button, false);
    }
}

TEST_F(Quest2HMDTest, AxesAndFurtherPressedTriggerAndGrip) {
    struct Case {
        float left;
        float right;
        float further;
    };
    // The larger value sits once on the left and once on the right, so a getter that reads only
    // one side fails one of the first two rows.
    const std::vector<Case> cases = {{0.8F, 0.3F, 0.8F}, {0.3F, 0.8F, 0.8F}, {0.0F, 0.0F, 0.0F}};
    for (const Case& c : cases) {
        input->SetTrigger(platform::XrSide::left, c.left);
        input->SetTrigger(platform::XrSide::right, c.right);
        input->SetGrip(platform::XrSide::left, c.left);
        input->SetGrip(platform::XrSide::right, c.right);
        Tick();
        EXPECT_FLOAT_EQ(hmd->GetTriggerInput(), c.further);
        EXPECT_FLOAT_EQ(hmd->GetGrabInput(), c.further);
        EXPECT_FLOAT_EQ(hmd->GetLeftTriggerInput(), c.left);
        EXPECT_FLOAT_EQ(hmd->GetRightTriggerInput(), c.right);
    }
    // The four axis values all differ, so swapped sides, swapped axes or a lost sign would be
    // noticed.
    input->SetThumbstick(platform::XrSide::left, {0.5F, -0.25F});
    input->SetThumbstick(platform::XrSide::right, {-1.0F, 1.0F});
    Tick();
    EXPECT_EQ(hmd->GetLeftJoystickInput(), platform::Vec2(0.5F, -0.25F));
    EXPECT_EQ(hmd->GetRightJoystickInput(), platform::Vec2(-1.0F, 1.0F));
}

TEST_F(Quest2HMDTest, TipIsOffsetInTheControllerAxesWhateverItsScale) {
    hmd->controllerTipOffset = {0.0F, 0.0F, 0.05F};
    // If the scale leaked into the offset, the tip would land at x = 1 + 3 * 0.05 = 1.15 instead
    // of 1.05.
    right.SetLocalScale({3.0F, 3.0F, 3.0F});
    SetControllerPose(platform::XrSide::right, {1.0F, 1.0F, 1.0F}, {1.0F, 0.0F, 0.0F});
    ExpectNear(hmd->GetControllerTipPosition(HMD::RIGHT_CONTROLLER), {1.05F, 1.0F, 1.0F});

    // No tick is needed after this change, as the tip is worked out from the current offset when
    // it is asked for. The 0.1 along the right axis takes z from 1 to 0.9, and the 0.2 raises y to
    // 1.2.
    hmd->controllerTipOffset = {0.1F, 0.2F, 0.0F};
    // Facing +x, the controller's right axis is world -z.
    ExpectNear(hmd->GetControllerTipPosition(HMD::RIGHT_CONTROLLER), {1.0F, 1.2F, 0.9F});

    input->SetControllerInUse(platform::XrSide::right, false);
    Tick();
    EXPECT_TRUE(hmd->GetControllerTipPosition(HMD::RIGHT_CONTROLLER).IsNoHit());
}

TEST_F(Quest2HMDTest, TipMarkerFollowsTheChosenController) {
    hmd->controllerTipOffset = {0.0F, 0.0F, 0.1F};
    SetControllerPose(platform::XrSide::left, {-0.2F, 1.0F, 0.0F}, {0.0F, 0.0F, 1.0F});
    // The choice takes effect in the device's frame step, hence the tick before the marker is
    // checked.
    hmd->visualizeControllerTip = HMD::noneLeftRightEnum::left;
    Tick();
    EXPECT_TRUE(marker.IsActiveSelf());
    ExpectNear(marker.GetPosition(), {-0.2F, 1.0F, 0.1F});

    // The right controller is not in use: the marker is hidden.
    hmd->visualizeControllerTip = HMD::noneLeftRightEnum::right;
    // The left controller stays in use, so the marker must go by the chosen side and not by
    // whichever controller is available.
    input->SetControllerInUse(platform::XrSide::right, false);
    Tick();
    EXPECT_FALSE(marker.IsActiveSelf());

    // Shows the marker again first; otherwise the check for `none` would pass on a marker still
    // hidden from the step before.
    hmd->visualizeControllerTip = HMD::noneLeftRightEnum::left;
    Tick();
    ASSERT_TRUE(marker.IsActiveSelf());
    hmd->visualizeControllerTip = HMD::noneLeftRightEnum::none;
    Tick();
    EXPECT_FALSE(marker.IsActiveSelf());
}

TEST_F(Quest2HMDTest, ControllerRayIsTwoPointsAlongForward) {
    SetControllerPose(platform::XrSide::right, {0.0F, 1.0F, 0.0F}, {0.0F, 0.0F, 1.0F});
    hmd->DrawControllerRay(HMD::RIGHT_CONTROLLER, 10.0F);
    EXPECT_TRUE(ray.IsEnabled());
    ASSERT_EQ(ray.GetPositionCount(), 2U);
    ExpectNear(ray.GetPosition(0), {0.0F, 1.0F, 0.0F});
    ExpectNear(ray.GetPosition(1), {0.0F, 1.0F, 10.0F});

    // Moves only the far end. It leaves the ray's visibility as it was, both while shown and,
    // further down, after it has been hidden.
    hmd->SetControllerRayEndPoint({0.0F, 0.0F, 3.0F});
    EXPECT_EQ(ray.GetPosition(1), platform::Vec3(0.0F, 0.0F, 3.0F));
    EXPECT_TRUE(ray.IsEnabled());
    hmd->HideControllerRay();
    EXPECT_FALSE(ray.IsEnabled());
    hmd->SetControllerRayEndPoint({0.0F, 0.0F, 4.0F});
    EXPECT_FALSE(ray.IsEnabled());

    // An inactive controller hides the ray and leaves its points.
    hmd->DrawControllerRay(HMD::RIGHT_CONTROLLER, 10.0F);
    input->SetControllerInUse(platform::XrSide::right, false);
    Tick();
    // The length of 5 must not be applied: the far point stays at z = 10 from the draw made while
    // the controller was active.
    hmd->DrawControllerRay(HMD::RIGHT_CONTROLLER, 5.0F);
    EXPECT_FALSE(ray.IsEnabled());
    ExpectNear(ray.GetPosition(1), {0.0F, 1.0F, 10.0F});
}

TEST_F(Quest2HMDTest, ControllerRayCastsAgainstTheMask) {
    AddBox({0.0F, 1.0F, 3.0F}, TARGET_LAYER);
    SetControllerPose(platform::XrSide::right, {0.0F, 1.0F, 0.0F}, {0.0F, 0.0F, 1.0F});
    const int mask = 1 << TARGET_LAYER;
    // The ray leaves (0, 1, 0) along +z and meets the near face of the box at z = 2.5.
    ExpectNear(hmd->GetFloorPointerPosController(HMD::RIGHT_CONTROLLER, mask), {0.0F, 1.0F, 2.5F});
    const HMD::RayHit hit = hmd->GetControllerRaycastHit(HMD::RIGHT_CONTROLLER, mask);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hmd->GetTransformHitByRay(HMD::RIGHT_CONTROLLER, mask), hit->node);
    EXPECT_EQ(hit->node->GetName(), "Box");

    // Another mask, or the other controller pointing elsewhere, hits nothing.
    EXPECT_TRUE(hmd->GetFloorPointerPosController(HMD::RIGHT_CONTROLLER, 1).IsNoHit());
    // Starts where the right ray does but points straight up, so it passes clear of the box, which
    // begins 2.5 m ahead.
    SetControllerPose(platform::XrSide::left, {0.0F, 1.0F, 0.0F}, {0.0F, 1.0F, 0.0F});
    EXPECT_EQ(hmd->GetTransformHitByRay(HMD::LEFT_CONTROLLER, mask), nullptr);

    input->SetControllerInUse(platform::XrSide::right, false);
    Tick();
    EXPECT_FALSE(hmd->GetFloorPointerHitController(HMD::RIGHT_CONTROLLER, mask).has_value());
}

TEST_F(Quest2HMDTest, BuiltInHandRayComesFromThePointerPose) {
    AddBox({0.0F, 1.0F, 3.0F}, TARGET_LAYER);
    const int mask = 1 << TARGET_LAYER;
    // No pointer pose has been scripted yet, so there is neither a visible ray nor a hit.
    hmd->DrawHandRay(HMD::RIGHT_HAND, 2.0F);
    EXPECT_FALSE(ray.IsEnabled());
    EXPECT_TRUE(hmd->GetFloorPointerPosHand(HMD::RIGHT_HAND, mask).IsNoHit());

    // An identity rotation faces +z, so a 2 m ray from z = 1 ends at z = 3, and the cast stops at
    // the box's near face, z = 2.5.
    input->SetHandPointerPose(platform::XrSide::right, platform::Pose{{0.0F, 1.0F, 1.0F}, {}});
    input->SetHandPinching(platform::XrSide::right, true);
    Tick();
    hmd->DrawHandRay(HMD::RIGHT_HAND, 2.0F);
    EXPECT_TRUE(ray.IsEnabled());
    ExpectNear(ray.GetPosition(0), {0.0F, 1.0F, 1.0F});
    ExpectNear(ray.GetPosition(1), {0.0F, 1.0F, 3.0F});
    ExpectNear(hmd->GetFloorPointerPosHand(HMD::RIGHT_HAND, mask), {0.0F, 1.0F, 2.5F});
    EXPECT_TRUE(hmd->IsUserPinching(HMD::RIGHT_HAND));
    EXPECT_FALSE(hmd->IsUserPinching(HMD::LEFT_HAND));
}

TEST_F(Quest2HMDTest, CustomHandRayRunsAlongTheIndexFingertip) {
    hmd->useCustomHandRay = true;
    AddBox({0.0F, 1.0F, 3.0F}, TARGET_LAYER);
    // The direction runs from the last joint to the tip and is normalised. The 0.1 m between them
    // gives +z, and the 2 m ray starts at the tip, ending at z = 3; without normalising it would
    // end at 1.2.
    SetRightFinger(platform::XR_HAND_BONE_COUNT, {0.0F, 1.0F, 0.9F}, {0.0F, 1.0F, 1.0F});
    hmd->DrawHandRay(HMD::RIGHT_HAND, 2.0F);
    EXPECT_TRUE(ray.IsEnabled());
    ExpectNear(ray.GetPosition(0), {0.0F, 1.0F, 1.0F});
    ExpectNear(ray.GetPosition(1), {0.0F, 1.0F, 3.0F});
    ExpectNear(hmd->GetFloorPointerPosHand(HMD::RIGHT_HAND, 1 << TARGET_LAYER), {0.0F, 1.0F, 2.5F});
    ExpectNear(hmd->GetIndexTipPosition(HMD::RIGHT_HAND), {0.0F, 1.0F, 1.0F});
}

TEST_F(Quest2HMDTest, HandSkeletonNeedsMoreThanTwentyBones) {
    hmd->useCustomHandRay = true;
    SetRightFinger(20, {}, {});
    // Switched on by hand, so that the check below proves the draw call hides the ray rather than
    // finding it already off.
    ray.SetEnabled(true);
    hmd->DrawHandRay(HMD::RIGHT_HAND, 2.0F);
    EXPECT_FALSE(ray.IsEnabled());
    EXPECT_TRUE(hmd->GetFloorPointerPosHand(HMD::RIGHT_HAND, -1).IsNoHit());
    EXPECT_TRUE(hmd->GetIndexTipPosition(HMD::RIGHT_HAND).IsNoHit());

    // The index tip comes from the skeleton whatever the ray setting.
    SetRightFinger(21, {0.0F, 1.0F, 0.9F}, {0.0F, 2.0F, 1.0F});
    hmd->useCustomHandRay = false;
    ExpectNear(hmd->GetIndexTipPosition(HMD::RIGHT_HAND), {0.0F, 2.0F, 1.0F});
}

TEST_F(Quest2HMDTest, FingertipOnTheJointGivesAZeroLengthRay) {
    hmd->useCustomHandRay = true;
    // Joint and tip coincide, so there is no direction to normalise. Both ray points must equal
    // the tip exactly, with no NaN, while the ray stays enabled.
    SetRightFinger(platform::XR_HAND_BONE_COUNT, {0.5F, 1.0F, 1.0F}, {0.5F, 1.0F, 1.0F});
    hmd->DrawHandRay(HMD::RIGHT_HAND, 2.0F);
    EXPECT_TRUE(ray.IsEnabled());
    EXPECT_EQ(ray.GetPosition(0), platform::Vec3(0.5F, 1.0F, 1.0F));
    EXPECT_EQ(ray.GetPosition(1), platform::Vec3(0.5F, 1.0F, 1.0F));
}

TEST_F(Quest2HMDTest, FloorYIsTheFirstOutlinePointOrZero) {
    // The two heights differ, so taking the second point or an average (0.125) would fail.
    input->SetPlayAreaOutline({{1.0F, -0.25F, 1.0F}, {1.0F, 0.5F, -1.0F}});
    Tick();
    EXPECT_FLOAT_EQ(hmd->GetFloorY(), -0.25F);
    input->SetPlayAreaOutline({});
    Tick();
    EXPECT_FLOAT_EQ(hmd->GetFloorY(), 0.0F);
}

}  // namespace
}  // namespace roomevac
