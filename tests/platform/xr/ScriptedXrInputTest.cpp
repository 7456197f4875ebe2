/*
 * Checks an input source whose head, controllers, buttons and axes are set directly by code.
 * Setters, Aim and PlaceTip change a scripted state, and a refresh makes that state the reported
 * one, so most tests set values, call RefreshFrame and then read. GetScriptedControllerPose reads
 * the scripted side without waiting for a refresh.
 */
#include "platform/xr/ScriptedXrInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace platform {
namespace {

constexpr float EPS = 1e-5F;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = EPS) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ScriptedXrInput, StartsWithHeadAndControllersHeldForwardAndASquarePlayArea) {
    // Const and never refreshed: the defaults must be reported from construction on.
    const ScriptedXrInput input;
    EXPECT_EQ(input.GetHeadPose().position, Vec3(0.0F, 1.6F, 0.0F));
    ExpectNear(input.GetHeadPose().Forward(), Vec3::Forward());
    EXPECT_EQ(input.GetControllerPose(XrSide::left).position, Vec3(-0.2F, 1.3F, 0.35F));
    EXPECT_EQ(input.GetControllerPose(XrSide::right).position, Vec3(0.2F, 1.3F, 0.35F));
    ExpectNear(input.GetControllerPose(XrSide::right).Forward(), Vec3::Forward());
    EXPECT_TRUE(input.IsControllerInUse(XrSide::left));
    EXPECT_TRUE(input.IsControllerInUse(XrSide::right));
    EXPECT_FALSE(input.GetHandPointerPose(XrSide::left).has_value());
    EXPECT_TRUE(input.GetHandBones(XrSide::right).empty());

    const std::vector<Vec3> outline = input.GetPlayAreaOutline();
    ASSERT_EQ(outline.size(), 4U);
    for (const Vec3& corner : outline) {
        // The corners lie on the floor at 1.5 to each side, which makes a square of 3 by 3 around
        // the origin. The order of the corners is left open.
        EXPECT_EQ(corner.y, 0.0F);
        EXPECT_EQ(std::abs(corner.x), 1.5F);
        EXPECT_EQ(std::abs(corner.z), 1.5F);
    }
}

TEST(ScriptedXrInput, ScriptedStateIsReportedFromTheNextRefreshOn) {
    ScriptedXrInput input;
    input.SetButtonHeld(XrButton::one, true);
    input.SetTrigger(XrSide::left, 0.8F);
    input.SetHeadPose({{1.0F, 1.7F, 2.0F}, Quat::Identity()});
    // Still the old values. Code that reads the input twice between refreshes must get the same
    // answer both times.
    EXPECT_FALSE(input.IsButtonHeld(XrButton::one));
    EXPECT_EQ(input.GetTrigger(XrSide::left), 0.0F);
    EXPECT_EQ(input.GetHeadPose().position, Vec3(0.0F, 1.6F, 0.0F));

    input.RefreshFrame();
    EXPECT_TRUE(input.IsButtonHeld(XrButton::one));
    EXPECT_EQ(input.GetTrigger(XrSide::left), 0.8F);
    EXPECT_EQ(input.GetHeadPose().position, Vec3(1.0F, 1.7F, 2.0F));

    input.SetButtonHeld(XrButton::one, false);
    // A fixed refresh takes over the scripted state as well, while DesktopSimulatorXrInput takes
    // new state only in RefreshFrame.
    input.RefreshFixed();
    EXPECT_FALSE(input.IsButtonHeld(XrButton::one));
}

TEST(ScriptedXrInput, AxesAreClampedAndNonFiniteValuesIgnored) {
    ScriptedXrInput input;
    input.SetGrip(XrSide::right, 1.5F);
    input.SetTrigger(XrSide::right, 0.4F);
    // Ignored means that the earlier 0.4 stays; it is not reset to 0.
    input.SetTrigger(XrSide::right, std::numeric_limits<float>::quiet_NaN());
    input.SetThumbstick(XrSide::left, {-3.0F, 0.25F});
    input.RefreshFrame();
    EXPECT_EQ(input.GetGrip(XrSide::right), 1.0F);
    EXPECT_EQ(input.GetTrigger(XrSide::right), 0.4F);
    // The stick is clamped per axis, so -3 becomes -1 and y keeps its 0.25. Scaling the vector to
    // length 1 would shrink y too.
    EXPECT_EQ(input.GetThumbstick(XrSide::left), Vec2(-1.0F, 0.25F));
}

