/*
 * Walks a figure across a flat floor and checks what CharacterTest does to the clock, the
 * recorder, the animator and the trail along the way. SetUp builds the navigation world first,
 * then the figure with its components and the references between them. The tests tick the scene
 * through TickUntil until the trial reports started or goalReached, and then read the shared
 * scene, recorder and log. The trial changes the scene's time scale, so a frame of 1/72 s does not
 * stand for the same amount of game time throughout a test.
 */
#include "trial/CharacterTest.h"

#include <cmath>
#include <cstddef>
#include <memory>

#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/animation/ProceduralHumanoid.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "rewind/Rewindable.h"
#include "rewind/TrailMesh.h"

namespace roomevac {
namespace {

constexpr float FRAME = 1.0F / 72.0F;
constexpr int TRAIL_LAYER = 12;

/// A trial figure on a 10 m x 10 m floor that walks 3 m along +x, with its recorder, rewind trail and
/// trail tube template.
class CharacterTestTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::CaptureLogSink> log = std::make_shared<platform::CaptureLogSink>();
    platform::ScopedLogSink logSink{log};
    platform::Scene scene;
    platform::NavMeshAgent* agent = nullptr;
    platform::Animator* animator = nullptr;
    platform::TrailRenderer* trail = nullptr;
    Rewindable* recorder = nullptr;
    CharacterTest* trial = nullptr;
    float fixedStep = 0.0F;

    void SetUp() override {
        platform::NavigationWorld::Settings floor;
        floor.areaSize = {10.0F, 10.0F};
        auto& world = scene.GetOrAddSystem<platform::NavigationWorld>();
        world.SetSettings(floor);
        world.BuildAt(0.0F);
        // Read before the trial is added, because the trial changes the step during the walk. The
        // tests expect a tenth of this value while walking and the whole of it after arrival.
        fixedStep = scene.GetFixedDeltaTime();

        scene.Build([this] {
            platform::Node& root = scene.CreateNode("TrialCharacter");
            root.SetPosition({-1.5F, 0.0F, 0.0F});
            animator = platform::ProceduralHumanoid::Build(scene, root).animator;
            agent = &root.AddComponent<platform::NavMeshAgent>();
            trail = &root.AddComponent<platform::TrailRenderer>();
            trail->emitting = false;
            recorder = &root.AddComponent<Rewindable>();
            recorder->animator = animator;
            recorder->rewindTrail = trail;
            // At five times the speed a frame is 5/72 = 0.069 s of game time, so a snapshot falls
            // due about every four frames.
            recorder->saveInterval = 0.25F;
            recorder->positionIndicatorPrefab = {"Markers", [](platform::Node& markers) {
                                                     markers.AddComponent<platform::InstancedMeshRenderer>();
                                                 }};
            recorder->trailMeshPrefab = {"TrailTube", [](platform::Node& tube) {
                                             // The layer sets the tube apart, so a ray with the
                                             // mask 1 << 12 can pick it without meeting colliders
                                             // on other layers.
                                             tube.SetLayer(TRAIL_LAYER);
                                             tube.AddComponent<platform::MeshCollider>();
                                             tube.AddComponent<TrailMesh>();
                                         }};
            trial = &root.AddComponent<CharacterTest>();
            trial->target = {1.5F, 0.0F, 0.0F};
            trial->animator = animator;
            trial->navMeshAgent = agent;
        });
    }

    /// Ticks until `done` holds after a frame; false if it did not within `maxFrames`.
    template <class Done>
    bool TickUntil(Done done, int maxFrames) {
        // The condition is tested after each tick, so at least one frame passes even when it
        // already holds on entry.
        for (int i = 0; i < maxFrames; ++i) {
            scene.Tick(FRAME);
            if (done()) {
                return true;
            }
        }
        return false;
    }

