/*
 * Writes the raw frame that the browser's page would fill and checks what WebXrXrInput makes of
 * it. GetFrame gives access to the raw data, RefreshFrame takes it over, and the getters answer
 * from the last refresh, so a test has to refresh between writing and reading. The raw data is in
 * WebXR's axes, with flags and buttons held as floats where 1 means yes, while poses come out in
 * the scene's axes with z reversed.
 */
#include "platform/webxr/WebXrXrInput.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/xr/XrHandBone.h"

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-5F;

void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, TOLERANCE);
    EXPECT_NEAR(a.y, b.y, TOLERANCE);
    EXPECT_NEAR(a.z, b.z, TOLERANCE);
}

// The result refers into the input's own frame: what is written through it counts from the next
// refresh on, and it must not outlive the input. The left controller comes first.
WebXrControllerData& Controller(WebXrXrInput& input, XrSide side) {
    return input.GetFrame().controllers[side == XrSide::right ? 1 : 0];
}

TEST(WebXrXrInput, ButtonsFollowTheStandardGamepadOfTheirController) {
    // Each row: the button, the gamepad entry that holds it.
    const struct {
        XrButton button;
        // A pointer to member lets a row name the field before there is a controller;
        // own.*row.entry then picks it from the controller under test.
        float WebXrControllerData::*entry;
    } rows[] = {
        {XrButton::one, &WebXrControllerData::lowerButton},    // A
        {XrButton::two, &WebXrControllerData::upperButton},    // B
        {XrButton::three, &WebXrControllerData::lowerButton},  // X
        {XrButton::four, &WebXrControllerData::upperButton},   // Y
        {XrButton::start, &WebXrControllerData::menuButton},   // menu
        {XrButton::leftStickClick, &WebXrControllerData::stickClick},
        {XrButton::rightStickClick, &WebXrControllerData::stickClick},
    };
    for (const auto& row : rows) {
        // A new input for each row, so no button stays held from the row before.
        WebXrXrInput input;
        WebXrControllerData& own = Controller(input, SideOf(row.button));
        own.connected = 1.0F;
        own.*row.entry = 1.0F;
        input.RefreshFrame();
        // Reads every button, since two of them can share an entry: one and three both use
        // lowerButton, and the controller it was set on decides which is held.
        for (std::size_t other = 0; other < XR_BUTTON_COUNT; ++other) {
            EXPECT_EQ(input.IsButtonHeld(static_cast<XrButton>(other)), other == ButtonIndex(row.button))
                << "set " << ButtonIndex(row.button) << ", read " << other;
        }
        // A controller that went away holds nothing.
        own.connected = 0.0F;
        // The button's entry is still 1 here, so the connected flag alone has to release it.
        input.RefreshFrame();
        EXPECT_FALSE(input.IsButtonHeld(row.button));
    }
}

TEST(WebXrXrInput, TriggerGripAndStickAreClampedAndTheStickPointsUpWhenPushedAway) {
    WebXrXrInput input;
    WebXrControllerData& right = Controller(input, XrSide::right);
    right.connected = 1.0F;
    right.trigger = 0.75F;
    // Beyond the range, so the grip must read 1, while the trigger's 0.75 passes unchanged.
    right.squeeze = 1.5F;
    right.stickX = 0.25F;
    right.stickY = -0.5F;  // WebXR: pushed away from the user
    input.RefreshFrame();
    EXPECT_FLOAT_EQ(input.GetTrigger(XrSide::right), 0.75F);
    EXPECT_FLOAT_EQ(input.GetGrip(XrSide::right), 1.0F);
    EXPECT_FLOAT_EQ(input.GetThumbstick(XrSide::right).x, 0.25F);
    // The sign is turned round, from -0.5 to 0.5, while x keeps its own.
    EXPECT_FLOAT_EQ(input.GetThumbstick(XrSide::right).y, 0.5F);
    EXPECT_FLOAT_EQ(input.GetTrigger(XrSide::left), 0.0F);
    EXPECT_TRUE(input.IsControllerInUse(XrSide::right));
    EXPECT_FALSE(input.IsControllerInUse(XrSide::left));
}

