#include "evaluation/WalkableArea.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeosPolygon.h"

namespace roomevac {
namespace {

using Footprint = EvaluatedRun::Footprint;

/// An axis-aligned footprint from its lower and upper corner.
Footprint Box(float x0, float z0, float x1, float z1) {
    return {{{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}};
}

/// A run on the 20 m x 20 m floor with these obstacles, one person at each start and one exit each.
EvaluatedRun Room(std::vector<Footprint> obstacles,
                  const std::vector<platform::Vec2>& starts = {{0.0F, -8.0F}},
                  const std::vector<platform::Vec2>& exits = {{0.0F, 9.0F}}) {
    EvaluatedRun run;
    run.walkableMin = {-10.0F, -10.0F};
    run.walkableMax = {10.0F, 10.0F};
    run.arrivalRadius = 0.75F;
    run.obstacles = std::move(obstacles);
    for (const platform::Vec2& start : starts) {
        PersonResult person;
        person.id = static_cast<int>(run.results.people.size()) + 1;
        person.trajectory.push_back({0.0F, {start.x, 0.0F, start.y}, {0.0F, 0.0F, 1.0F}});
        run.results.people.push_back(person);
    }
    for (const platform::Vec2& exit : exits) {
        run.results.exits.push_back({exit.x, 0.0F, exit.y});
    }
    return run;
}

struct Layout {
    const char* name;
    std::vector<Footprint> obstacles;
    double area;  // square metres of the polygon written
    int holes;
};

class WalkableAreaLayouts : public testing::TestWithParam<Layout> {};

// Every layout gives one valid polygon, as GEOS itself (and so PedPy, which reads it with GEOS) checks.
TEST_P(WalkableAreaLayouts, IsOneValidPolygonOfTheFreeFloor) {
    const Layout& layout = GetParam();
    const WalkableArea walkable = WalkableArea::Of(Room(layout.obstacles));
    const GeosPolygon polygon(walkable.wkt);
    EXPECT_TRUE(polygon.Valid()) << walkable.wkt;
    EXPECT_NEAR(polygon.Area(), layout.area, 1e-3) << walkable.wkt;
    EXPECT_EQ(polygon.Holes(), layout.holes) << walkable.wkt;
    EXPECT_TRUE(walkable.noExit.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WalkableAreaLayouts,
    testing::Values(
        // Two boxes side by side make one hole.
        Layout{"SharedEdge", {Box(0, 0, 1, 1), Box(1, 0, 2, 1)}, 400.0 - 2.0, 1},
        // A wall from the floor's edge inwards is a notch in the outline, not a hole.
        Layout{"WallToTheEdge", {Box(-10, 0, -2, 0.2F)}, 400.0 - 1.6, 0},
        // Only the part on the floor counts.
        Layout{"PastTheEdge", {Box(9, 0, 12, 1)}, 400.0 - 1.0, 0},
        // A cross: the overlap counts once.
        Layout{"Crossing", {Box(-2, -0.5F, 2, 0.5F), Box(-0.5F, -2, 0.5F, 2)}, 400.0 - 7.0, 1},
        // A box of no size takes nothing.
        Layout{"ZeroSize", {Box(3, 3, 3, 3)}, 400.0, 0},
        // A box inside a box is the outer one.
        Layout{"Nested", {Box(-2, -2, 2, 2), Box(-1, -1, 1, 1)}, 400.0 - 16.0, 1},
        // A turned box.
        Layout{"Turned", {{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}}}, 400.0 - 2.0, 1},
        // Holes touching at a corner.
        Layout{"CornerToCorner", {Box(0, 0, 1, 1), Box(1, 1, 2, 2)}, 400.0 - 2.0, 2}),
    [](const testing::TestParamInfo<Layout>& layout) { return std::string(layout.param.name); });

TEST(WalkableArea, WritesThePieceThatHoldsThePeopleWhoCanLeaveAndNamesThoseWhoCannot) {
    // A wall across the floor at z = 0: person 1 is with the exit, persons 2 and 3 are not.
    const EvaluatedRun run =
        Room({Box(-10, -0.1F, 10, 0.1F)}, {{0.0F, 5.0F}, {0.0F, -5.0F}, {3.0F, -5.0F}}, {{0.0F, 9.0F}});
    const WalkableArea walkable = WalkableArea::Of(run);
    ASSERT_EQ(walkable.pieces.size(), 2U);
    EXPECT_EQ(walkable.noExit, (std::vector<int>{2, 3}));
    ASSERT_GE(walkable.written, 0);
    const WalkableArea::Piece& written = walkable.pieces[static_cast<std::size_t>(walkable.written)];
    EXPECT_EQ(written.people, std::vector<int>{1});
    EXPECT_EQ(written.exits, std::vector<int>{1});
    const GeosPolygon polygon(walkable.wkt);
    EXPECT_TRUE(polygon.Valid()) << walkable.wkt;
    EXPECT_TRUE(polygon.Covers(0.0, 5.0));
    EXPECT_FALSE(polygon.Covers(0.0, -5.0));
}

TEST(WalkableArea, PeopleAboveOrBelowTheFloorStandOnNoneOfIt) {
    EvaluatedRun run = Room({}, {{0.0F, 0.0F}, {1.0F, 0.0F}, {2.0F, 0.0F}});
    run.results.people[0].trajectory[0].position.y = 50.0F;
    run.results.people[2].trajectory[0].position.y = -50.0F;
    const WalkableArea walkable = WalkableArea::Of(run);
    EXPECT_EQ(walkable.offFloor, (std::vector<int>{1, 3}));
    EXPECT_EQ(walkable.pieces.at(0).people, std::vector<int>{2});
}

TEST(WalkableArea, FloorCoveredByABoxLeavesNothingAndEveryoneOff) {
    const WalkableArea walkable =
        WalkableArea::Of(Room({Box(-11, -11, 11, 11)}, {{0.0F, 0.0F}, {1.0F, 1.0F}}));
    EXPECT_EQ(walkable.wkt, "POLYGON EMPTY");
    EXPECT_EQ(walkable.written, -1);
    EXPECT_EQ(walkable.offFloor, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace roomevac