    // Counts info entries whose whole text is "reached". The log keeps everything since SetUp, so
    // an arrival handled twice would show up as 2.
    [[nodiscard]] std::size_t ReachedLines() const {
        std::size_t count = 0;
        for (const auto& entry : log->Entries()) {
            count += entry.level == platform::Log::Level::info && entry.text == "reached" ? 1U : 0U;
        }
        return count;
    }
};

TEST_F(CharacterTestTest, StartsTheRecordedWalkATenthOfASecondAfterStartAtFiveTimesTheSpeed) {
    // One frame goes by before the clock is read, so the delay below is measured from the end of
    // the first frame.
    scene.Tick(FRAME);
    const float startTime = scene.GetTime();
    // Eight frames are 8/72 = 0.111 s, the first whole number of frames past 0.1 s. The limit of
    // 20 leaves room for that, while the upper bound below allows 0.128 s.
    ASSERT_TRUE(TickUntil([this] { return trial->started; }, 20));
    EXPECT_GE(scene.GetTime() - startTime, 0.1F);
    EXPECT_LT(scene.GetTime() - startTime, 0.1F + 2.0F * FRAME);
    EXPECT_EQ(scene.GetTimeScale(), 5.0F);
    // The fixed step shrinks by ten although the clock runs five times faster, so the two factors
    // are not the same.
    EXPECT_FLOAT_EQ(scene.GetFixedDeltaTime(), fixedStep / 10.0F);
    EXPECT_TRUE(recorder->GetRecording());
    EXPECT_TRUE(animator->GetBool("isWalking"));
    EXPECT_FALSE(trial->goalReached);

    // The whole clock runs five times faster: a frame is five frames of game time.
    const float before = scene.GetTime();
    scene.Tick(FRAME);
    EXPECT_FLOAT_EQ(scene.GetTime() - before, 5.0F * FRAME);
    EXPECT_FLOAT_EQ(scene.GetFrameTime(), 5.0F * FRAME);
}

TEST_F(CharacterTestTest, ArrivalRestoresTheClockStopsTheWalkAndBuildsThePickableTrailTube) {
    // 300 frames are about 4.2 s at normal speed and up to 20.8 s of game time at five times the
    // speed.
    ASSERT_TRUE(TickUntil([this] { return trial->goalReached; }, 300));
    // Arrival counts from less than 0.5 m away, which is why about 2.5 m of the 3 m are walked.
    EXPECT_LT(agent->RemainingDistance(), 0.5F);
    EXPECT_EQ(ReachedLines(), 1U);
    EXPECT_EQ(scene.GetTimeScale(), 1.0F);
    EXPECT_NEAR(scene.GetFixedDeltaTime(), fixedStep, 1e-7F);
    EXPECT_FALSE(animator->GetBool("isWalking"));
    EXPECT_FALSE(animator->GetBool("isRunning"));
    EXPECT_FALSE(recorder->GetRecording());
    // Snapshots every 0.25 s of scaled time along the 2.5 m or so walked.
    EXPECT_GE(recorder->GetStateCount(), 4);

    // The ray finds the tube along the walked path and leads to the recorder.
    const auto hit =
        platform::Physics::Raycast(scene, {0.0F, 2.0F, 0.0F}, {0.0F, -1.0F, 0.0F}, 1U << TRAIL_LAYER);
    // The ray falls from 2 m up at x = 0, halfway between the start at -1.5 and the target at 1.5.
    // The hit is asserted because the next line dereferences it.
    ASSERT_TRUE(hit.has_value());
    const TrailMesh* tube = hit->node->GetComponent<TrailMesh>();
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->rewindable.Get(), recorder);
}

TEST_F(CharacterTestTest, ArrivalIsHandledOnce) {
    ASSERT_TRUE(TickUntil([this] { return trial->goalReached; }, 300));
    const std::int32_t states = recorder->GetStateCount();
    // The time scale and the walking flag are set to values that arrival would overwrite. If it
    // were handled again within the 30 frames, the scale would return to 1 and the flag would
    // clear.
    scene.SetTimeScale(2.0F);
    animator->SetBool("isWalking", true);
    for (int i = 0; i < 30; ++i) {
        scene.Tick(FRAME);
    }
    EXPECT_EQ(ReachedLines(), 1U);
    EXPECT_EQ(scene.GetTimeScale(), 2.0F);
    EXPECT_NEAR(scene.GetFixedDeltaTime(), fixedStep, 1e-7F);
    EXPECT_TRUE(animator->GetBool("isWalking"));
    // An unchanged count shows that recording stays stopped although the figure is marked as
    // walking again.
    EXPECT_EQ(recorder->GetStateCount(), states);
}

}  // namespace
}  // namespace roomevac
