// People who are out stand still at their last pose without being animated or recorded, and can still be
// rewound, reset and sent on like anyone else: the default scene with its own character template.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "content/Templates.h"
#include "environment/ObstacleManager.h"
#include "environment/RoomObstacleMaker.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/TrailRenderer.h"
#include "platform/storage/TempDirectory.h"
#include "platform/xr/ScriptedXrInput.h"
#include "rewind/GhostTrace.h"
#include "rewind/Rewindable.h"
#include "rewind/TrailMesh.h"

namespace roomevac {
namespace {

constexpr float FRAME = 1.0F / 72.0F;
constexpr platform::Vec3 START{0.0F, 0.0F, 0.0F};
constexpr platform::Vec3 EXIT{0.0F, 0.0F, 3.0F};
constexpr int MAX_FRAMES = 72 * 10;

/// Every local rotation and position below `node`, depth first: the figure's pose as drawn.
void CollectPose(const platform::Node& node, std::vector<float>& out) {
    const platform::Quat& rotation = node.GetLocalRotation();
    const platform::Vec3& position = node.GetLocalPosition();
    out.insert(out.end(),
               {rotation.x, rotation.y, rotation.z, rotation.w, position.x, position.y, position.z});
    for (std::size_t i = 0; i < node.GetChildCount(); ++i) {
        CollectPose(node.GetChild(i), out);
    }
}

class ArrivedPeopleTest : public ::testing::Test {
protected:
    platform::Scene scene;
    platform::TempDirectory dataDir;
    DefaultScene content =
        DefaultScene::Build(scene, {std::make_shared<platform::ScriptedXrInput>(), {}, dataDir.Path()});
    CharacterManager& characters = *content.characterManager;
    platform::Node* person = nullptr;

    ArrivedPeopleTest() {
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        scene.Tick(FRAME);
        characters.RecreateCharacter(START, platform::Quat::Identity(), platform::Vec3::One());
        characters.AddDestination(EXIT, false);
        scene.Tick(FRAME);
        person = characters.characters.front().Get();
    }

    Character& Person() const { return *person->GetComponent<Character>(); }
    Rewindable& Recorder() const { return *person->GetComponent<Rewindable>(); }
    platform::Animator& Figure() const { return *person->GetComponentInChildren<platform::Animator>(); }

    [[nodiscard]] std::vector<float> Pose() const {
        std::vector<float> pose;
        CollectPose(*person, pose);
        return pose;
    }

