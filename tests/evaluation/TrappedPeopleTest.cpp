#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evaluation/HeadlessEvacuation.h"
#include "persistence/SaveData.h"

namespace roomevac {
namespace {

/// An obstacle centred at (x, z) on the floor, `sx` wide along x, `sz` deep along z (the template's
/// pivot is its front left corner).
ObstacleData Box(float x, float z, float sx, float sz, float height = 2.0F) {
    ObstacleData box;
    box.localPos = {x + 0.5F * sx, 0.0F, z - 0.5F * sz};
    box.localScale = {sx, height, sz};
    return box;
}

CharacterData Person(float x, float z, float y = 0.0F) {
    CharacterData person;
    person.localPos = {x, y, z};
    return person;
}

/// A wall across the floor at z = 3 with a door of `width` metres at x = 0.
std::vector<ObstacleData> WallWithDoor(float width) {
    const float side = 10.0F - 0.5F * width;
    return {Box(-(0.5F * width + 0.5F * side), 3.0F, side, 0.2F),
            Box(0.5F * width + 0.5F * side, 3.0F, side, 0.2F)};
}

std::vector<ObstacleData> RingAround(float half) {
    return {Box(0, half, 2 * half, 0.2F), Box(0, -half, 2 * half, 0.2F), Box(half, 0, 0.2F, 2 * half),
            Box(-half, 0, 0.2F, 2 * half)};
}

const std::vector<CharacterData> FIVE{Person(-1, 0), Person(0, 0), Person(1, 0), Person(-0.5F, 1),
                                      Person(0.5F, 1)};

struct Room {
    const char* name;
    std::vector<ObstacleData> obstacles;
    std::vector<CharacterData> people;
    platform::Vec3 exit;
    std::vector<int> trapped;  // ids
    ParentData characterParent{};
};

SaveData Environment(const Room& room) {
    SaveData data;
    data.obstacleData = room.obstacles;
    data.characterData = room.people;
    data.characterParentData = room.characterParent;
    data.destinations = {room.exit};
    data.anchorUUID = "0123abcd-0000-4000-8000-00000000abcd";
    return data;
}

ParentData TurnedAboutX() {
    ParentData parent;
    parent.localRot = platform::Quat::Euler(90.0F, 0.0F, 0.0F);
    return parent;
}

class TrappedPeople : public testing::TestWithParam<Room> {};

// Whoever cannot reach its exit is trapped: no exit time, not out, and the run does not wait for it.
// Everyone else leaves as before, and the evacuation time is theirs.
TEST_P(TrappedPeople, AreNeverCountedAsOutAndTheRunSaysWho) {
    const Room& room = GetParam();
    HeadlessEvacuation::Setup setup;
    setup.seed = 1;
    setup.timeLimit = 60.0F;
    const EvaluatedRun run = HeadlessEvacuation::Run(Environment(room), setup);
    const EvacuationResults& results = run.results;
    ASSERT_EQ(results.people.size(), room.people.size());
    EXPECT_EQ(results.TrappedIds(), room.trapped);
    EXPECT_EQ(results.EveryoneOut(), room.trapped.empty());
    EXPECT_EQ(results.EvacuationTime().has_value(), room.trapped.size() < room.people.size());
    float end = 0.0F;
    for (const PersonResult& person : results.people) {
        SCOPED_TRACE(person.id);
        EXPECT_EQ(person.exitTime.has_value(), !person.trapped);
        end = std::max(end, person.trajectory.back().time);
    }
    EXPECT_TRUE(results.EgressCurve().size() + room.trapped.size() == room.people.size());
    // Nobody waits for the trapped: the run ends with the last one out, or at once.
    EXPECT_LT(end, 20.0F);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, TrappedPeople,
    testing::Values(
        // Five behind a door narrower than a body (0.5 m across); with a 1 m door they all leave.
        Room{"NarrowDoor", WallWithDoor(0.3F), FIVE, {0, 0, 5}, {1, 2, 3, 4, 5}},
        Room{"WideDoor", WallWithDoor(1.0F), FIVE, {0, 0, 5}, {}},
        // Two inside a closed ring of boxes, two outside it.
        Room{"ClosedRing",
             RingAround(2.0F),
             {Person(-0.5F, 0), Person(0.5F, 0), Person(-4, 0), Person(4, 0)},
             {0, 0, 6},
             {1, 2}},
        // Off the floor, above and below it, or carried off it by a parent turned on its side.
        Room{"HighAbove", {}, {Person(0, 0, 50), Person(2, 0)}, {0, 0, 5}, {1}},
        Room{"FarBelow", {}, {Person(0, 0, -50), Person(2, 0)}, {0, 0, 5}, {1}},
        Room{"ParentTurned90", {}, {Person(0, 3)}, {0, 0, 5}, {1}, TurnedAboutX()},
        // The only exit 390 m off the floor, farther than any floor the navigation mesh takes.
        Room{"ExitOffTheFloor", {}, FIVE, {0, 0, 400}, {1, 2, 3, 4, 5}},
        // A box as large as the floor over everyone.
        Room{"BoxOverEveryone", {Box(0, 0, 20, 20, 3)}, FIVE, {0, 0, 5}, {1, 2, 3, 4, 5}}),
    [](const testing::TestParamInfo<Room>& room) { return std::string(room.param.name); });

}  // namespace
}  // namespace roomevac
