/*
 * Checks the input source that turns keyboard and mouse state into a simulated head and two
 * controllers. A test hands over a DesktopInputState with SetInputState, calls RefreshFrame to
 * make it take effect, and then reads poses, axes and buttons back. Many expected values are built
 * from the input's own public fields, such as aimDistance or moveSpeed, so they follow a change of
 * those defaults. The mouse angles do not: they assume 0.15 degrees per unit. DesktopTapLatch is
 * tested here too, as it edits the state before the hand-over.
 */
#include "platform/xr/DesktopSimulatorXrInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr float EPS = 1e-4F;

// Compares axis by axis, so a failure names the component that is off. The tolerance bounds each
// axis, not the length of the difference, and a NaN component fails too.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = EPS) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// The distance from `point` to the ray from `pose` along its forward axis (negative side excluded).
float DistanceFromRay(const Pose& pose, const Vec3& point) {
    const Vec3 toPoint = point - pose.position;
    // This is a length along the ray only as long as Forward() has length 1.
    const float along = Vec3::Dot(toPoint, pose.Forward());
    // Behind the start the nearest point of the ray is its origin, so a controller pointing
    // straight away from the point cannot pass. With a ray from the origin along +z, the point (3,
    // 0, 4) gives along 4 and distance 3, but (3, 0, -4) gives along -4 and the full distance 5.
    return along < 0.0F ? toPoint.Length() : (toPoint - pose.Forward() * along).Length();
}

// Everything but the given keys stays at its default. Walking and climbing need a time as well,
// since the distance is speed times seconds.
DesktopInputState Keys(std::initializer_list<DesktopKey> keys, float seconds = 0.0F) {
    DesktopInputState state;
    for (DesktopKey key : keys) {
        state.SetHeld(key, true);
    }
    state.deltaSeconds = seconds;
    return state;
}

TEST(DesktopSimulatorXrInput, StartsAtTheStandardPoseWithThePointingRayThroughTheGazeCentre) {
    DesktopSimulatorXrInput input;
    input.RefreshFrame();
    EXPECT_EQ(input.GetHeadPose().position, Vec3(0.0F, 1.6F, 0.0F));
    ExpectNear(input.GetHeadPose().Forward(), Vec3::Forward());
    ExpectNear(input.GetControllerPose(XrSide::left).position, {-0.2F, 1.3F, 0.35F});
    ExpectNear(input.GetControllerPose(XrSide::right).position, {0.2F, 1.3F, 0.35F});
    // The aim point lies aimDistance ahead of the head, not of the controller. The right
    // controller must therefore turn towards it: held parallel to the gaze, its ray would miss by
    // about 0.36, its sideways and downward offset (0.2, 0.3) from the head.
    ExpectNear(input.GetAimPoint(), {0.0F, 1.6F, input.aimDistance});
    EXPECT_LT(DistanceFromRay(input.GetControllerPose(XrSide::right), input.GetAimPoint()), EPS);
    EXPECT_TRUE(input.IsControllerInUse(XrSide::left));
    EXPECT_TRUE(input.IsControllerInUse(XrSide::right));
    EXPECT_FALSE(input.GetHandPointerPose(XrSide::right).has_value());
    EXPECT_EQ(input.GetPlayAreaOutline().size(), 4U);
}

TEST(DesktopSimulatorXrInput, MouseTurnsTheHeadAndThePointingControllerFollowsTheGaze) {
    DesktopSimulatorXrInput input;
    DesktopInputState state;
    state.mouseDelta = {600.0F, 0.0F};  // 90 degrees at the default sensitivity
    input.SetInputState(state);
    input.RefreshFrame();
    ExpectNear(input.GetHeadPose().Forward(), Vec3::Right());
    ExpectNear(input.GetAimPoint(), Vec3{input.aimDistance, 1.6F, 0.0F});
    EXPECT_LT(DistanceFromRay(input.GetControllerPose(XrSide::right), input.GetAimPoint()), EPS);
    // The held controller turns with the head: it is now on the head's left, in front of it.
    ExpectNear(input.GetControllerPose(XrSide::left).position, {0.35F, 1.3F, 0.2F});

    // Moving the mouse down looks down, never past the pitch limit.
    state.mouseDelta = {0.0F, 10000.0F};
    // 10000 units would be 1500 degrees, far past any useful pitch, so the result shows the clamp.
    input.SetInputState(state);
    input.RefreshFrame();
    // Holds only while maxPitch is above about 82 degrees, whose sine is 0.99.
    EXPECT_LT(input.GetHeadPose().Forward().y, -0.99F);
    // The 90 degree turn of the first state is still there, as yaw adds up. Yaw stands on the left
    // so that the pitch is about the head's own right axis; the other order would roll the view.
    EXPECT_NEAR(Quat::Angle(input.GetHeadPose().rotation, Quat::AngleAxis(90.0F, Vec3::Up()) *
                                                              Quat::AngleAxis(input.maxPitch, Vec3::Right())),
                0.0F, 0.05F);
}