    /// Runs until the person rests; false when it never does.
    bool RunUntilResting() {
        characters.StartFleeing();
        for (int frame = 0; frame < MAX_FRAMES && !Person().resting; ++frame) {
            scene.Tick(FRAME);
        }
        return Person().resting;
    }
};

TEST_F(ArrivedPeopleTest, AnArrivedPersonRestsAtItsLastPoseAndRecordsNothing) {
    ASSERT_TRUE(RunUntilResting());
    ASSERT_TRUE(Person().GetArrivalTime().has_value());
    EXPECT_TRUE(person->GetComponent<platform::NavMeshAgent>()->HasYielded());
    EXPECT_FALSE(Figure().IsEnabled());
    EXPECT_FALSE(Recorder().GetRecording());
    // It rested no sooner than its gait had time to fade into the idle pose.
    EXPECT_GE(scene.GetTime() - *Person().GetArrivalTime(), Character::REST_DELAY - 0.5F * FRAME);

    const std::vector<float> pose = Pose();
    const platform::Vec3 where = person->GetPosition();
    const int snapshots = Recorder().GetStateCount();
    const auto idleTime = Figure().GetCurrentStateInfo().normalizedTime;
    for (int frame = 0; frame < 144; ++frame) {
        scene.Tick(FRAME);
    }
    EXPECT_EQ(Pose(), pose);
    EXPECT_EQ(person->GetPosition(), where);
    EXPECT_EQ(Recorder().GetStateCount(), snapshots);
    EXPECT_EQ(Figure().GetCurrentStateInfo().normalizedTime, idleTime);
    // Nothing of it takes a frame step but the character itself, which looks out for a new walk.
    for (const platform::Handle<platform::Component>& part : Person().pausedAtRest) {
        EXPECT_TRUE(part->AreUpdatesPaused());
    }
    EXPECT_EQ(Person().pausedAtRest.size(), 3U);
    EXPECT_TRUE(Person().ghostTraceHumanoid->AreUpdatesPaused());
    EXPECT_TRUE(Person().ghostTraceSphere->AreUpdatesPaused());
    EXPECT_FALSE(Person().AreUpdatesPaused());
}

TEST_F(ArrivedPeopleTest, TheRecordedPathKeepsAboutAPointPerSnapshotAndStillMakesTheTube) {
    ASSERT_TRUE(RunUntilResting());
    const platform::TrailRenderer& trail = *Recorder().rewindTrail;
    const std::vector<platform::Vec3> points = trail.GetPositions();
    const auto snapshots = static_cast<std::size_t>(Recorder().GetStateCount());
    ASSERT_GE(points.size(), 2U);
    EXPECT_LE(points.size(), snapshots + 1);
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_GE(platform::Vec3::Distance(points[i - 1], points[i]), Templates::REWIND_TRAIL_SPACING) << i;
    }
    // From the start to the exit, and the tube for pointing at it is built from those points.
    EXPECT_LT(platform::Vec3::Distance(points.front(), START), Templates::REWIND_TRAIL_SPACING);
    EXPECT_LT(platform::Vec3::Distance(points.back(), EXIT),
              content.characterSettings->stoppingDistance + Templates::REWIND_TRAIL_SPACING);
    EXPECT_FALSE(Recorder().rewindTrailMesh->meshCollider->GetMesh().Empty());
}

TEST_F(ArrivedPeopleTest, ARestingPersonCanBeRewoundToEverySnapshotAndBack) {
    ASSERT_TRUE(RunUntilResting());
    const std::vector<float> restingPose = Pose();
    const int count = Recorder().GetStateCount();
    ASSERT_GT(count, 4);

    // A snapshot of the run: the figure takes that snapshot's place and animation frame at once.
    const int middle = count / 2;
    Recorder().ApplyStateAtIndex(middle);
    const CharacterRewindState& state = Recorder().characterRewindStates[static_cast<std::size_t>(middle)];
    EXPECT_FALSE(Person().resting);
    EXPECT_EQ(person->GetLocalPosition(), state.localPos);
    EXPECT_EQ(Figure().GetCurrentStateInfo().shortNameHash, static_cast<std::uint32_t>(state.stateNameHash));
    EXPECT_FLOAT_EQ(Figure().GetCurrentStateInfo().normalizedTime, state.normalizedTime);
    EXPECT_NE(Pose(), restingPose);

    // Resumed from there it walks along its snapshots to the last one, and rests again once there.
    Recorder().HandleResumeOrHalt(true);
    for (int frame = 0; frame < MAX_FRAMES && !Person().resting; ++frame) {
        scene.Tick(FRAME);
    }
    EXPECT_TRUE(Person().resting);
    EXPECT_LE(platform::Vec3::Distance(person->GetLocalPosition(),
                                       Recorder().characterRewindStates.back().localPos),
              content.characterSettings->stoppingDistance + 0.05F);
    EXPECT_EQ(Recorder().GetStateCount(), count);
}

TEST_F(ArrivedPeopleTest, AResetWakesTheFigureAndTheNextRunRestsAgain) {
    ASSERT_TRUE(RunUntilResting());
    characters.ResetCharacters();
    scene.Tick(FRAME);
    EXPECT_FALSE(Person().resting);
    EXPECT_TRUE(Figure().IsEnabled());
    EXPECT_EQ(Recorder().GetStateCount(), 0);
    for (const platform::Handle<platform::Component>& part : Person().pausedAtRest) {
        EXPECT_FALSE(part->AreUpdatesPaused());
    }
    EXPECT_FALSE(Person().ghostTraceHumanoid->AreUpdatesPaused());
    // An idle figure at the start is animated again.
    const std::vector<float> pose = Pose();
    for (int frame = 0; frame < 36; ++frame) {
        scene.Tick(FRAME);
    }
    EXPECT_NE(Pose(), pose);

    EXPECT_TRUE(RunUntilResting());
    EXPECT_GT(Recorder().GetStateCount(), 0);
}

TEST_F(ArrivedPeopleTest, GhostsLeftBehindStillExpireWhileThePersonRests) {
    constexpr float GHOST_LIFE = 3.0F;
    Person().SetTraceMode(Character::TraceMode::ghostHumanoid);
    Person().SetTraceLength(Character::TraceMode::ghostHumanoid, GHOST_LIFE);
    GhostTrace& trace = *Person().ghostTraceHumanoid;
    ASSERT_TRUE(RunUntilResting());
    ASSERT_FALSE(trace.ghosts.empty()) << "the walk should leave ghosts";
    for (int frame = 0; frame < static_cast<int>(GHOST_LIFE / FRAME) + 2; ++frame) {
        scene.Tick(FRAME);
    }
    EXPECT_TRUE(trace.ghosts.empty());
    EXPECT_TRUE(Person().resting);
}

TEST_F(ArrivedPeopleTest, TheSphereLookStaysUnanimatedWhenARestingPersonWakes) {
    ASSERT_TRUE(RunUntilResting());
    Person().SetVisualizationMode(Character::VisualizationMode::sphere);
    EXPECT_FALSE(Figure().IsEnabled());
    Person().Wake();
    EXPECT_FALSE(Figure().IsEnabled());
    Person().SetVisualizationMode(Character::VisualizationMode::humanoid);
    EXPECT_TRUE(Figure().IsEnabled());
}

/// Where everyone stood when they got out, where they stand once settled, and when they got out.
struct RoomEmptied {
    std::vector<platform::Vec3> arrivals;
    std::vector<platform::Vec3> settled;
    std::vector<float> exitTimes;
};

/// Fourteen people leave the stand-in room (obstacles from the room: walls with two doors, furniture)
/// by the nearest door.
class RoomOfPeople {
public:
    static constexpr int MAX_RUN_FRAMES = 72 * 40;

