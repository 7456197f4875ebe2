#include "platform/openxr_fb/OpenXrRoomElements.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr float HALF = 0.70710678F;

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5F);
    EXPECT_NEAR(actual.y, expected.y, 1e-5F);
    EXPECT_NEAR(actual.z, expected.z, 1e-5F);
}

TEST(RoomLabelOfTest, TakesTheFirstKnownLabel) {
    EXPECT_EQ(RoomLabelOf("WALL_FACE"), RoomElementLabel::wall);
    EXPECT_EQ(RoomLabelOf("PLANT,DOOR_FRAME"), RoomElementLabel::doorFrame);
    EXPECT_EQ(RoomLabelOf("DESK"), RoomElementLabel::table);
    EXPECT_EQ(RoomLabelOf("WALL_ART"), RoomElementLabel::other);
    EXPECT_EQ(RoomLabelOf(""), RoomElementLabel::other);
}

TEST(PlaneElementTest, CornersStayInPlaceAndTheFrameFacesTheSameSide) {
    // A wall whose facing side (+z in OpenXR) looks along OpenXR +x, i.e. scene +x.
    const XrPosef pose{{0, HALF, 0, HALF}, {-3, 1.25F, -1.5F}};
    const XrRect2Df rect{{-2.0F, -1.25F}, {5.0F, 2.5F}};
    const RoomElement wall = PlaneElement(RoomElementLabel::wall, pose, rect);
    ASSERT_TRUE(wall.rect.has_value());
    EXPECT_FALSE(wall.box.has_value());
    ExpectNear(wall.pose.Forward(), {1, 0, 0});
    ExpectNear(wall.pose.Up(), {0, 1, 0});
    // The OpenXR corner (x=-2, y=-1.25) lies at stage z = -1.5 + 2 = 0.5, scene z = -0.5; the far one at
    // stage z = -1.5 - 3 = -4.5, scene z = 4.5.
    const auto& r = *wall.rect;
    const Vec3 a = wall.pose.TransformPoint({r.offset.x, r.offset.y, 0});
    const Vec3 b = wall.pose.TransformPoint({r.offset.x + r.extent.x, r.offset.y + r.extent.y, 0});
    ExpectNear({std::min(a.z, b.z), std::min(a.y, b.y), 0}, {-0.5F, 0.0F, 0});
    ExpectNear({std::max(a.z, b.z), std::max(a.y, b.y), 0}, {4.5F, 2.5F, 0});
    EXPECT_NEAR(a.x, -3.0F, 1e-5F);
}

TEST(VolumeElementTest, AZUpBoxGetsAnUprightFrameWithTheSameCorners) {
    // Meta volumes stand on their frame's -z: the pose is at the top face, +z up.
    const XrPosef pose{{-HALF, 0, 0, HALF}, {0.5F, 0.75F, -2.0F}};
    const XrRect3DfFB box{{-0.6F, -0.4F, -0.75F}, {1.2F, 0.8F, 0.75F}};
    const RoomElement table = VolumeElement(RoomElementLabel::table, pose, box);
    ASSERT_TRUE(table.box.has_value());
    ExpectNear(table.pose.Up(), {0, 1, 0});
    ExpectNear(table.box->extent, {1.2F, 0.75F, 0.8F});
    ExpectNear(table.pose.TransformPoint(table.box->offset + table.box->extent * 0.5F), {0.5F, 0.375F, 2.0F});
    EXPECT_NEAR(table.pose.TransformPoint(table.box->offset).y, 0.0F, 1e-5F) << "stands on the floor";
}

TEST(VolumeElementTest, AnUprightBoxKeepsItsFrame) {
    const XrPosef pose{{0, 0, 0, 1}, {-2.0F, 0, -0.5F}};
    const XrRect3DfFB box{{-0.45F, 0, -1.0F}, {0.9F, 0.8F, 2.0F}};
    const RoomElement couch = VolumeElement(RoomElementLabel::couch, pose, box);
    ExpectNear(couch.pose.position, {-2.0F, 0, 0.5F});
    ExpectNear(couch.box->offset, {-0.45F, 0, -1.0F});
    ExpectNear(couch.box->extent, {0.9F, 0.8F, 2.0F});
}

}  // namespace
}  // namespace platform