TEST(DesktopSimulatorXrInput, MovementsAreAppliedOnceAndAddUpBetweenRefreshes) {
    DesktopSimulatorXrInput input;
    DesktopInputState state;
    state.mouseDelta = {100.0F, 0.0F};
    input.SetInputState(state);
    input.SetInputState(state);  // two window frames before one refresh
    input.RefreshFrame();
    const Quat turned = input.GetHeadPose().rotation;
    // Both deltas count: 100 + 100 units at 0.15 degrees make 30. Keeping only the latest state
    // would give 15.
    EXPECT_NEAR(Quat::Angle(turned, Quat::AngleAxis(30.0F, Vec3::Up())), 0.0F, 0.05F);
    input.RefreshFrame();  // nothing new handed over
    EXPECT_EQ(input.GetHeadPose().rotation, turned);

    // NaN plus anything is NaN, so one bad delta added to the yaw would spoil the head pose for
    // good. It has to be dropped before it is added.
    state.mouseDelta = {std::numeric_limits<float>::quiet_NaN(), 0.0F};
    input.SetInputState(state);
    input.RefreshFrame();
    EXPECT_EQ(input.GetHeadPose().rotation, turned);
}

TEST(DesktopSimulatorXrInput, FreeAimMovesTheAimPointButNotTheHead) {
    DesktopSimulatorXrInput input;
    DesktopInputState state = Keys({DesktopKey::leftAlt});
    state.mouseDelta = {0.0F, 200.0F};  // 30 degrees down
    input.SetInputState(state);
    input.RefreshFrame();
    ExpectNear(input.GetHeadPose().Forward(), Vec3::Forward());
    // A positive angle about the right axis turns forward downwards. The point stays aimDistance
    // from the head, so it moves on a sphere around it.
    const Vec3 expected =
        Vec3{0.0F, 1.6F, 0.0F} + Quat::AngleAxis(30.0F, Vec3::Right()).Forward() * input.aimDistance;
    ExpectNear(input.GetAimPoint(), expected);
    EXPECT_LT(DistanceFromRay(input.GetControllerPose(XrSide::right), input.GetAimPoint()), EPS);

    input.SetInputState(Keys({DesktopKey::r}));
    input.RefreshFrame();
    ExpectNear(input.GetAimPoint(), {0.0F, 1.6F, input.aimDistance});
}

TEST(DesktopSimulatorXrInput, WheelReachesThePointingControllerAlongItsRay) {
    DesktopSimulatorXrInput input;
    input.RefreshFrame();
    const Pose before = input.GetControllerPose(XrSide::right);
    DesktopInputState state;
    state.scroll = 10.0F;
    input.SetInputState(state);
    input.RefreshFrame();
    const Pose after = input.GetControllerPose(XrSide::right);
    // Ten steps must stay below maxReach for this to hold; mind that when changing either field.
    EXPECT_NEAR(input.GetReach(), 10.0F * input.reachPerStep, EPS);
    // The slide follows the old ray, which already goes through the aim point, so the controller
    // needs no new rotation.
    ExpectNear(after.position, before.position + before.Forward() * input.GetReach());
    EXPECT_LT(DistanceFromRay(after, input.GetAimPoint()), EPS);

    state.scroll = 1000.0F;
    input.SetInputState(state);
    input.RefreshFrame();
    // Compared exactly, as the clamp has to yield maxReach itself.
    EXPECT_EQ(input.GetReach(), input.maxReach);
}