    platform::Scene scene;
    platform::TempDirectory dataDir;
    DefaultScene content =
        DefaultScene::Build(scene, {std::make_shared<platform::ScriptedXrInput>(), {}, dataDir.Path()});
    CharacterManager& characters = *content.characterManager;

    RoomOfPeople() {
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        scene.Tick(FRAME);
        for (const float z : {-0.5F, 0.3F, 2.8F}) {
            for (const float x : {-1.6F, -0.8F, 0.0F, 0.8F, 1.6F}) {
                if (z > 2.0F && std::abs(x) < 0.5F) {
                    continue;
                }
                characters.RecreateCharacter({x, 0.0F, z}, platform::Quat::Identity(), platform::Vec3::One());
            }
        }
        // The exits outside the doors go to everyone.
        content.roomObstacleMaker->CreateObstaclesFromRoom();
        for (int frame = 0; frame < 3; ++frame) {
            scene.Tick(FRAME);
        }
    }

    [[nodiscard]] std::vector<Character*> People() const {
        std::vector<Character*> people;
        for (const platform::NodeHandle& node : characters.characters) {
            people.push_back(node->GetComponent<Character>());
        }
        return people;
    }

    [[nodiscard]] bool EveryoneRests() const {
        const std::vector<Character*> people = People();
        return std::all_of(people.begin(), people.end(), [](const Character* c) { return c->resting; });
    }

    /// Ticks until everyone rests; the place of each the frame it got out.
    std::vector<platform::Vec3> RunUntilEveryoneRests() {
        const std::vector<Character*> people = People();
        std::vector<std::optional<platform::Vec3>> arrivals(people.size());
        for (int frame = 0; frame < MAX_RUN_FRAMES && !EveryoneRests(); ++frame) {
            scene.Tick(FRAME);
            for (std::size_t i = 0; i < people.size(); ++i) {
                if (!arrivals[i] && people[i]->GetArrivalTime()) {
                    arrivals[i] = people[i]->GetNode().GetPosition();
                }
            }
        }
        std::vector<platform::Vec3> spots;
        for (const std::optional<platform::Vec3>& arrival : arrivals) {
            spots.push_back(arrival.value_or(platform::Vec3::NoHit()));
        }
        return spots;
    }

    RoomEmptied Empty(float stepAsideSpeed) {
        for (Character* person : People()) {
            person->stepAsideSpeed = stepAsideSpeed;
        }
        characters.StartFleeing();
        RoomEmptied emptied;
        emptied.arrivals = RunUntilEveryoneRests();
        for (const Character* person : People()) {
            emptied.settled.push_back(person->GetNode().GetPosition());
            emptied.exitTimes.push_back(person->GetArrivalTime().value_or(-1.0F));
        }
        return emptied;
    }

