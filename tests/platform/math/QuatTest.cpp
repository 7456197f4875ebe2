/*
 * Checks the rotation type against results worked out by hand: turns about an axis, look and
 * from-to rotations, Euler angles, inverses and turns about a pivot. Angles are in degrees, and
 * the first test pins the sense of a positive turn, on which the later expectations rest. Vectors
 * are compared component by component, while whole rotations go through the angle between them.
 */
#include "platform/math/Quat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-5F;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = TOLERANCE) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// Compares by angle because q and -q differ in all their components yet turn vectors alike.
void ExpectSameRotation(const Quat& actual, const Quat& expected) {
    EXPECT_LT(Quat::Angle(actual, expected), 0.01F) << actual << " vs " << expected;
}

TEST(Quat, PositiveTurnAboutUpTurnsForwardTowardsRight) {
    ExpectNear(Quat::AngleAxis(90, Vec3::Up()) * Vec3::Forward(), Vec3::Right());
    ExpectNear(Quat::AngleAxis(90, Vec3::Right()) * Vec3::Up(), Vec3::Forward());
}

TEST(Quat, LookRotationAlongForwardIsIdentity) {
    // Alignment from P1 (1,0,2) to P2 (1,0,5): faces +z without tilt.
    const Quat q = Quat::LookRotation(Vec3(1, 0, 5) - Vec3(1, 0, 2));
    ExpectSameRotation(q, Quat::Identity());
    ExpectNear(q.Forward(), Vec3::Forward());
}

TEST(Quat, LookRotationTiltsUpWithAHorizontalRightAxis) {
    // Alignment from P1 (0,0,0) to P2 (1,1,0).
    const Vec3 forward = Vec3(1, 1, 0).Normalized();
    const Quat q = Quat::LookRotation(forward);
    ExpectNear(q.Forward(), forward);
    EXPECT_NEAR(q.Right().y, 0.0F, TOLERANCE);
    // The y of a unit forward is the sine of its elevation: 0.7071 gives 45. The tolerance is
    // wider since degrees magnify the error about 57 times.
    EXPECT_NEAR(std::asin(q.Forward().y) * 180.0F / 3.14159265F, 45.0F, 1e-3F);
    EXPECT_GT(q.Up().y, 0.0F);
}

// Zero has no direction, and a vertical forward is parallel to up, so the two span no right axis.
// Only the forward is pinned there.
TEST(Quat, LookRotationOfZeroOrVerticalForward) {
    ExpectSameRotation(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
    ExpectNear(Quat::LookRotation(Vec3::Up()).Forward(), Vec3::Up());
    ExpectNear(Quat::LookRotation(-Vec3::Up()).Forward(), -Vec3::Up());
}

TEST(Quat, FromToRotationTakesTheShortestArc) {
    // Obstacle corners (-1,0,2), (1,0,2): the front edge already lies along +x.
    ExpectSameRotation(Quat::FromToRotation(Vec3::Right(), Vec3(1, 0, 2) - Vec3(-1, 0, 2)), Quat::Identity());
    ExpectNear(Quat::FromToRotation(Vec3::Right(), Vec3(0, 0, 3)) * Vec3::Right(), Vec3::Forward());
    // Exactly opposite: half a turn about world up.
    const Quat flip = Quat::FromToRotation(Vec3::Right(), -Vec3::Right());
    ExpectNear(flip * Vec3::Right(), -Vec3::Right());
    // Opposite vectors leave the axis open; up staying up fixes it as vertical.
    ExpectNear(flip * Vec3::Up(), Vec3::Up());
    ExpectSameRotation(Quat::FromToRotation(Vec3::Zero(), Vec3::Up()), Quat::Identity());
}

TEST(Quat, EulerAppliesZThenXThenY) {
    const Quat q = Quat::Euler(90, 90, 0);
    // x first turns forward down... then y turns the result: forward -> -y stays -y.
    ExpectNear(q * Vec3::Forward(), Vec3(0, -1, 0));
    const Quat zThenY = Quat::Euler(0, 90, 90);
    // z turns right to up, y leaves up alone.
    ExpectNear(zThenY * Vec3::Right(), Vec3::Up());
    // The product acts from right to left: 30 about z, 10 about x, 20 about y.
    ExpectSameRotation(Quat::Euler(10, 20, 30), Quat::AngleAxis(20, Vec3::Up()) *
                                                    Quat::AngleAxis(10, Vec3::Right()) *
                                                    Quat::AngleAxis(30, Vec3::Forward()));
}

TEST(Quat, EulerAnglesRoundTrip) {
    // With x at 90, y and z turn about the same line, so other angles can describe the same
    // rotation. Hence rotations are compared, not angles.
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {90, 45, 0}};
    for (const Vec3& angles : cases) {
        ExpectSameRotation(Quat::Euler(Quat::Euler(angles).EulerAngles()), Quat::Euler(angles));
    }
}

TEST(Quat, InverseUndoesTheRotation) {
    const Quat q = Quat::Euler(12, -40, 77);
    ExpectNear(q.Inverse() * (q * Vec3(1, 2, 3)), Vec3(1, 2, 3), 1e-4F);
    ExpectSameRotation(q * q.Inverse(), Quat::Identity());
}

TEST(Quat, RotatePointAroundPivot) {
    // The offset from the pivot is (1,0,0); the turn makes it (0,0,-1), and adding the pivot gives
    // (1,0,0).
    const Vec3 p = RotatePointAroundPivot({2, 0, 1}, {1, 0, 1}, Quat::AngleAxis(90, Vec3::Up()));
    ExpectNear(p, Vec3(1, 0, 0));
}

}  // namespace
}  // namespace platform
