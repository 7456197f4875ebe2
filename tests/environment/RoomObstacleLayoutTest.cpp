#include "environment/RoomObstacleLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/math/Quat.h"

namespace roomevac {
namespace {

using platform::Quat;
using platform::RoomElement;
using platform::RoomElementLabel;
using platform::Vec3;

/// What an obstacle box covers, as the obstacle template's unit box (-1..0, 0..1, 0..1) placed by it.
struct Extent {
    Vec3 low;
    Vec3 high;
};

Extent Covered(const RoomObstacleLayout::Box& box) {
    Extent extent{{1e9F, 1e9F, 1e9F}, {-1e9F, -1e9F, -1e9F}};
    for (const float x : {-1.0F, 0.0F}) {
        for (const float y : {0.0F, 1.0F}) {
            for (const float z : {0.0F, 1.0F}) {
                const Vec3 p =
                    box.position + box.rotation * Vec3{x * box.scale.x, y * box.scale.y, z * box.scale.z};
                extent.low = {std::min(extent.low.x, p.x), std::min(extent.low.y, p.y),
                              std::min(extent.low.z, p.z)};
                extent.high = {std::max(extent.high.x, p.x), std::max(extent.high.y, p.y),
                               std::max(extent.high.z, p.z)};
            }
        }
    }
    return extent;
}

/// A plane whose lower edge runs through `center`, `width` wide along it, facing `inward`.
RoomElement Plane(RoomElementLabel label, Vec3 center, Vec3 inward, float width, float height) {
    RoomElement element;
    element.label = label;
    element.pose = {center, Quat::LookRotation(inward)};
    element.rect = RoomElement::Rect{{-width / 2.0F, 0.0F}, {width, height}};
    return element;
}

/// The back wall of a room: along x from -2 to 2 at z 0, 2.5 m high, facing +z into the room.
RoomElement BackWall() {
    return Plane(RoomElementLabel::wall, {0.0F, 0.0F, 0.0F}, Vec3::Forward(), 4.0F, 2.5F);
}

void ExpectExtent(const Extent& actual, const Extent& expected) {
    constexpr float EPS = 1e-4F;
    EXPECT_NEAR(actual.low.x, expected.low.x, EPS);
    EXPECT_NEAR(actual.low.y, expected.low.y, EPS);
    EXPECT_NEAR(actual.low.z, expected.low.z, EPS);
    EXPECT_NEAR(actual.high.x, expected.high.x, EPS);
    EXPECT_NEAR(actual.high.y, expected.high.y, EPS);
    EXPECT_NEAR(actual.high.z, expected.high.z, EPS);
}

std::vector<Extent> SortedExtents(const RoomObstacleLayout& layout) {
    std::vector<Extent> extents;
    for (const RoomObstacleLayout::Box& box : layout.obstacles) {
        extents.push_back(Covered(box));
    }
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.low.x < b.low.x; });
    return extents;
}

struct WallCase {
    const char* what;
    std::vector<RoomElement> doors;
    std::vector<Extent> expected;  // sorted along x
};

void PrintTo(const WallCase& row, std::ostream* out) {
    *out << row.what;
}

class WallTest : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallTest, StandsBehindTheWallAndLeavesItsDoorFramesOpen) {
    std::vector<RoomElement> elements{BackWall()};
    elements.insert(elements.end(), GetParam().doors.begin(), GetParam().doors.end());
    RoomObstacleLayout::Settings settings;
    settings.wallThickness = 0.1F;

    const RoomObstacleLayout layout = RoomObstacleLayout::FromElements(elements, settings);

    const std::vector<Extent> extents = SortedExtents(layout);
    ASSERT_EQ(extents.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < extents.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        ExpectExtent(extents[i], GetParam().expected[i]);
        // Every box is upright and turned about the vertical only.
        EXPECT_NEAR((layout.obstacles[i].rotation * Vec3::Up()).y, 1.0F, 1e-5F);
    }
}

const RoomElementLabel DOOR = RoomElementLabel::doorFrame;

INSTANTIATE_TEST_SUITE_P(
    Cases, WallTest,
    ::testing::Values(
        // Without doors: one box the wall's length, behind it (z -0.1..0), as high as the wall.
        WallCase{"noDoor", {}, {{{-2.0F, 0.0F, -0.1F}, {2.0F, 2.5F, 0.0F}}}},
        // A door 1 m wide about x 1 leaves the stretches beside it.
        WallCase{"oneDoor",
                 {Plane(DOOR, {1.0F, 0.0F, 0.0F}, Vec3::Forward(), 1.0F, 2.0F)},
                 {{{-2.0F, 0.0F, -0.1F}, {0.5F, 2.5F, 0.0F}}, {{1.5F, 0.0F, -0.1F}, {2.0F, 2.5F, 0.0F}}}},
        // A door at the wall's end leaves one stretch; the sliver of 2 cm beyond it is left out.
        WallCase{"doorAtTheEnd",
                 {Plane(DOOR, {1.49F, 0.0F, 0.0F}, Vec3::Forward(), 1.0F, 2.0F)},
                 {{{-2.0F, 0.0F, -0.1F}, {0.99F, 2.5F, 0.0F}}}},
        // A door frame facing out of the room opens its wall just as well.
        WallCase{"doorFacingOut",
                 {Plane(DOOR, {-1.0F, 0.0F, 0.02F}, Vec3{0.0F, 0.0F, -1.0F}, 0.8F, 2.0F)},
                 {{{-2.0F, 0.0F, -0.1F}, {-1.4F, 2.5F, 0.0F}}, {{-0.6F, 0.0F, -0.1F}, {2.0F, 2.5F, 0.0F}}}},
        // Door frames of other walls do not open this one: one across it, one far in front of it.
        WallCase{"otherWallsDoors",
                 {Plane(DOOR, {1.0F, 0.0F, 1.0F}, Vec3::Right(), 1.0F, 2.0F),
                  Plane(DOOR, {0.0F, 0.0F, 2.0F}, Vec3::Forward(), 1.0F, 2.0F)},
                 {{{-2.0F, 0.0F, -0.1F}, {2.0F, 2.5F, 0.0F}}}}),
    [](const ::testing::TestParamInfo<WallCase>& row) { return std::string(row.param.what); });