TEST(WebXrXrInput, PosesCrossIntoTheSceneAxesAndStayWhileTheControllerIsAway) {
    WebXrXrInput input;
    WebXrFrame& frame = input.GetFrame();
    frame.viewCount = 2.0F;
    frame.viewer = {0.1F, 1.6F, -0.5F, 0.0F, 0.0F, 0.0F, 1.0F};
    WebXrControllerData& right = Controller(input, XrSide::right);
    right.connected = 1.0F;
    // Turned 90 degrees to the left about +y: WebXR's forward (-z) becomes -x.
    const float half = std::sqrt(0.5F);
    right.aim = {0.2F, 1.2F, -0.4F, 0.0F, half, 0.0F, half};
    input.RefreshFrame();

    // An unturned WebXR viewer looks along -z, which is the scene's +z. The position's z changes
    // from -0.5 to 0.5 in the same way.
    ExpectNear(input.GetHeadPose().position, {0.1F, 1.6F, 0.5F});
    ExpectNear(input.GetHeadPose().Forward(), {0.0F, 0.0F, 1.0F});
    const Pose aim = input.GetControllerPose(XrSide::right);
    ExpectNear(aim.position, {0.2F, 1.2F, 0.4F});
    // The x axis is not mirrored, so a controller pointing along WebXR's -x points along -x in the
    // scene too.
    ExpectNear(aim.Forward(), {-1.0F, 0.0F, 0.0F});
    ExpectNear(aim.Up(), {0.0F, 1.0F, 0.0F});

    right.connected = 0.0F;
    // Cleared while the controller is away: a refresh that still took the pose over would lose the
    // last known position.
    right.aim = {};
    input.RefreshFrame();
    ExpectNear(input.GetControllerPose(XrSide::right).position, {0.2F, 1.2F, 0.4F});
}

TEST(WebXrXrInput, ReadsChangeOnlyAtTheRefresh) {
    WebXrXrInput input;
    Controller(input, XrSide::left).connected = 1.0F;
    Controller(input, XrSide::left).trigger = 1.0F;
    // The raw trigger is already 1 here. Holding it back until the refresh gives all readers
    // within a frame the same state.
    EXPECT_FLOAT_EQ(input.GetTrigger(XrSide::left), 0.0F);
    input.RefreshFrame();
    EXPECT_FLOAT_EQ(input.GetTrigger(XrSide::left), 1.0F);
}

TEST(WebXrXrInput, HandsGiveTheirBonesPointerAndPinch) {
    WebXrXrInput input;
    WebXrHandData& hand = input.GetFrame().hands[1];
    hand.tracked = 1.0F;
    hand.aim = {0.3F, 1.1F, -0.3F, 0.0F, 0.0F, 0.0F, 1.0F};
    for (std::size_t j = 0; j < WEBXR_HAND_JOINT_COUNT; ++j) {
        // Joints lie 1 cm apart along x, so a bone's x tells which joint it came from: the little
        // finger's tip at 0.24 is joint 24.
        hand.joints[j] = {0.01F * static_cast<float>(j), 1.0F, -0.2F, 0.0F, 0.0F, 0.0F, 1.0F};
    }
    hand.joints[4].px = 0.5F;   // thumb tip
    hand.joints[9].px = 0.51F;  // index tip, 1 cm away
    input.RefreshFrame();

    const std::vector<Pose> bones = input.GetHandBones(XrSide::right);
    ASSERT_EQ(bones.size(), XR_HAND_BONE_COUNT);
    ExpectNear(bones[BoneIndex(XrHandBone::wristRoot)].position, {0.0F, 1.0F, 0.2F});
    ExpectNear(bones[BoneIndex(XrHandBone::indexTip)].position, {0.51F, 1.0F, 0.2F});
    ExpectNear(bones[BoneIndex(XrHandBone::pinkyTip)].position, {0.24F, 1.0F, 0.2F});
    ASSERT_TRUE(input.GetHandPointerPose(XrSide::right).has_value());
    ExpectNear(input.GetHandPointerPose(XrSide::right)->position, {0.3F, 1.1F, 0.3F});
    EXPECT_TRUE(input.IsHandPinching(XrSide::right));

    // Now 5 cm from the thumb tip at 0.5, where 1 cm counted as a pinch. The limit lies between
    // the two, and the test does not pin it further.
    hand.joints[9].px = 0.55F;
    input.RefreshFrame();
    EXPECT_FALSE(input.IsHandPinching(XrSide::right));
    // The left hand was never tracked, so it gives an empty list and no pointer, not default poses
    // that could pass for real ones.
    EXPECT_TRUE(input.GetHandBones(XrSide::left).empty());
    EXPECT_FALSE(input.GetHandPointerPose(XrSide::left).has_value());
}

}  // namespace
}  // namespace platform