TEST(DesktopSimulatorXrInput, WalksInTheHeadingPlaneAndClimbsWithinLimits) {
    DesktopSimulatorXrInput input;
    // Moving along the view at 60 degrees down would sink the head and cover only half the
    // distance (cos 60 = 0.5). The unchanged height of 1.6 below shows that only the yaw steers.
    input.SetHead({0.0F, 1.6F, 0.0F}, 90.0F, 60.0F);  // facing +x, looking down
    // The time must not exceed maxFrameSeconds, or the step would be cut short.
    input.SetInputState(Keys({DesktopKey::w}, 0.2F));
    input.RefreshFrame();
    ExpectNear(input.GetHeadPose().position, {0.2F * input.moveSpeed, 1.6F, 0.0F});

    // Facing +x, left is +z. This step adds to the one before, so x keeps its value.
    input.SetInputState(Keys({DesktopKey::a, DesktopKey::leftShift}, 0.1F));
    input.RefreshFrame();
    ExpectNear(input.GetHeadPose().position,
               {0.2F * input.moveSpeed, 1.6F, 0.1F * input.moveSpeed * input.fastMoveFactor});

    // A stalled frame moves no further than the longest frame time allows.
    input.SetInputState(Keys({DesktopKey::q}, 100.0F));
    input.RefreshFrame();
    EXPECT_NEAR(input.GetHeadPose().position.y, 1.6F - input.climbSpeed * input.maxFrameSeconds, EPS);
    // Enough steps to reach the lower limit and go on pressing against it; the height must then
    // stay at exactly minHeadHeight.
    for (int i = 0; i < 20; ++i) {
        input.SetInputState(Keys({DesktopKey::q}, 0.25F));
        input.RefreshFrame();
    }
    EXPECT_EQ(input.GetHeadPose().position.y, input.minHeadHeight);
}

TEST(DesktopSimulatorXrInput, KeysAndMouseButtonsPressTheControllerControls) {
    struct Case {
        DesktopKey key;
        XrButton button;
    };
    const Case cases[] = {
        {DesktopKey::space, XrButton::one},
        {DesktopKey::digit1, XrButton::one},
        {DesktopKey::digit2, XrButton::two},
        {DesktopKey::digit3, XrButton::three},
        {DesktopKey::digit4, XrButton::four},
        {DesktopKey::m, XrButton::start},
        {DesktopKey::z, XrButton::leftStickClick},
        {DesktopKey::c, XrButton::rightStickClick},
        {DesktopKey::t, XrButton::one},  // the touch presses A where it puts the tip
    };
    for (const Case& c : cases) {
        DesktopSimulatorXrInput input;
        input.SetInputState(Keys({c.key}));
        input.RefreshFrame();
        // Goes over all buttons, so a key that also presses a second one fails. The cast needs the
        // XrButton values to run from 0 to XR_BUTTON_COUNT - 1.
        for (std::size_t b = 0; b < XR_BUTTON_COUNT; ++b) {
            EXPECT_EQ(input.IsButtonHeld(static_cast<XrButton>(b)), static_cast<XrButton>(b) == c.button)
                << "key " << static_cast<int>(c.key) << ", button " << b;
        }
        // Held keys are a snapshot that the next state replaces, unlike mouse movement, which adds
        // up.
        input.SetInputState({});  // released
        input.RefreshFrame();
        EXPECT_FALSE(input.IsButtonHeld(c.button));
    }

    DesktopSimulatorXrInput input;
    DesktopInputState state =
        Keys({DesktopKey::v, DesktopKey::f, DesktopKey::arrowUp, DesktopKey::arrowRight, DesktopKey::j});
    state.SetHeld(DesktopMouseButton::left, true);
    input.SetInputState(state);
    input.RefreshFixed();  // a fixed step takes nothing new
    EXPECT_FALSE(input.IsButtonHeld(XrButton::leftStickClick));
    input.RefreshFrame();
    EXPECT_TRUE(input.IsButtonHeld(XrButton::leftStickClick));
    EXPECT_TRUE(input.IsButtonHeld(XrButton::rightStickClick));
    EXPECT_EQ(input.GetTrigger(XrSide::right), 1.0F);
    EXPECT_EQ(input.GetTrigger(XrSide::left), 0.0F);
    EXPECT_EQ(input.GetGrip(XrSide::left), 1.0F);
    EXPECT_EQ(input.GetGrip(XrSide::right), 0.0F);
    const Vec2 left = input.GetThumbstick(XrSide::left);
    // Up and right together make (1, 1) with length 1.414. Scaled to length 1, each axis is 0.707,
    // so a diagonal push is no stronger than a straight one.
    EXPECT_NEAR(left.x, std::sqrt(0.5F), EPS);
    EXPECT_NEAR(left.y, std::sqrt(0.5F), EPS);
    EXPECT_EQ(input.GetThumbstick(XrSide::right), Vec2(-1.0F, 0.0F));
}

