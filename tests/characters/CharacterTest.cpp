/*
 * Checks how one person in a test room picks an exit, runs there, reports closeness and arrival,
 * and is reset, halted, recovered and restyled. Destinations go in through the manager or the
 * character; StartFleeing picks one and hands it to the agent on the same node. The frame step
 * driven by Tick then compares the agent's remaining distance with two limits, 2 x 0.5 = 1.0 m for
 * closeness and 0.5 m for arrival. The target is picked when StartFleeing is called, so
 * destinations have to be added before it. Gait, target and flags change within the calls
 * themselves, which is why many checks follow without a tick.
 */
#include "characters/Character.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/CharacterRoom.h"
#include "platform/scene/Log.h"

namespace roomevac::testing {
namespace {

using platform::Vec3;

// The character stands at the origin; destinations and fires lie around it.
constexpr Vec3 HERE{0.0F, 0.0F, 0.0F};
// The destinations lie 3 m out, well beyond the 1.0 m closeness limit, so a person starting at the
// origin has to cover ground before anything is reported.
constexpr Vec3 EAST{3.0F, 0.0F, 0.0F};
constexpr Vec3 WEST{-3.0F, 0.0F, 0.0F};
constexpr Vec3 NORTH{0.0F, 0.0F, 3.0F};
constexpr Vec3 SOUTH{0.0F, 0.0F, -3.0F};
// 3 x sqrt(0.5) = 2.1213 on both axes, which keeps this diagonal destination 3 m away like the
// others.
constexpr Vec3 SOUTH_WEST{-2.1213F, 0.0F, -2.1213F};
constexpr Vec3 FIRE_EAST{4.0F, 0.0F, 0.0F};
constexpr Vec3 FIRE_NORTH{0.0F, 0.0F, 4.0F};

// GoogleTest builds a new fixture object for each test, so destinations, counters and scene time
// do not carry over from one test to the next.
class CharacterTest : public ::testing::Test, public CharacterRoom {};

struct FlightCase {
    std::string name;
    std::vector<Vec3> fires;
    std::vector<Vec3> destinations;
    // Index into `destinations` of the expected target, in the order they are added.
    std::size_t chosen;
};

class FlightTargetTest : public ::testing::TestWithParam<FlightCase>, public CharacterRoom {};

// A destination's score sums, over the fires, the dot product of the unit directions from the
// character to the destination and to the fire, with positive products doubled. The lowest sum
// wins, so running towards a fire costs more than running away from one gains.
TEST_P(FlightTargetTest, RunsToTheLowestScore) {
    const FlightCase& row = GetParam();
    platform::Node& node = AddCharacter(HERE);
    for (const Vec3& destination : row.destinations) {
        // With false the person keeps standing; true would send it walking to the new destination,
        // which would mix a second gait into the checks below.
        characters->AddDestination(destination, false);
    }
    Tick();

    CharacterOf(node).StartFleeing(row.fires);

    // No tick lies between the call and these checks: the flag, the running gait and the agent's
    // target are all set by StartFleeing itself.
    EXPECT_TRUE(CharacterOf(node).fleeing);
    EXPECT_TRUE(IsRunning(node));
    EXPECT_FALSE(IsWalking(node));
    const Vec3 target = AgentOf(node).GetDestination();
    EXPECT_LT(Vec3::Distance(target, row.destinations[row.chosen]), 0.05F) << target;
}

// Distances do not enter the score, as directions are normalised. In the doubling case both fires
// are 3 m away, so east gives 1.5 / 3 = 0.5 and -2.7 / 3 = -0.9.
INSTANTIATE_TEST_SUITE_P(
    Scores, FlightTargetTest,
    ::testing::Values(
        // Without fires every score is 0: the first destination.
        FlightCase{"noFiresFirstDestination", {}, {EAST, WEST, NORTH}, 0},
        // Fire east: north scores 0, west -1.
        FlightCase{"awayFromTheFire", {FIRE_EAST}, {NORTH, WEST}, 1},
        // East has dot products +0.5 and -0.9: 2 x 0.5 - 0.9 = +0.1 loses to the 0 of standing still;
        // counted once it would score -0.4 and win.
        FlightCase{"positiveDotProductsCountDouble",
                   {{1.5F, 0.0F, 2.598076F}, {-2.7F, 0.0F, -1.307670F}},
                   {EAST, HERE},
                   1},
        // A destination where the character stands has the zero direction and scores 0, below +2.
        FlightCase{"zeroDirectionDestinationScoresZero", {FIRE_EAST}, {EAST, HERE}, 1},
        // A fire where the character stands adds nothing; the other fire decides.
        FlightCase{"zeroDirectionFireAddsNothing", {HERE, FIRE_EAST}, {EAST, WEST}, 1},
        // North and south both score 0: the lower index.
        FlightCase{"tiesGoToTheLowestIndex", {FIRE_EAST}, {EAST, NORTH, SOUTH}, 1},
        // Fires east and north: east and north score 2, south-west -1.41.
        FlightCase{"twoFiresAddUp", {FIRE_EAST, FIRE_NORTH}, {EAST, SOUTH_WEST, NORTH}, 1}),
    CaseName{});

// The flight flag goes on even with nowhere to run, but no gait starts. The path left by the reset
// ends where the person stands, so its remaining distance alone would pass for closeness; the
// counter must stay at 0 all the same.
TEST_F(CharacterTest, WithoutDestinationsAFleeingCharacterStandsAndNeverReports) {
    platform::Node& node = AddCharacter({1.0F, 0.0F, 1.0F});
    Tick();
    // A reset gives the agent a path to its own starting place.
    CharacterOf(node).ResetToStartingPos();
    Tick(5);

    CharacterOf(node).StartFleeing({FIRE_EAST});
    Tick(60);

    EXPECT_TRUE(CharacterOf(node).fleeing);
    EXPECT_FALSE(CharacterOf(node).closeToDestination);
    EXPECT_EQ(characters->charactersCloseToDestination, 0);
    EXPECT_FALSE(IsRunning(node));
    EXPECT_LT(Vec3::Distance(node.GetPosition(), {1.0F, 0.0F, 1.0F}), 0.05F);
}

TEST_F(CharacterTest, SecondStartFleeingIsIgnored) {
    platform::Node& node = AddCharacter(HERE);
    characters->AddDestination(EAST, false);
    characters->AddDestination(WEST, false);
    Character& character = CharacterOf(node);
    // Without fires both destinations score 0 and the first one, east, is taken.
    character.StartFleeing({});
    ASSERT_LT(Vec3::Distance(AgentOf(node).GetDestination(), EAST), 0.05F);

    // This fire would send it west.
    character.StartFleeing({FIRE_EAST});

    // Scored afresh, east would get +2 and west -1, so a target still in the east shows that the
    // second call changed nothing.
    EXPECT_LT(Vec3::Distance(AgentOf(node).GetDestination(), EAST), 0.05F);
}

TEST_F(CharacterTest, ReportsClosenessOnceWithinTheThresholdAndStopsOnArrival) {
    platform::Node& node = AddCharacter(HERE);
    characters->AddDestination(NORTH, false);
    Tick();
    Character& character = CharacterOf(node);
    const platform::NavMeshAgent& agent = AgentOf(node);
    // The limits checked below rest on these two values, so the test stops here if the room's
    // settings did not reach the character and its agent.
    ASSERT_EQ(character.closeThresholdMultiplier, 2.0F);
    ASSERT_EQ(agent.stoppingDistance, STOPPING_DISTANCE);
    character.StartFleeing({});

    // The frame step reads the agent as the previous frame left it.
    std::optional<int> reportFrame;
    std::optional<int> arrivalFrame;
    // The bound of 300 frames keeps a person who never arrives from hanging the test; the asserts
    // after the loop then fail.
    for (int frame = 0; frame < 300 && !arrivalFrame; ++frame) {
        // These three are read before the tick because they are what the character's step will
        // judge; read afterwards, they would already include the agent's next move.
        const bool pending = agent.PathPending();
        const bool hasPath = agent.HasPath();
        const float remaining = agent.RemainingDistance();
        Tick();
        if (!reportFrame && characters->charactersCloseToDestination == 1) {
            reportFrame = frame;
            EXPECT_TRUE(hasPath);
            EXPECT_LE(remaining, 2.0F * STOPPING_DISTANCE);
        } else if (!reportFrame) {
            // Together with the branch above this pins the exact frame: as long as nothing is
            // reported, there was no path or more than 1.0 m was left.
            EXPECT_TRUE(!hasPath || remaining > 2.0F * STOPPING_DISTANCE) << "frame " << frame;
        }
        if (!IsRunning(node)) {
            arrivalFrame = frame;
            // The distance left says nothing reliable while a path is still being worked out, so
            // arrival must wait until it is no longer pending.
            EXPECT_FALSE(pending);
            EXPECT_LE(remaining, STOPPING_DISTANCE);
        } else {
            EXPECT_TRUE(pending || remaining > STOPPING_DISTANCE) << "frame " << frame;
        }
    }
    ASSERT_TRUE(reportFrame.has_value());
    ASSERT_TRUE(arrivalFrame.has_value());
    // Equality is allowed, since one step may find both limits met.
    EXPECT_LE(*reportFrame, *arrivalFrame);
    // The arrival time is that of the frame whose step saw the arrival.
    ASSERT_TRUE(character.GetArrivalTime().has_value());
    // The loop ends right after the arrival frame, so the scene clock still shows that frame's
    // time and exact equality holds.
    EXPECT_EQ(*character.GetArrivalTime(), scene.GetTime());
    EXPECT_TRUE(character.closeToDestination);
    EXPECT_FALSE(IsWalking(node));

    // Standing at the target, it does not report again in this flight.
    const float arrivedAt = *character.GetArrivalTime();
    Tick(30);
    EXPECT_EQ(characters->charactersCloseToDestination, 1);
    EXPECT_EQ(character.GetArrivalTime(), arrivedAt);
    character.ResetToStartingPos();
    EXPECT_FALSE(character.GetArrivalTime().has_value());
}

TEST_F(CharacterTest, DisabledAgentIsNeverTestedForArrival) {
    platform::Node& node = AddCharacter(HERE);
    Tick();
    CharacterOf(node).StartWalkingTowards(NORTH, true);
    // A disabled agent reads as standing at its end; only the enabled flag keeps the gait on.
    AgentOf(node).SetEnabled(false);
    Tick(10);
    EXPECT_TRUE(IsRunning(node));

    // Once enabled, the agent is tested again and the gait goes off within ten frames.
    AgentOf(node).SetEnabled(true);
    Tick(10);
    EXPECT_FALSE(IsRunning(node));
}

TEST_F(CharacterTest, ExitTimeIsTheArrivalAtTheChosenTargetUntilTheReset) {
    platform::Node& node = AddCharacter(HERE);
    characters->AddDestination(EAST, false);
    characters->AddDestination(WEST, false);
    Tick();
    Character& character = CharacterOf(node);
    character.StartFleeing({FIRE_EAST});
    // The fire gives east +2 and west -1, so the second destination, index 1, is chosen.
    EXPECT_EQ(character.chosenDestination, 1);

    std::optional<float> stoppedAt;
    for (int frame = 0; frame < 300 && !stoppedAt; ++frame) {
        Tick();
        if (!IsRunning(node)) {
            stoppedAt = scene.GetTime();
        } else {
            EXPECT_FALSE(character.arrivalTime.has_value()) << "frame " << frame;  // not at closeness
        }
    }
    ASSERT_TRUE(stoppedAt.has_value());
    EXPECT_EQ(character.arrivalTime, stoppedAt);
    Tick(10);
    EXPECT_EQ(character.arrivalTime, stoppedAt);  // standing there does not move it

    character.ResetToStartingPos();
    EXPECT_FALSE(character.arrivalTime.has_value());
    // -1 stands for no choice, as 0 is a valid index.
    EXPECT_EQ(character.chosenDestination, -1);
    // A walk outside a run is no exit.
    character.StartWalkingTowards(EAST, false);
    Tick(200);
    EXPECT_FALSE(IsWalking(node));
    EXPECT_FALSE(character.arrivalTime.has_value());
}

// The second argument adds running on top of walking, so both gaits are on for a run started here.
// StartFleeing differs: it sets running and leaves walking off.
TEST_F(CharacterTest, StartWalkingTowardsSetsOnlyItsGait) {
    platform::Node& node = AddCharacter(HERE);
    Tick();
    CharacterOf(node).StartWalkingTowards(EAST, false);
    EXPECT_TRUE(IsWalking(node));
    EXPECT_FALSE(IsRunning(node));
    CharacterOf(node).StartWalkingTowards(WEST, true);
    EXPECT_TRUE(IsWalking(node));
    EXPECT_TRUE(IsRunning(node));
    EXPECT_LT(Vec3::Distance(AgentOf(node).GetDestination(), WEST), 0.05F);
}

TEST_F(CharacterTest, ResetReturnsToTheStartingPoseWithoutTraces) {
    const Vec3 start{1.0F, 0.0F, 0.0F};
    platform::Node& node = AddCharacter(start);
    node.SetRotation(platform::Quat::Euler(0.0F, 30.0F, 0.0F));
    Character& character = CharacterOf(node);
    // Takes the position from the argument and the rotation from the node, so it has to follow the
    // SetRotation call above for the 30 degrees to be recorded.
    character.SetStartingPosAndRot(start);
    characters->SetTraceMode(Character::TraceMode::trail);
    characters->AddDestination(NORTH, false);
    Tick();
    character.StartFleeing({});
    Tick(30);
    // Without real movement and a drawn trail, the checks after the reset would pass even if it
    // did nothing.
    ASSERT_GT(Vec3::Distance(node.GetPosition(), start), 0.5F);
    ASSERT_GT(TrailOf(node).GetPositionCount(), 0U);
    // As a rewind leaves it.
    AgentOf(node).SetEnabled(false);

    character.ResetToStartingPos();
    Tick();

    EXPECT_FALSE(character.fleeing);
    EXPECT_FALSE(character.closeToDestination);
    EXPECT_FALSE(IsRunning(node));
    EXPECT_FALSE(IsWalking(node));
    EXPECT_TRUE(AgentOf(node).IsEnabled());
    EXPECT_LT(Vec3::Distance(node.GetPosition(), start), 0.05F);
    EXPECT_LT(platform::Quat::Angle(node.GetRotation(), character.startingRot), 0.1F);
    EXPECT_LT(platform::Quat::Angle(node.GetRotation(), platform::Quat::Euler(0.0F, 30.0F, 0.0F)), 0.1F);
    EXPECT_LE(TrailOf(node).GetPositionCount(), 1U);  // at most the point of where it stands now

    // It stands still, and may flee again.
    Tick(20);
    EXPECT_LT(Vec3::Distance(node.GetPosition(), start), 0.05F);
    // Works only because the reset cleared the flight flag; a person still fleeing would ignore
    // the call.
    character.StartFleeing({});
    EXPECT_TRUE(character.fleeing);
    EXPECT_TRUE(IsRunning(node));
}

TEST_F(CharacterTest, ResetTracesEmptiesTheTrail) {
    platform::Node& node = AddCharacter(HERE);
    characters->SetTraceMode(Character::TraceMode::trail);
    Tick();
    CharacterOf(node).StartWalkingTowards(NORTH, true);
    Tick(20);
    ASSERT_GT(TrailOf(node).GetPositionCount(), 1U);
    // No tick follows, so the trail has had no chance to add a point and must be exactly empty.
    CharacterOf(node).ResetTraces();
    EXPECT_EQ(TrailOf(node).GetPositionCount(), 0U);
}

TEST_F(CharacterTest, AutoRotateFacesTheUserAndSwitchingItOffRecordsTheStart) {
    platform::Node& node = AddCharacter({2.0F, 0.0F, 2.0F});
    Character& character = CharacterOf(node);
    head->SetPosition({0.0F, 1.6F, 0.0F});
    character.SetAutoRotate(true);
    Tick();
    // Turned about the vertical only, towards the head at the origin.
    const Vec3 forward = node.Forward();
    EXPECT_NEAR(forward.y, 0.0F, 1e-5F);
    // From (2, 2) to the head's (0, 0) the way is (-2, -2), and divided by its length sqrt(8) both
    // parts are -0.7071. The head's height of 1.6 m is left out.
    EXPECT_NEAR(forward.x, -std::sqrt(0.5F), 1e-4F);
    EXPECT_NEAR(forward.z, -std::sqrt(0.5F), 1e-4F);

    character.SetAutoRotate(false);
    EXPECT_EQ(character.startingPos, node.GetPosition());
    EXPECT_EQ(character.startingRot, node.GetRotation());
    // Were it still turning, it would face (2, -2) and x would flip to +0.7071.
    head->SetPosition({4.0F, 1.6F, 0.0F});
    Tick();
    EXPECT_NEAR(node.Forward().x, -std::sqrt(0.5F), 1e-4F);
}

TEST_F(CharacterTest, DestinationListOperations) {
    platform::Node& node = AddCharacter(HERE);
    Character& character = CharacterOf(node);
    character.AddDestination(EAST, false);
    character.AddDestination(WEST, false);
    // True sends the person walking to the new destination at once, besides adding it to the list.
    character.AddDestination(NORTH, true);
    EXPECT_EQ(character.destinations, (std::vector<Vec3>{EAST, WEST, NORTH}));
    EXPECT_TRUE(IsWalking(node));
    EXPECT_LT(Vec3::Distance(AgentOf(node).GetDestination(), NORTH), 0.05F);

    character.RemoveDestination(1);
    EXPECT_EQ(character.destinations, (std::vector<Vec3>{EAST, NORTH}));
    // Two entries remain, so valid indices are 0 and 1; 2 and -1 are ignored without touching the
    // list.
    character.RemoveDestination(2);  // outside the list
    character.RemoveDestination(-1);
    EXPECT_EQ(character.destinations, (std::vector<Vec3>{EAST, NORTH}));
    character.ClearDestinations();
    EXPECT_TRUE(character.destinations.empty());
}

TEST_F(CharacterTest, StoppedAgentHoldsItsPlaceAndMovesOnWhenStarted) {
    platform::Node& node = AddCharacter(HERE);
    characters->AddDestination(NORTH, false);
    Tick();
    Character& character = CharacterOf(node);
    character.StartFleeing({});
    Tick(10);
    character.StopNavMeshAgent();
    // The place is noted two frames after the stop, so that any last bit of movement is not
    // counted as drift.
    Tick(2);
    const Vec3 held = node.GetPosition();
    Tick(20);
    EXPECT_LT(Vec3::Distance(node.GetPosition(), held), 0.01F);

    character.StartNavMeshAgent(false);
    // People set off at their own fleeing speed (about 1.6 m/s for the first) at 8 m/s².
    Tick(30);
    // Reaching 1.6 m/s at 8 m/s² takes 0.2 s and 0.16 m, so a gain of 0.3 m means the person kept
    // running after speeding up.
    EXPECT_GT(node.GetPosition().z, held.z + 0.3F);
}

// One starting condition of the agent, with the log messages and the state expected from a single
// StartNavMeshAgent call.
struct RecoveryCase {
    std::string name;
    Vec3 position;
    bool disabled;
    bool tryToRecover;
    int warnings;
    int errors;
    bool onMeshAfter;
};

class StartNavMeshAgentTest : public ::testing::TestWithParam<RecoveryCase>, public CharacterRoom {};

TEST_P(StartNavMeshAgentTest, RecoversAtMostOnce) {
    const RecoveryCase& row = GetParam();
    platform::Node& node = AddCharacter(row.position);
    Tick();
    platform::NavMeshAgent& agent = AgentOf(node);
    // Stopped beforehand, so that finding it not stopped at the end proves the call set it moving.
    agent.SetStopped(true);
    agent.SetEnabled(!row.disabled);
    auto log = std::make_shared<platform::CaptureLogSink>();
    // Attached after the setup, so messages logged while the person was created and ticked are not
    // counted.
    const platform::ScopedLogSink attached(log);

    CharacterOf(node).StartNavMeshAgent(row.tryToRecover);

    int warnings = 0;
    int errors = 0;
    for (const auto& entry : log->Entries()) {
        // Level and full text must both match: unrelated messages do not disturb the counts, but
        // rewording a message in the character requires the same change here.
        if (entry.level == platform::Log::Level::warning &&
            entry.text ==
                "NavMeshAgent is not on a NavMesh! Trying to recover by disabling and enabling the "
                "agent...") {
            ++warnings;
        }
        if (entry.level == platform::Log::Level::error && entry.text == "NavMeshAgent is not on a NavMesh!") {
            ++errors;
        }
    }
    EXPECT_EQ(warnings, row.warnings);
    EXPECT_EQ(errors, row.errors);
    EXPECT_EQ(agent.IsOnNavMesh(), row.onMeshAfter);
    // The stopped flag is checked just for agents that ended on the mesh; the failing cases end
    // with the error instead.
    if (row.onMeshAfter) {
        EXPECT_FALSE(agent.IsStopped());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartNavMeshAgentTest,
                         ::testing::Values(
                             // On the mesh: just moves on.
                             RecoveryCase{"onMesh", HERE, false, true, 0, 0, true},
                             // Disabled by a rewind: the recovery re-attaches it.
                             RecoveryCase{"disabledRecovers", HERE, true, true, 1, 0, true},
                             RecoveryCase{"disabledWithoutRecovery", HERE, true, false, 0, 1, false},
                             // Far outside the floor: one attempt, then the error.
                             RecoveryCase{"offMeshFails", {40.0F, 0.0F, 40.0F}, false, true, 1, 1, false}),
                         CaseName{});

TEST_F(CharacterTest, VisualizationModeSwitchesPartsAndAnimation) {
    platform::Node& node = AddCharacter(HERE);
    Character& character = CharacterOf(node);

    character.SetVisualizationMode(Character::VisualizationMode::sphere);
    for (const platform::NodeHandle& part : character.humanoidParts) {
        EXPECT_FALSE(part->IsActiveSelf());
    }
    EXPECT_TRUE(character.spherePart->IsActiveSelf());
    // The animator goes off with the hidden figure and comes back with it below.
    EXPECT_FALSE(character.animator->IsEnabled());

    character.SetVisualizationMode(Character::VisualizationMode::humanoid);
    for (const platform::NodeHandle& part : character.humanoidParts) {
        EXPECT_TRUE(part->IsActiveSelf());
    }
    EXPECT_FALSE(character.spherePart->IsActiveSelf());
    EXPECT_TRUE(character.animator->IsEnabled());
}

TEST_F(CharacterTest, TraceSettingsReachOnlyTheirMode) {
    platform::Node& node = AddCharacter(HERE);
    Character& character = CharacterOf(node);
    platform::TrailRenderer& trail = TrailOf(node);

    character.SetTraceMode(Character::TraceMode::trail);
    EXPECT_TRUE(trail.IsEnabled());
    character.SetTraceLength(Character::TraceMode::trail, 7.0F);
    character.SetTraceTransparency(Character::TraceMode::trail, 0.25F);
    EXPECT_EQ(trail.time, 7.0F);
    // Transparency is the complement of alpha: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(trail.GetMaterial().color.a, 0.75F);

    // Had these modes written to the trail, its time would become 9 and its alpha 1 - 0.9 = 0.1;
    // the checks after the loop expect the earlier 7 and 0.75.
    for (const Character::TraceMode other : {Character::TraceMode::none, Character::TraceMode::ghostHumanoid,
                                             Character::TraceMode::ghostSphere}) {
        character.SetTraceLength(other, 9.0F);
        character.SetTraceTransparency(other, 0.9F);
        character.SetTraceMode(other);
        EXPECT_FALSE(trail.IsEnabled());
    }
    EXPECT_EQ(trail.time, 7.0F);
    EXPECT_FLOAT_EQ(trail.GetMaterial().color.a, 0.75F);
}

TEST_F(CharacterTest, TraceColorKeepsTheTrailAlpha) {
    platform::Node& node = AddCharacter(HERE);
    Character& character = CharacterOf(node);
    platform::Material& trailMaterial = TrailOf(node).GetMaterial();
    // An alpha of 0.6 differs from the template's 0.8 and from the 0.1 passed below, so the result
    // shows which of the three was kept.
    trailMaterial.color = {0.1F, 0.2F, 0.3F, 0.6F};

    // No colour given means the material stays as it is, not that it falls back to a default.
    character.SetTraceColor(std::nullopt);
    EXPECT_EQ(trailMaterial.color, (platform::Rgba{0.1F, 0.2F, 0.3F, 0.6F}));

    character.SetTraceColor(platform::Rgba{0.9F, 0.8F, 0.7F, 0.1F});
    EXPECT_EQ(trailMaterial.color, (platform::Rgba{0.9F, 0.8F, 0.7F, 0.6F}));
    // The colour is the renderer's own; the template's material is untouched.
    EXPECT_EQ(materials.trail->color, (platform::Rgba{0.5F, 0.5F, 0.5F, TEMPLATE_TRAIL_ALPHA}));
}

}  // namespace
}  // namespace roomevac::testing
