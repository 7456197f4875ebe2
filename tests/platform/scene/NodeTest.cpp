/*
 * Checks the arithmetic between local and world poses on a parent that is moved, turned and
 * scaled, with one child below it. The pose tests write through one kind of accessor and read back
 * through another, so a wrong order of scale, rotation and translation shows up as a wrong number.
 * The fixture poses the parent before a test body runs, and the expected values are worked out
 * from that pose.
 */
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-4F;

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, TOLERANCE) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, TOLERANCE) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, TOLERANCE) << actual << " vs " << expected;
}

// The scene comes first because members are initialised in declaration order and both references
// are made from it.
struct NodeFixture : ::testing::Test {
    Scene scene;
    Node& parent = scene.CreateNode("parent");
    Node& child = scene.CreateNode("child", &parent);

    // The quarter turn about up sends local +z to world +x, so a local step of 1 forward becomes 2
    // along world x.
    void SetUp() override {
        parent.SetLocalPosition({1, 2, 3});
        parent.SetLocalRotation(Quat::AngleAxis(90, Vec3::Up()));
        parent.SetLocalScale({2, 2, 2});
    }
};

TEST_F(NodeFixture, WorldPoseComposesParentPoseRotationAndScale) {
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.GetPosition(), Vec3(3, 2, 3));  // forward of the parent is +x, scaled by 2
    ExpectNear(child.Forward(), Vec3::Right());
    ExpectNear(child.GetLossyScale(), Vec3(2, 2, 2));
    child.SetPosition({0, 0, 0});
    ExpectNear(child.GetPosition(), Vec3::Zero());
    ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({0.3F, -1, 2})), Vec3(0.3F, -1, 2));
    // A direction is only rotated and stays at length 1; a vector also takes the scale, hence
    // length 2 on the next line.
    ExpectNear(parent.TransformDirection(Vec3::Forward()), Vec3::Right());
    ExpectNear(parent.TransformVector(Vec3::Forward()), Vec3(2, 0, 0));
}

TEST_F(NodeFixture, ReparentKeepsTheWorldPose) {
    child.SetLocalPosition({0.5F, 0, 1});
    child.SetLocalRotation(Quat::AngleAxis(30, Vec3::Right()));
    const Vec3 position = child.GetPosition();
    const Vec3 forward = child.Forward();
    Node& other = scene.CreateNode("other");
    other.SetPositionAndRotation({-4, 0, 7}, Quat::AngleAxis(-45, Vec3::Up()));
    other.SetLocalScale({0.5F, 0.5F, 0.5F});

    // Without a second argument the world pose is kept: a world scale of 2 under a parent of 0.5
    // needs a local scale of 4.
    child.SetParent(&other);
    EXPECT_EQ(child.GetParent(), &other);
    EXPECT_EQ(parent.GetChildCount(), 0U);
    ExpectNear(child.GetPosition(), position);
    ExpectNear(child.Forward(), forward);
    ExpectNear(child.GetLossyScale(), Vec3(2, 2, 2));

    child.SetParent(nullptr);
    ExpectNear(child.GetPosition(), position);
    ExpectNear(child.GetLocalScale(), Vec3(2, 2, 2));

    // With false the local values stay and the world pose changes instead; as a root the child's
    // local position equalled its world position.
    child.SetParent(&other, false);
    ExpectNear(child.GetLocalPosition(), position);
}

TEST_F(NodeFixture, ReparentRefusesCycles) {
    parent.SetParent(&child);
    EXPECT_EQ(parent.GetParent(), nullptr);
    EXPECT_EQ(child.GetParent(), &parent);
}

TEST_F(NodeFixture, TipOffsetUsesUnitAxesWhateverTheScale) {
    // A controller tip 5 cm along the node's forward axis, as the device computes it.
    child.SetLocalScale({3, 3, 3});
    const Vec3 offset{0, 0, 0.05F};
    const Vec3 tip =
        child.GetPosition() + child.Right() * offset.x + child.Up() * offset.y + child.Forward() * offset.z;
    ExpectNear(tip - child.GetPosition(), Vec3(0.05F, 0, 0));
    // TransformPoint does scale the offset: 0.05 * 3 (child) * 2 (parent) = 0.3.
    ExpectNear(child.TransformPoint(offset) - child.GetPosition(), Vec3(0.3F, 0, 0));
}

TEST_F(NodeFixture, TranslateAndRotate) {
    parent.Translate({0, 0, 1});  // own forward is +x
    ExpectNear(parent.GetPosition(), Vec3(2, 2, 3));
    parent.Translate({0, 0, 1}, Space::world);
    ExpectNear(parent.GetPosition(), Vec3(2, 2, 4));
    parent.Rotate(Vec3::Up(), 90);
    ExpectNear(parent.Forward(), -Vec3::Forward());
    // The node is 4 ahead of the pivot on z; the quarter turn makes that 4 on x, and turns its
    // forward from -z to -x.
    parent.RotateAround({2, 2, 0}, Vec3::Up(), 90);
    ExpectNear(parent.GetPosition(), Vec3(6, 2, 0));
    ExpectNear(parent.Forward(), -Vec3::Right());
    parent.LookAt({6, 2, 10});
    ExpectNear(parent.Forward(), Vec3::Forward());
}

TEST_F(NodeFixture, ActiveInHierarchyFollowsTheParentsAndLayersStayInRange) {
    parent.SetActive(false);
    EXPECT_TRUE(child.IsActiveSelf());
    EXPECT_FALSE(child.IsActiveInHierarchy());
    child.SetLayer(31);
    // Values outside the range are ignored, not clamped: after 32 and -1 the last valid layer
    // remains.
    child.SetLayer(32);
    child.SetLayer(-1);
    EXPECT_EQ(child.GetLayer(), 31);
}

}  // namespace
}  // namespace platform