TEST(DesktopSimulatorXrInput, TheLeftControllerCanBeThePointingOne) {
    DesktopSimulatorXrInput input;
    input.pointingSide = XrSide::left;
    DesktopInputState state = Keys({DesktopKey::leftAlt});
    state.mouseDelta = {-200.0F, 0.0F};
    input.SetInputState(state);
    input.RefreshFrame();
    EXPECT_LT(DistanceFromRay(input.GetControllerPose(XrSide::left), input.GetAimPoint()), EPS);
    // Only the pointing side turns to the aim point, here 30 degrees to the left; the other
    // controller stays parallel to the head.
    ExpectNear(input.GetControllerPose(XrSide::right).Forward(), Vec3::Forward());
}

TEST(DesktopTapLatch, APressLetGoBeforeTheNextStateCountsOnceAsHeld) {
    DesktopTapLatch latch;
    latch.Press(DesktopKey::space);
    latch.Press(DesktopMouseButton::left);
    DesktopInputState tapped;  // both already let go when the state is read
    // Marks the latched key and button as held in the state and empties the latch, so a tap
    // shorter than a frame is not lost.
    latch.ApplyTo(tapped);
    EXPECT_TRUE(tapped.IsHeld(DesktopKey::space));
    EXPECT_TRUE(tapped.IsHeld(DesktopMouseButton::left));
    EXPECT_FALSE(tapped.IsHeld(DesktopKey::t));

    DesktopInputState next;
    latch.ApplyTo(next);
    EXPECT_FALSE(next.IsHeld(DesktopKey::space));  // once only
    EXPECT_FALSE(next.IsHeld(DesktopMouseButton::left));

    // Through the input: the tap is one frame of A, then A is up again.
    latch.Press(DesktopKey::space);
    DesktopInputState frame;
    latch.ApplyTo(frame);
    DesktopSimulatorXrInput input;
    input.SetInputState(frame);
    input.RefreshFrame();
    EXPECT_TRUE(input.IsButtonHeld(XrButton::one));
    DesktopInputState after;
    latch.ApplyTo(after);
    input.SetInputState(after);
    input.RefreshFrame();
    EXPECT_FALSE(input.IsButtonHeld(XrButton::one));
}

TEST(DesktopSimulatorXrInput, FreeAimMovesTheAimWithoutAltAndKeepsTheHead) {
    DesktopSimulatorXrInput input;
    input.freeAim = true;
    DesktopInputState state;
    state.mouseDelta = {200.0F, 0.0F};
    input.SetInputState(state);
    input.RefreshFrame();
    ExpectNear(input.GetHeadPose().Forward(), Vec3::Forward());
    // 200 units are 30 degrees to the right, and sin 30 is 0.5, so x is half of aimDistance. The
    // bound needs an aimDistance above 1.
    EXPECT_GT(input.GetAimPoint().x, 0.5F);
    EXPECT_LT(DistanceFromRay(input.GetControllerPose(XrSide::right), input.GetAimPoint()), EPS);
}

TEST(DesktopSimulatorXrInput, ATipTargetHoldsThePointingControllersTipOnTheSpot) {
    DesktopSimulatorXrInput input;
    input.tipOffset = {0.0F, -0.01F, 0.06F};
    const Vec3 spot{0.4F, 0.0F, 1.1F};
    input.tipTarget = spot;
    input.RefreshFrame();
    const Pose pointing = input.GetControllerPose(XrSide::right);
    // The tip is tipOffset turned and moved by the controller's pose, so the controller itself
    // must sit beside the spot, not on it.
    ExpectNear(pointing.TransformPoint(input.tipOffset), spot);
    ExpectNear(input.GetControllerPose(XrSide::left).position, {-0.2F, 1.3F, 0.35F});

    // Without a target the controller goes back to its place by the head; the position it had for
    // the tip must not become its new rest position.
    input.tipTarget.reset();
    input.RefreshFrame();
    ExpectNear(input.GetControllerPose(XrSide::right).position, {0.2F, 1.3F, 0.35F});
}

}  // namespace
}  // namespace platform