TEST(RoomObstacleLayoutTest, FurnitureStandsOnTheFloorUpToItsTopWithinItsFootprint) {
    // A table 1.6 m x 0.8 m and 0.75 m high, turned a quarter about the vertical, standing a little
    // above a floor at 0.02: the box reaches down to the floor.
    RoomElement table;
    table.label = RoomElementLabel::table;
    table.pose = {{1.0F, 0.05F, 2.0F}, Quat::Euler(0.0F, 90.0F, 0.0F)};
    table.box = RoomElement::Box{{-0.8F, 0.0F, -0.4F}, {1.6F, 0.7F, 0.8F}};
    RoomObstacleLayout::Settings settings;
    settings.floorHeight = 0.02F;

    const RoomObstacleLayout layout = RoomObstacleLayout::FromElements({table}, settings);

    ASSERT_EQ(layout.obstacles.size(), 1U);
    ExpectExtent(Covered(layout.obstacles[0]), {{0.6F, 0.02F, 1.2F}, {1.4F, 0.75F, 2.8F}});
    EXPECT_TRUE(layout.exits.empty());
}

TEST(RoomObstacleLayoutTest, WithAClearanceTheBoxesShareNoFaceWithWhatTheyStandFor) {
    RoomElement table;
    table.label = RoomElementLabel::table;
    table.pose = {{1.0F, 0.05F, 2.0F}, Quat::Euler(0.0F, 90.0F, 0.0F)};
    table.box = RoomElement::Box{{-0.8F, 0.0F, -0.4F}, {1.6F, 0.7F, 0.8F}};
    RoomObstacleLayout::Settings settings;
    settings.floorHeight = 0.02F;
    settings.clearance = 0.01F;

    const RoomObstacleLayout layout = RoomObstacleLayout::FromElements({table, BackWall()}, settings);

    ASSERT_EQ(layout.obstacles.size(), 2U);
    // Around the table on every side but the floor.
    ExpectExtent(Covered(layout.obstacles[0]), {{0.59F, 0.02F, 1.19F}, {1.41F, 0.76F, 2.81F}});
    // The wall's box reaches a little into the room and above the wall.
    const auto wall = Covered(layout.obstacles[1]);
    EXPECT_NEAR(wall.high.z, 0.01F, 1e-4F);
}

TEST(RoomObstacleLayoutTest, EachDoorFrameGivesAnExitOutsideItOnTheFloor) {
    RoomObstacleLayout::Settings settings;
    settings.floorHeight = 0.02F;
    settings.exitDistance = 2.0F;
    const std::vector<RoomElement> elements{
        BackWall(),
        Plane(DOOR, {1.0F, 0.0F, 0.0F}, Vec3::Forward(), 1.0F, 2.0F),
        Plane(DOOR, {3.0F, 0.0F, 1.5F}, Vec3{-1.0F, 0.0F, 0.0F}, 0.9F, 2.0F),
        // Window frames, floor and ceiling make nothing.
        Plane(RoomElementLabel::windowFrame, {-1.0F, 1.0F, 0.0F}, Vec3::Forward(), 1.0F, 1.0F),
        Plane(RoomElementLabel::floor, {0.0F, 0.0F, 1.0F}, Vec3::Up(), 4.0F, 3.0F),
        Plane(RoomElementLabel::ceiling, {0.0F, 2.5F, 1.0F}, Vec3{0.0F, -1.0F, 0.0F}, 4.0F, 3.0F),
    };

    const RoomObstacleLayout layout = RoomObstacleLayout::FromElements(elements, settings);

    ASSERT_EQ(layout.exits.size(), 2U);
    EXPECT_LT(Vec3::Distance(layout.exits[0], {1.0F, 0.02F, -2.0F}), 1e-4F);
    EXPECT_LT(Vec3::Distance(layout.exits[1], {5.0F, 0.02F, 1.5F}), 1e-4F);
    EXPECT_EQ(layout.obstacles.size(), 2U);  // the back wall beside its door
}

}  // namespace
}  // namespace roomevac
