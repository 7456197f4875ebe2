// Verification of the crowd against pedestrian data, in the manner of the RiMEA verification tests that
// pedestrian simulators run: each case plays a whole evacuation of the default scene and prints its figure
// ("figure: <case>: <ours> (expected <band>, <source>)").

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "EvacuationRoom.h"
#include "crowd/WeidmannSpeed.h"

namespace roomevac::testing {
namespace {

using platform::Vec3;

constexpr float WALL = 0.2F;  // thickness of the room walls, metres

void PrintFigure(const std::string& name, float ours, const std::string& expected) {
    std::cout << "figure: " << name << ": " << ours << " (expected " << expected << ")" << std::endl;
}

/// Everyone arrived, the panel shows the time the last one reached the exit (within a frame and its
/// rounding to 0.01 s), no two bodies on their way overlap by more than 10% of a diameter and nobody
/// walked through a wall.
void ExpectSoundEvacuation(const EvacuationRoom& room) {
    EXPECT_EQ(room.Arrived(), room.People().size());
    const std::optional<float> shown = room.ShownElapsedTime();
    ASSERT_TRUE(shown.has_value());
    EXPECT_NEAR(*shown, room.LastReachedExit(), EvacuationRoom::FRAME + 0.006F);
    std::cout << "  (" << room.People().size() << " people, worst overlap " << room.WorstOverlap()
              << " of a diameter, " << room.PointsInsideWalls() << " points inside walls)" << std::endl;
    EXPECT_LE(room.WorstOverlap(), 0.10F);
    EXPECT_EQ(room.PointsInsideWalls(), 0);
}

/// A 6 m x 6 m room (x and z within +-3) with one door of `door` metres in the middle of the left wall
/// and, when `twoDoors`, another in the right wall; exits 2 m outside each door.
void BuildSquareRoom(EvacuationRoom& room, bool twoDoors, float door) {
    const float half = 3.0F + WALL / 2.0F;
    const float segment = (2.0F * half + WALL - door) / 2.0F;
    const float segmentZ = (door + segment) / 2.0F;
    room.AddBlock({-2.0F, 0.0F, 2.0F}, 6, 5, 0.8F);
    room.AddWall({0.0F, half, 2.0F * half + WALL, WALL});
    room.AddWall({0.0F, -half, 2.0F * half + WALL, WALL});
    room.AddWall({-half, segmentZ, WALL, segment});
    room.AddWall({-half, -segmentZ, WALL, segment});
    room.AddExit({-5.0F, 0.0F, 0.0F});
    if (twoDoors) {
        room.AddWall({half, segmentZ, WALL, segment});
        room.AddWall({half, -segmentZ, WALL, segment});
        room.AddExit({5.0F, 0.0F, 0.0F});
    } else {
        room.AddWall({half, 0.0F, WALL, 2.0F * half + WALL});
    }
    // Fleeing from a fire in the middle, each half of the room takes the door on its side.
    room.AddFire({0.0F, 0.0F, 0.0F});
}

TEST(CrowdVerificationTest, StraightLineTravelTimeIsDistanceOverSpeed) {
    // RiMEA test 1: one person in a 2 m wide corridor keeps its speed (1.33 m/s) all the way.
    EvacuationRoom room({{"GaitSpeed.runSpeedMean", 1.33F}, {"GaitSpeed.runSpeedSpread", 0.0F}});
    room.AddWall({-1.0F - WALL / 2.0F, 0.0F, WALL, 18.0F});
    room.AddWall({1.0F + WALL / 2.0F, 0.0F, WALL, 18.0F});
    room.AddPerson({0.0F, 0.0F, -8.0F});
    room.AddExit({0.0F, 0.0F, 8.0F});

    ASSERT_TRUE(room.Evacuate(30.0F));

    // Up to the stopping distance, after speeding up at the agent's acceleration.
    const float walked = 16.0F - EvacuationRoom::STOPPING_DISTANCE;
    const float expected = walked / 1.33F + 1.33F / (2.0F * Templates::CharacterSettings{}.acceleration);
    const float travel = room.LastReachedExit();
    PrintFigure("straight line travel time, s", travel, std::to_string(expected) + " +-5%, distance / speed");
    EXPECT_NEAR(travel, expected, 0.05F * expected);
    ExpectSoundEvacuation(room);
}

TEST(CrowdVerificationTest, PeopleTurnACornerWithoutCuttingThroughTheWalls) {
    // RiMEA test 6: 20 odd people walk up a 2 m wide corridor that turns left; nobody passes a wall.
    EvacuationRoom room;
    room.AddWall({4.0F + WALL / 2.0F, -2.0F, WALL, 12.4F});               // outer wall of the way up
    room.AddWall({-2.0F, 4.0F + WALL / 2.0F, 12.4F, WALL});               // outer wall of the way left
    room.AddWall({2.0F - WALL / 2.0F, -3.0F, WALL, 10.0F});               // inner wall of the way up
    room.AddWall({-3.0F, 2.0F - WALL / 2.0F, 10.0F, WALL});               // inner wall of the way left
    room.AddWall({3.0F, -8.0F - WALL / 2.0F, 2.0F + 2.0F * WALL, WALL});  // closed behind the people
    room.AddBlock({2.4F, 0.0F, -1.0F}, 3, 7, 0.6F);
    room.AddExit({-6.0F, 0.0F, 3.0F});

    ASSERT_TRUE(room.Evacuate(60.0F)) << room.Arrived() << " of " << room.People().size() << " arrived";

    PrintFigure("corner: trajectory points inside a wall", static_cast<float>(room.PointsInsideWalls()),
                "0, RiMEA test 6");
    ExpectSoundEvacuation(room);
}

/// Seconds until a 6 m x 6 m room of 30 is empty through one or two 1 m doors.
float SquareRoomEvacuation(bool twoDoors, const nlohmann::json& settings) {
    EvacuationRoom room(settings);
    BuildSquareRoom(room, twoDoors, 1.0F);
    EXPECT_TRUE(room.Evacuate(120.0F)) << room.Arrived() << " of " << room.People().size() << " arrived";
    ExpectSoundEvacuation(room);
    return room.ShownElapsedTime().value_or(0.0F);
}

TEST(CrowdVerificationTest, TwoDoorsEmptyTheRoomAboutTwiceAsFastAsOne) {
    const float one = SquareRoomEvacuation(false, nlohmann::json::object());
    const float two = SquareRoomEvacuation(true, nlohmann::json::object());
    PrintFigure("6 m x 6 m room of 30, fleeing, one 1 m door: evacuation time, s", one, "");
    PrintFigure("6 m x 6 m room of 30, fleeing, two 1 m doors: evacuation time, s", two, "");
    PrintFigure("fleeing: one door / two doors", one / two, "1.6-2.4; peer running 2.0");
    // Walking, for the comparison with the peer.
    const nlohmann::json walking{{"GaitSpeed.runSpeedMean", 1.34F}, {"GaitSpeed.runSpeedSpread", 0.26F}};
    PrintFigure("walking: one door / two doors",
                SquareRoomEvacuation(false, walking) / SquareRoomEvacuation(true, walking),
                "peer walking 2.1");
    EXPECT_GE(one / two, 1.6F);
    EXPECT_LE(one / two, 2.4F);
}

struct Range {
    float low;
    float high;