    /// The closest two people come, less the sum of their body radii: negative where bodies overlap.
    [[nodiscard]] float LeastClearance(const std::vector<platform::Vec3>& places) const {
        const float contact = 2.0F * content.characterSettings->radius;
        float least = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < places.size(); ++i) {
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                const float apart = std::hypot(places[i].x - places[j].x, places[i].z - places[j].z);
                least = std::min(least, apart - contact);
            }
        }
        return least;
    }

    /// Whether `point` lies within the floor footprint of an obstacle (a wall or a piece of furniture).
    [[nodiscard]] bool InAnObstacle(const platform::Vec3& point) const {
        for (const platform::Node* obstacle : content.obstacleManager->GetObstacles()) {
            // The obstacle's box spans -1..0 along its x and 0..1 along its z.
            const platform::Vec3 local = obstacle->InverseTransformPoint({point.x, 0.5F, point.z});
            if (local.x > -1.0F && local.x < 0.0F && local.z > 0.0F && local.z < 1.0F) {
                return true;
            }
        }
        return false;
    }

    /// Whether the straight way from `from` to `to` passes through an obstacle.
    [[nodiscard]] bool CrossesAnObstacle(const platform::Vec3& from, const platform::Vec3& to) const {
        constexpr int STEPS = 50;
        for (int k = 0; k <= STEPS; ++k) {
            if (InAnObstacle(platform::Vec3::Lerp(from, to, static_cast<float>(k) / STEPS))) {
                return true;
            }
        }
        return false;
    }
};

TEST(PeopleOutOfTheRoom, StepAsideOutOfEachOtherOnTheFloorWithoutChangingAnyExitTime) {
    RoomEmptied standing;
    {
        // The same run where nobody steps aside: people stand in one another at the doors.
        RoomOfPeople alike;
        standing = alike.Empty(0.0F);
        ASSERT_TRUE(alike.EveryoneRests());
        ASSERT_LT(alike.LeastClearance(standing.settled), -0.1F) << "the fixture should show the fault";
    }
    RoomOfPeople room;
    const RoomEmptied emptied = room.Empty(Character{}.stepAsideSpeed);
    ASSERT_TRUE(room.EveryoneRests());

    // Who got out and when is the same to the bit: those out stand off the crowd.
    EXPECT_EQ(emptied.exitTimes, standing.exitTimes);
    EXPECT_EQ(emptied.arrivals, standing.arrivals);
    EXPECT_GE(room.LeastClearance(emptied.settled), 0.0F);
    const platform::NavigationWorld& floor = *room.content.navigation;
    int stepped = 0;
    for (std::size_t i = 0; i < emptied.settled.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(floor.IsWalkable(emptied.settled[i]));
        EXPECT_FALSE(room.InAnObstacle(emptied.settled[i]));
        EXPECT_FALSE(room.CrossesAnObstacle(emptied.arrivals[i], emptied.settled[i]));
        stepped += platform::Vec3::Distance(emptied.arrivals[i], emptied.settled[i]) > 0.05F ? 1 : 0;
    }
    EXPECT_GT(stepped, 0);
    // The evacuation's results are those of the arrivals, not of the steps aside.
    const EvacuationResults& run = *room.content.evacuationRecorder->GetLastRun();
    for (std::size_t i = 0; i < run.people.size(); ++i) {
        EXPECT_EQ(run.people[i].trajectory.back().position, emptied.arrivals[i]) << i;
    }
}

TEST(PeopleOutOfTheRoom, APersonOutRewoundAndResumedGoesBackToItsPlaceAndKeepsItsExitTime) {
    RoomOfPeople room;
    const RoomEmptied emptied = room.Empty(Character{}.stepAsideSpeed);
    ASSERT_TRUE(room.EveryoneRests());
    // The one who stepped farthest aside.
    std::size_t who = 0;
    for (std::size_t i = 0; i < emptied.settled.size(); ++i) {
        if (platform::Vec3::Distance(emptied.arrivals[i], emptied.settled[i]) >
            platform::Vec3::Distance(emptied.arrivals[who], emptied.settled[who])) {
            who = i;
        }
    }
    Character& person = *room.People()[who];
    Rewindable& recorder = *person.GetNode().GetComponent<Rewindable>();
    const platform::Vec3 place = *person.standingPlace;
    ASSERT_GT(platform::Vec3::Distance(place, emptied.arrivals[who]), 0.1F);

    recorder.ApplyStateAtIndex(recorder.GetStateCount() / 2);
    room.scene.Tick(FRAME);
    EXPECT_FALSE(person.resting);
    recorder.HandleResumeOrHalt(true);
    room.RunUntilEveryoneRests();

    ASSERT_TRUE(person.resting);
    EXPECT_LT(platform::Vec3::Distance(person.GetNode().GetPosition(), place), 0.01F);
    EXPECT_EQ(person.GetArrivalTime(), emptied.exitTimes[who]);
    std::vector<platform::Vec3> now;
    for (const Character* c : room.People()) {
        now.push_back(c->GetNode().GetPosition());
    }
    EXPECT_GE(room.LeastClearance(now), 0.0F);
}

}  // namespace
}  // namespace roomevac
