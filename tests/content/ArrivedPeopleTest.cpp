// People who are out stand still at their last pose without being animated or recorded, and can still be
// rewound, reset and sent on like anyone else: the default scene with its own character template.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "content/Templates.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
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

}  // namespace
}  // namespace roomevac