    [[nodiscard]] bool Holds(float value) const { return value >= low && value <= high; }
    /// Within the range, or within `share` of its nearer end.
    [[nodiscard]] bool Near(float value, float share) const {
        return value >= low * (1.0F - share) && value <= high * (1.0F + share);
    }
    [[nodiscard]] std::string Text() const {
        return std::to_string(low).substr(0, 4) + "-" + std::to_string(high).substr(0, 4);
    }
};

/// Empirical flows through bottlenecks of 0.8 m to 2 m (Seyfried et al. 2009, Transp. Sci. 43:395;
/// Kretz et al. 2006, J. Stat. Mech. P10014; Müller's and Nagai's data as compiled there), P/(m s).
constexpr Range EMPIRICAL_FLOW{1.3F, 1.9F};

struct BottleneckCase {
    float gap;       // metres between the walls
    Range peerRun;   // JuPedSim 1.4.2, collision-free speed model, 30 people, running at 3 m/s
    Range peerWalk;  // the same, walking at 1.34 m/s
};

class BottleneckTest : public ::testing::TestWithParam<BottleneckCase> {};

/// 30 people waiting in a 5 m wide room pass a gap of the front wall to an exit 3 m beyond it; the flow
/// through the gap is (people - 1) / (time between the first and the last passage) / gap.
float BottleneckFlow(float gap, const nlohmann::json& settings) {
    EvacuationRoom room(settings);
    const float side = (5.0F + 2.0F * WALL - gap) / 2.0F;
    const float sideX = (gap + side) / 2.0F;
    room.AddWall({-sideX, WALL / 2.0F, side, WALL});
    room.AddWall({sideX, WALL / 2.0F, side, WALL});
    room.AddWall({-2.5F - WALL / 2.0F, -3.5F, WALL, 7.0F});
    room.AddWall({2.5F + WALL / 2.0F, -3.5F, WALL, 7.0F});
    room.AddWall({0.0F, -7.0F - WALL / 2.0F, 5.0F + 2.0F * WALL, WALL});
    room.AddBlock({-1.75F, 0.0F, -1.5F}, 6, 5, 0.7F);
    room.AddExit({0.0F, 0.0F, 3.0F});

    EXPECT_TRUE(room.Evacuate(120.0F)) << room.Arrived() << " of 30 arrived";
    ExpectSoundEvacuation(room);
    const std::vector<float> passed = room.CrossingTimes(WALL / 2.0F);
    EXPECT_EQ(passed.size(), 30U);
    if (passed.size() < 2) {
        return 0.0F;
    }
    return static_cast<float>(passed.size() - 1) / (passed.back() - passed.front()) / gap;
}

TEST_P(BottleneckTest, FlowThroughTheGapIsThatOfPeople) {
    const BottleneckCase c = GetParam();
    const std::string gap = std::to_string(c.gap).substr(0, 3);
    // Walking people (the walking gait's speeds): the empirical flows are those of walking people.
    const float walking =
        BottleneckFlow(c.gap, {{"GaitSpeed.runSpeedMean", 1.34F}, {"GaitSpeed.runSpeedSpread", 0.26F}});
    PrintFigure("bottleneck " + gap + " m, walking: flow, P/(m s)", walking,
                EMPIRICAL_FLOW.Text() + " empirical (" + (EMPIRICAL_FLOW.Holds(walking) ? "in" : "OUT") +
                    "); peer walking " + c.peerWalk.Text());
    // Fleeing, beside it: hurried people (1.8 m/s), against the peer running.
    const float fleeing = BottleneckFlow(c.gap, nlohmann::json::object());
    PrintFigure("bottleneck " + gap + " m, fleeing: flow, P/(m s)", fleeing,
                "peer running " + c.peerRun.Text());
    // Everyone passes every gap (BottleneckFlow checks); from 1 m up the walking flow is that of people.
    if (c.gap >= 1.0F) {
        EXPECT_TRUE(EMPIRICAL_FLOW.Holds(walking)) << walking;
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, BottleneckTest,
                         ::testing::Values(BottleneckCase{0.8F, {1.13F, 1.28F}, {0.78F, 1.00F}},
                                           BottleneckCase{1.0F, {1.00F, 1.31F}, {0.74F, 1.15F}},
                                           BottleneckCase{1.4F, {1.09F, 2.01F}, {0.88F, 1.43F}},
                                           BottleneckCase{2.0F, {1.05F, 1.57F}, {0.95F, 1.22F}}),
                         [](const auto& info) {
                             return "gap" +
                                    std::to_string(static_cast<int>(std::lround(info.param.gap * 10)));
                         });

/// Weidmann's speed at `density` persons/m² for a free speed of 1.34 m/s.
float WeidmannSpeedAt(float density) {
    return 1.34F * WeidmannSpeed{}.SpeedFactor(density);
}

/// RiMEA test 4 analogue: a block of walking people at `density` fills 10 m of a 2 m wide corridor; the
/// density and speed in a 4 m long measuring area in its rear half, while the block passes through it.
EvacuationRoom::AreaMeasure CorridorMeasure(float density) {
    EvacuationRoom room({{"GaitSpeed.runSpeedMean", 1.34F}, {"GaitSpeed.runSpeedSpread", 0.26F}});
    room.AddWall({-1.0F - WALL / 2.0F, 0.0F, WALL, 20.0F});
    room.AddWall({1.0F + WALL / 2.0F, 0.0F, WALL, 20.0F});
    // Four files, the bodies side by side; rows as far apart as the density asks.
    const float rowSpacing = 2.0F / density;
    for (float z = -9.0F; z <= 1.0F; z += rowSpacing) {
        for (const float x : {-0.75F, -0.25F, 0.25F, 0.75F}) {
            room.AddPerson({x, 0.0F, z});
        }
    }
    room.AddExit({0.0F, 0.0F, 9.5F});
    room.Evacuate(5.5F);
    return room.MeasureArea({0.0F, -4.0F, 2.0F, 4.0F}, 1.5F, 5.5F);
}

TEST(CrowdVerificationTest, SpeedFollowsWeidmannsFundamentalDiagramInACorridor) {
    for (const float density : {0.5F, 1.0F, 1.5F, 2.0F, 2.5F, 3.0F, 3.5F}) {
        const EvacuationRoom::AreaMeasure measured = CorridorMeasure(density);
        const float expected = WeidmannSpeedAt(measured.density);
        const float ratio = measured.speed / expected;
        PrintFigure("corridor at " + std::to_string(density).substr(0, 3) + " P/m2 (measured " +
                        std::to_string(measured.density).substr(0, 4) + "): speed / Weidmann's",
                    ratio, "0.8-1.2, Weidmann 1993; measured as in RiMEA test 4");
        EXPECT_GT(measured.density, 0.0F) << density;
        EXPECT_NEAR(ratio, 1.0F, 0.2F) << density;
    }
}

/// A RiMEA test 9 room: `length` x `width` metres (x and z about the origin) holding `columns` x `rows`
/// people 0.6 m apart in its middle, with two 1 m doors near the ends of each short wall, or only those of
/// the left wall; an exit 0.6 m outside each door.
struct LargeRoom {
    float length;
    float width;
    int columns;
    int rows;
};

float LargeRoomEvacuation(const LargeRoom& size, bool fourExits, float timeout) {
    EvacuationRoom room(nlohmann::json::object(), size.length + 4.0F);
    const float halfX = size.length / 2.0F + WALL / 2.0F;
    const float halfZ = size.width / 2.0F + WALL / 2.0F;
    const float doorZ = size.width / 2.0F - 1.5F;  // door centres, +-
    room.AddWall({0.0F, halfZ, 2.0F * halfX + WALL, WALL});
    room.AddWall({0.0F, -halfZ, 2.0F * halfX + WALL, WALL});
    for (const float side : {-1.0F, 1.0F}) {
        const float x = side * halfX;
        if (side > 0.0F && !fourExits) {
            room.AddWall({x, 0.0F, WALL, 2.0F * halfZ + WALL});
            continue;
        }
        // Wall pieces: below the lower door, between the doors, above the upper door.
        const float outer = halfZ + WALL / 2.0F - (doorZ + 0.5F);
        room.AddWall({x, -(doorZ + 0.5F + outer / 2.0F), WALL, outer});
        room.AddWall({x, doorZ + 0.5F + outer / 2.0F, WALL, outer});
        room.AddWall({x, 0.0F, WALL, 2.0F * (doorZ - 0.5F)});
    }
    const float spacing = 0.6F;
    room.AddBlock({-spacing * static_cast<float>(size.columns - 1) / 2.0F, 0.0F,
                   spacing * static_cast<float>(size.rows - 1) / 2.0F},
                  size.columns, size.rows, spacing);
    for (const float side : {-1.0F, 1.0F}) {
        if (side > 0.0F && !fourExits) {
            continue;
        }
        room.AddExit({side * (halfX + 0.6F), 0.0F, -doorZ});
        room.AddExit({side * (halfX + 0.6F), 0.0F, doorZ});
    }
    const bool done = room.Evacuate(timeout);
    const std::string exits = fourExits ? "4 exits" : "2 exits";
    std::cout << "  " << exits << ": " << room.Arrived() << " of " << room.People().size() << " out"
              << std::endl;
    EXPECT_TRUE(done) << room.Arrived() << " of " << room.People().size() << " arrived";
    ExpectSoundEvacuation(room);
    return room.LastReachedExit();
}

/// The full RiMEA test 9 (1000 people, 30 m x 20 m) with ROOMEVAC_CROWD_FULL=1; a 360 people room of
/// 18 m x 12 m otherwise, which keeps the verification run short.
LargeRoom LargeRoomSize() {
    const char* full = std::getenv("ROOMEVAC_CROWD_FULL");
    if (full != nullptr && std::string(full) == "1") {
        return {30.0F, 20.0F, 40, 25};
    }
    return {18.0F, 12.0F, 24, 15};
}

TEST(CrowdVerificationTest, ALargeRoomEmptiesAboutTwiceAsFastThroughFourExitsAsThroughTwo) {
    // RiMEA test 9: without fires everyone takes the nearest exit; closing half the exits about doubles
    // the time.
    const LargeRoom size = LargeRoomSize();
    const float four = LargeRoomEvacuation(size, true, 600.0F);
    const float two = LargeRoomEvacuation(size, false, 900.0F);
    const std::string room = std::to_string(size.columns * size.rows) + " people in " +
                             std::to_string(static_cast<int>(size.length)) + " m x " +
                             std::to_string(static_cast<int>(size.width)) + " m";
    PrintFigure(room + ", 4 exits: evacuation time, s", four, "");
    PrintFigure(room + ", 2 exits: evacuation time, s", two, "");
    PrintFigure(room + ": 2 exits / 4 exits", two / four, "1.6-2.4, RiMEA test 9");
    EXPECT_GE(two / four, 1.6F);
    EXPECT_LE(two / four, 2.4F);
}

TEST(CrowdVerificationTest, TheJamFormsBeforeTheDoorNotInTheCorridorBehindIt) {
    // RiMEA test 12: 150 people leave a room through a 1 m door into a 2 m wide corridor; the door holds
    // them back, and the corridor behind it stays loose.
    EvacuationRoom room;
    room.AddWall({-5.0F - WALL / 2.0F, -7.0F, WALL, 6.4F});  // the room's sides; the floor's rim is its back
    room.AddWall({5.0F + WALL / 2.0F, -7.0F, WALL, 6.4F});
    const float front = -4.0F + WALL / 2.0F;
    room.AddWall({-2.85F, front, 4.7F + WALL, WALL});  // the front wall, with a 1 m door in its middle
    room.AddWall({2.85F, front, 4.7F + WALL, WALL});
    room.AddWall({-1.0F - WALL / 2.0F, 0.1F, WALL, 7.8F});  // the corridor, open at its far end
    room.AddWall({1.0F + WALL / 2.0F, 0.1F, WALL, 7.8F});
    room.AddBlock({-3.85F, 0.0F, -4.6F}, 15, 10, 0.55F);
    room.AddExit({0.0F, 0.0F, 5.0F});

    ASSERT_TRUE(room.Evacuate(200.0F)) << room.Arrived() << " of " << room.People().size() << " arrived";

    const float end = room.LastReachedExit();
    const float before = room.MeasureArea({0.0F, -4.5F, 2.0F, 1.0F}, 5.0F, 0.6F * end).density;
    const float corridor = room.MeasureArea({0.0F, 0.0F, 2.0F, 2.0F}, 5.0F, 0.6F * end).density;
    PrintFigure("before the door: density, P/m2", before, "a jam, RiMEA test 12");
    PrintFigure("in the corridor: density, P/m2", corridor, "loose, below that before the door");
    ExpectSoundEvacuation(room);
    EXPECT_GT(before, 2.0F);
    EXPECT_LT(corridor, 1.5F);
    EXPECT_GT(before, 2.0F * corridor);
}

struct CrowdSizeCase {
    int columns;
    int rows;
};

class CrowdSizeTest : public ::testing::TestWithParam<CrowdSizeCase> {};

TEST_P(CrowdSizeTest, EveryoneReachesTheExitOnTheOpenFloor) {
    // People who arrived make room: those behind them walk on into the exit.
    const CrowdSizeCase size = GetParam();
    EvacuationRoom room;
    room.AddBlock({-0.35F * static_cast<float>(size.columns - 1), 0.0F, 0.0F}, size.columns, size.rows, 0.7F);
    room.AddExit({0.0F, 0.0F, 6.0F});

    ASSERT_TRUE(room.Evacuate(120.0F)) << room.Arrived() << " of " << room.People().size() << " arrived";

    PrintFigure(std::to_string(room.People().size()) + " people to one exit: evacuation time, s",
                *room.ShownElapsedTime(), "everyone arrives; shown within a frame of the last arrival");
    PrintFigure(std::to_string(room.People().size()) + " people: worst overlap, share of a diameter",
                room.WorstOverlap(), "<= 0.10");
    ExpectSoundEvacuation(room);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrowdSizeTest,
                         ::testing::Values(CrowdSizeCase{5, 4}, CrowdSizeCase{6, 5}, CrowdSizeCase{10, 10}),
                         [](const auto& info) {
                             return "people" + std::to_string(info.param.columns * info.param.rows);
                         });

}  // namespace
}  // namespace roomevac::testing