TEST(ScriptedXrInput, ControllerNotInUseReportsNoButtonsOrStickButKeepsTriggerAndGrip) {
    ScriptedXrInput input;
    for (const XrButton button : {XrButton::one, XrButton::two, XrButton::three, XrButton::four,
                                  XrButton::start, XrButton::leftStickClick, XrButton::rightStickClick}) {
        input.SetButtonHeld(button, true);
    }
    input.SetThumbstick(XrSide::left, {0.5F, 0.5F});
    input.SetThumbstick(XrSide::right, {0.5F, 0.5F});
    input.SetTrigger(XrSide::left, 0.7F);
    input.SetGrip(XrSide::left, 0.6F);
    // Set after the buttons and axes on purpose of order: what is muted is the report, not the
    // script, as the last check of this test shows.
    input.SetControllerInUse(XrSide::left, false);
    input.RefreshFrame();

    EXPECT_FALSE(input.IsControllerInUse(XrSide::left));
    EXPECT_TRUE(input.IsControllerInUse(XrSide::right));
    // Left-controller buttons and stick are silent; the right ones still report.
    EXPECT_FALSE(input.IsButtonHeld(XrButton::three));
    EXPECT_FALSE(input.IsButtonHeld(XrButton::four));
    EXPECT_FALSE(input.IsButtonHeld(XrButton::start));
    EXPECT_FALSE(input.IsButtonHeld(XrButton::leftStickClick));
    EXPECT_EQ(input.GetThumbstick(XrSide::left), Vec2());
    // Buttons one, two and rightStickClick belong to the right controller; three, four, start and
    // leftStickClick belong to the left one.
    EXPECT_TRUE(input.IsButtonHeld(XrButton::one));
    EXPECT_TRUE(input.IsButtonHeld(XrButton::two));
    EXPECT_TRUE(input.IsButtonHeld(XrButton::rightStickClick));
    EXPECT_EQ(input.GetThumbstick(XrSide::right), Vec2(0.5F, 0.5F));
    EXPECT_EQ(input.GetTrigger(XrSide::left), 0.7F);
    EXPECT_EQ(input.GetGrip(XrSide::left), 0.6F);

    input.SetControllerInUse(XrSide::left, true);
    input.RefreshFrame();
    // The button was not set again: the scripted hold outlasted the time out of use.
    EXPECT_TRUE(input.IsButtonHeld(XrButton::three));
}

TEST(ScriptedXrInput, AimTurnsTheForwardRayThroughThePointWithoutMovingTheController) {
    struct Case {
        XrSide side;
        Vec3 target;
    };
    // The last target differs from the right controller's start (0.2, 1.3, 0.35) only in height.
    // There the ray runs along the up axis, where a rotation built from forward and up has no
    // unique roll.
    const Case cases[] = {
        {XrSide::right, {1.0F, 0.0F, 2.0F}},   // floor ahead to the right
        {XrSide::left, {-2.0F, 0.5F, -1.0F}},  // behind
        {XrSide::right, {0.2F, 3.0F, 0.35F}},  // straight above
    };
    for (const Case& c : cases) {
        ScriptedXrInput input;
        const Vec3 start = input.GetScriptedControllerPose(c.side).position;
        input.Aim(c.side, c.target);
        input.RefreshFrame();
        const Pose pose = input.GetControllerPose(c.side);
        EXPECT_EQ(pose.position, start);
        const Vec3 toTarget = c.target - pose.position;
        const float along = Vec3::Dot(toTarget, pose.Forward());
        // Without this check a controller pointing exactly away would pass, as the next line also
        // holds for a negative length.
        EXPECT_GT(along, 0.0F);
        ExpectNear(pose.position + pose.Forward() * along, c.target);
    }
}

TEST(ScriptedXrInput, AimAtTheControllersOwnPositionKeepsItsRotation) {
    ScriptedXrInput input;
    // The target is 0.8 to the right of the controller, so its rotation is no longer the default.
    // Otherwise a reset to the default would look the same as keeping it.
    input.Aim(XrSide::right, {1.0F, 1.3F, 0.35F});
    const Quat aimed = input.GetScriptedControllerPose(XrSide::right).rotation;
    // The direction to the target has zero length here and cannot be normalised, so Aim must leave
    // the rotation alone.
    input.Aim(XrSide::right, input.GetScriptedControllerPose(XrSide::right).position);
    EXPECT_EQ(input.GetScriptedControllerPose(XrSide::right).rotation, aimed);
}

TEST(ScriptedXrInput, PlaceTipPutsTheTipOnThePointAndKeepsTheRotation) {
    ScriptedXrInput input;
    input.SetControllerTipOffset({0.01F, -0.02F, 0.05F});
    const Quat turned = Quat::Euler(30.0F, -50.0F, 10.0F);
    input.SetControllerPose(XrSide::left, {{-0.2F, 1.3F, 0.35F}, turned});
    const Vec3 point{0.3F, 0.0F, 0.6F};
    input.PlaceTip(XrSide::left, point);
    input.RefreshFrame();
    const Pose pose = input.GetControllerPose(XrSide::left);
    EXPECT_EQ(pose.rotation, turned);
    const Vec3 offset = input.GetControllerTipOffset();
    // Rebuilds the tip from the pose's three axes. The position PlaceTip needs is the point minus
    // the turned offset; subtracting the offset unturned would only work for an unrotated
    // controller.
    ExpectNear(pose.position + pose.Right() * offset.x + pose.Up() * offset.y + pose.Forward() * offset.z,
               point, 1e-6F);
}

}  // namespace
}  // namespace platform
