/*
 * Drives the recorder of a single character through recording, rewinding, halting and resuming,
 * and checks its snapshots, markers, trail tube and trail material. Each test builds its own
 * RecorderRoom and ticks it once or more, since the first frame links the recorder to its parts
 * and creates the tube. Snapshots come either from a recorded walk, which ends when the test plays
 * the arrival step, or from FillStates, which writes the list directly so that distances and ties
 * are exact. Snapshots hold positions local to the turned character parent, so the tests convert
 * them to world space before they point, cast rays or measure. Stopping a recording is what
 * selects the last snapshot and builds the tube, so tests that need either switch recording on and
 * off first.
 */
#include "rewind/Rewindable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Mesh.h"
#include "rewind/RecorderRoom.h"
#include "rewind/TrailMeshGenerator.h"

namespace roomevac {
namespace {

using platform::Quat;
using platform::Rgba;
using platform::Vec3;
using testing::RecorderRoom;

// For positions that went through the parent's transform and back; values that are copied
// unchanged are compared with EXPECT_EQ instead.
constexpr float TOLERANCE = 1e-4F;
constexpr Vec3 DOWN{0.0F, -1.0F, 0.0F};
constexpr Vec3 ABOVE{0.0F, 2.0F, 0.0F};

// Checks each axis by itself, so the printed vectors show which one is off, and the true distance
// may slightly exceed the tolerance.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = TOLERANCE) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// Leaves out y, so that a height difference between the agent and a recorded position does not
// count.
float HorizontalDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Snapshots store the hash as a signed 32-bit value, so the animator's hash gets the same cast
// before the two are compared.
std::int32_t Hash(const char* state) {
    return static_cast<std::int32_t>(platform::Animator::StringToHash(state));
}

/// Snapshots at these world positions, each with its own turn, scale and animation frame.
void FillStates(RecorderRoom& s, const std::vector<Vec3>& worldPositions) {
    const char* states[] = {"Idle", "Walk", "Run"};
    // Replaces the list behind the recorder's back: no markers are added, no tube is built and
    // currentStateIndex keeps its value.
    s.recorder->characterRewindStates.clear();
    for (std::size_t i = 0; i < worldPositions.size(); ++i) {
        CharacterRewindState state;
        // With the parent at (0.5, 0, -0.5) and half turned, world (-2, 0, 0) becomes local (2.5,
        // 0, -0.5). Code that mixes up the two spaces therefore lands on a visibly different
        // place.
        state.localPos = s.characterParent->InverseTransformPoint(worldPositions[i]);
        state.localRot = Quat::Euler(0.0F, 10.0F * static_cast<float>(i), 0.0F);
        state.localScale = {1.0F, 1.0F + 0.1F * static_cast<float>(i), 1.0F};
        // The names repeat after three snapshots, so 0 and 3 are both Idle and differ in their
        // time, 0.25 against 1.75.
        state.stateNameHash = Hash(states[i % 3]);
        // Steps of 0.5 are exact in floats, which lets ExpectShows compare for equality. From
        // index 2 on the value exceeds 1, so a loop count that gets dropped would show.
        state.normalizedTime = 0.25F + 0.5F * static_cast<float>(i);
        s.recorder->characterRewindStates.push_back(state);
    }
}

/// Five snapshots one metre apart along world x, from x = -2 (index 0) to x = 2 (index 4).
const std::vector<Vec3> LINE = {{-2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};

// Checks that the character is posed at snapshot `index`: transform and animation frame match
// exactly, the animator is frozen, and the agent is off so that it cannot move the figure away. An
// index outside the list makes at() throw, which fails the test.
void ExpectShows(const RecorderRoom& s, std::int32_t index) {
    const CharacterRewindState& state = s.recorder->characterRewindStates.at(static_cast<std::size_t>(index));
    EXPECT_EQ(s.recorder->currentStateIndex, index);
    EXPECT_EQ(s.root->GetLocalPosition(), state.localPos);
    EXPECT_EQ(s.root->GetLocalRotation(), state.localRot);
    EXPECT_EQ(s.root->GetLocalScale(), state.localScale);
    const platform::Animator::StateInfo playing = s.animator->GetCurrentStateInfo(0);
    EXPECT_EQ(static_cast<std::int32_t>(playing.shortNameHash), state.stateNameHash);
    EXPECT_EQ(playing.normalizedTime, state.normalizedTime);
    EXPECT_EQ(s.animator->GetSpeed(), 0.0F);
    EXPECT_FALSE(s.agent->IsEnabled());
    EXPECT_FALSE(s.recorder->GetResuming());
}

// Start-up.

TEST(RewindableStartUp, CreatesItsTrailTubeAtTheWorldOriginAndFindsItsParts) {
    RecorderRoom s;
    // The lookup of the named parents and the creation of the tube happen in this first frame, not
    // when the room is built.
    s.Tick();
    Rewindable& r = *s.recorder;
    EXPECT_EQ(r.character.Get(), s.character);
    EXPECT_EQ(r.navMeshAgent.Get(), s.agent);
    EXPECT_EQ(r.rewindPositionParent.Get(), s.markerParent);
    EXPECT_EQ(r.trailMeshParent.Get(), s.tubeParent);
    EXPECT_FALSE(r.GetRecording());
    EXPECT_EQ(r.GetStateCount(), 0);

    TrailMesh* tube = r.rewindTrailMesh.Get();
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->rewindable.Get(), &r);
    EXPECT_EQ(tube->GetNode().GetParent(), s.tubeParent);
    EXPECT_EQ(tube->GetNode().GetLayer(), Layers::REWIND_TRAIL);
    // The tube's parent is shifted to (0.5, 0, 0.25), so a tube simply left at its parent's origin
    // would fail here.
    ExpectNear(tube->GetNode().GetPosition(), Vec3::Zero(), 1e-6F);
    EXPECT_EQ(tube->GetNode().GetRotation(), Quat::Identity());
    ASSERT_NE(tube->meshCollider.Get(), nullptr);
    // The collider exists from the start but has no geometry until a recording stops.
    EXPECT_TRUE(tube->meshCollider->GetMesh().Empty());
}

TEST(RewindableStartUp, WithoutTheNamedParentsMarkersAndTubeStandAtTheRoot) {
    RecorderRoom s;
    // Renaming must come before the first tick, because that is when the recorder looks the
    // parents up by name.
    s.markerParent->SetName("Elsewhere");
    s.tubeParent->SetName("Elsewhere too");
    s.Tick();
    EXPECT_FALSE(s.recorder->rewindPositionParent);
    EXPECT_FALSE(s.recorder->trailMeshParent);
    ASSERT_NE(s.recorder->rewindTrailMesh.Get(), nullptr);
    EXPECT_EQ(s.recorder->rewindTrailMesh->GetNode().GetParent(), nullptr);

    s.recorder->SetRecording(true);
    s.Tick();
    ASSERT_NE(s.recorder->indicators.Get(), nullptr);
    EXPECT_EQ(s.recorder->indicators->GetInstanceCount(), 1U);
    EXPECT_EQ(s.recorder->indicators->GetNode().GetParent(), nullptr);
}

// Recording.

TEST(RewindableRecording, SnapshotsFollowTheIntervalInScaledGameTime) {
    struct Case {
        const char* name;
        float frame;      // unscaled seconds
        float timeScale;  // game seconds per real second
        float interval;
        std::vector<int> snapshotFrames;  // frames after recording started
    };
    // The next snapshot is due one interval after the previous one was taken, not on a fixed grid.
    // At 0.2 s frames and a 0.5 s interval, frame 3 is 0.4 s after frame 1 and too early, and
    // frame 4 is 0.6 s after it. Counting restarts there, which gives 7 and not 6 as the following
    // one. At half speed a 0.125 s frame adds 0.0625 s of game time, so 0.25 s takes four frames.
    const Case cases[] = {
        {"0.5 s at 0.2 s frames: every third frame, 0.6 s apart", 0.2F, 1.0F, 0.5F, {1, 4, 7, 10}},
        {"an interval that ends on a frame counts", 0.125F, 1.0F, 0.25F, {1, 3, 5, 7, 9}},
        {"the spacing never catches up", 0.125F, 1.0F, 0.3F, {1, 4, 7, 10}},
        {"half-speed time: four frames per interval", 0.125F, 0.5F, 0.25F, {1, 5, 9}},
        {"double-speed time: every frame", 0.125F, 2.0F, 0.25F, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a long interval still snaps at once", 0.125F, 1.0F, 1000.0F, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh room per case, so that the clock, the time scale and the list start over.
        RecorderRoom s({-3.0F, 0.0F, 0.0F}, c.interval);
        s.scene.SetTimeScale(c.timeScale);
        s.scene.Tick(c.frame);
        s.recorder->SetRecording(true);
        std::vector<int> taken;
        for (int frame = 1; frame <= 10; ++frame) {
            const std::int32_t before = s.recorder->GetStateCount();
            s.scene.Tick(c.frame);
            if (s.recorder->GetStateCount() > before) {
                taken.push_back(frame);
                // The time stored is that of the frame itself, not the moment the snapshot was
                // due; this is why lateness is carried on and not caught up.
                EXPECT_EQ(s.recorder->lastSave, s.scene.GetTime());
            }
        }
        EXPECT_EQ(taken, c.snapshotFrames);
        EXPECT_EQ(s.recorder->indicators->GetInstanceCount(), s.recorder->characterRewindStates.size());
    }
}

TEST(RewindableRecording, TheFirstFrameStepWithRecordingOnAlwaysSnapshots) {
    // Switched on earlier in the same frame, as a run starts; at 72 frames per second now - 0.1 s
    // rounds up at many clock values.
    RecorderRoom s({-3.0F, 0.0F, 0.0F}, 0.1F);
    bool switchOn = false;
    // The hook's node was created before the character, so recording goes on before the recorder
    // steps in the same frame.
    s.hook->step = [&] {
        if (switchOn) {
            s.recorder->SetRecording(true);
            // Cleared at once, so that the hook acts in a single frame and the switching off below
            // stays in force.
            switchOn = false;
        }
    };
    // Each round advances the clock by two frames, so the 60 rounds try 60 different start times,
    // spread over about 1.7 s.
    for (int start = 1; start <= 60; ++start) {
        SCOPED_TRACE(start);
        s.scene.Tick(1.0F / 72.0F);
        const std::int32_t before = s.recorder->GetStateCount();
        switchOn = true;
        s.scene.Tick(1.0F / 72.0F);
        ASSERT_TRUE(s.recorder->GetRecording());
        // Rounds are 2/72 s, about 0.028 s, apart, well below the 0.1 s interval. The snapshot is
        // thus due because recording was switched on, not because the interval ran out.
        EXPECT_EQ(s.recorder->GetStateCount(), before + 1);
        s.recorder->SetRecording(false);
    }
}

TEST(RewindableRecording, SwitchingToThePresentValueChangesNothing) {
    RecorderRoom s;
    s.Tick();
    s.recorder->SetRecording(true);
    // An interval is 16 frames of 1/64 s, so four frames hold just the snapshot of the first one.
    s.Tick(4);
    ASSERT_EQ(s.recorder->GetStateCount(), 1);
    const float lastSave = s.recorder->lastSave;

    // If this call restarted the recording, the next frame would snapshot at once and the count
    // below would be 2.
    s.recorder->SetRecording(true);
    EXPECT_EQ(s.recorder->lastSave, lastSave);
    s.Tick();
    EXPECT_EQ(s.recorder->GetStateCount(), 1);

    s.recorder->SetRecording(false);
    EXPECT_EQ(s.recorder->currentStateIndex, 0);
    EXPECT_FALSE(s.trail->emitting);
    // An arbitrary index that a real stop would overwrite with 0, the index of the last snapshot.
    s.recorder->currentStateIndex = 7;
    s.recorder->SetRecording(false);
    EXPECT_EQ(s.recorder->currentStateIndex, 7);
}

TEST(RewindableRecording, RecordsTheWalkWithAMarkerPerSnapshotAndBuildsTheTubeOnArrival) {
    RecorderRoom s;
    s.Tick();
    ASSERT_TRUE(s.RecordWalkTo({2.0F, 0.0F, 1.0F}));
    Rewindable& r = *s.recorder;
    const auto& states = r.characterRewindStates;
    const std::int32_t n = r.GetStateCount();
    ASSERT_GE(n, 10);  // about 4 s of walking, a snapshot every 0.25 s

    // A marker per snapshot, where the character stood, all drawn by one node below the markers' parent.
    ASSERT_NE(r.indicators.Get(), nullptr);
    EXPECT_EQ(r.indicators->GetNode().GetParent(), s.markerParent);
    ASSERT_EQ(r.indicators->GetInstanceCount(), states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectNear(r.indicators->GetInstanceWorldPosition(i), s.World(states[i]));
    }
    ExpectNear(s.World(states.front()), {-3.0F, 0.0F, 0.0F}, 0.05F);
    // The last snapshot may be almost one interval older than the stop, and the agent stops 0.1 m
    // short of the target. The bound is 1.3 * 0.25 + 0.15 = 0.475 m.
    EXPECT_LE(HorizontalDistance(s.World(states.back()), {2.0F, 0.0F, 1.0F}), 1.3F * r.saveInterval + 0.15F);
    // The figure's frame is recorded too: walking, further into the cycle at each snapshot.
    const auto& middle = states[static_cast<std::size_t>(n / 2)];
    EXPECT_EQ(middle.stateNameHash, Hash("Walk"));
    // The time must keep growing from one loop of the gait to the next; a value wrapped at 1 could
    // fall between two snapshots.
    EXPECT_GT(states[static_cast<std::size_t>(n / 2 + 1)].normalizedTime, middle.normalizedTime);

    // Stopping showed the last snapshot and turned the trail's points into the tube.
    EXPECT_FALSE(r.GetRecording());
    EXPECT_FALSE(s.trail->emitting);
    EXPECT_EQ(r.currentStateIndex, n - 1);
    // The trail keeps a point at least every REWIND_TRAIL_SPACING of the 5.1 m walk.
    ASSERT_GE(s.trail->GetPositionCount(), static_cast<std::size_t>(5.0F / Templates::REWIND_TRAIL_SPACING));
    const platform::Mesh& tube = r.rewindTrailMesh->meshCollider->GetMesh();
    // Generates the mesh again from the trail as it is now. Equality shows that the tube was built
    // from the finished trail, with the recorder's own diameter.
    const auto [vertices, triangles] = TrailMeshGenerator::GenerateMeshData(*s.trail, r.trailMeshDiameter);
    EXPECT_EQ(tube.vertices, vertices);
    EXPECT_EQ(tube.triangles, triangles);
    // A straight walk over an open floor shrinks to a handful of sections.
    EXPECT_LT(vertices.size(), 4 * s.trail->GetPositionCount() / 2);

    // Pointing at the path from above hits the tube, whose TrailMesh leads back to the recorder.
    const Vec3 onPath = s.World(middle);
    // The ray starts 2 m above the path and goes straight down, and it tests the tube's layer
    // alone, so the floor and the character cannot be hit instead.
    const auto hit = s.CastAtTube(onPath + ABOVE, DOWN);
    ASSERT_TRUE(hit);
    ASSERT_NE(hit->node->GetComponent<TrailMesh>(), nullptr);
    EXPECT_EQ(hit->node->GetComponent<TrailMesh>()->rewindable.Get(), &r);
    // The trail runs 0.02 m above the floor and the tube is centred on it, so its top lies half a
    // diameter higher.
    EXPECT_NEAR(hit->point.y, 0.02F + r.trailMeshDiameter / 2.0F, 0.01F);
    // A level unit vector at right angles to the walk from (-3, 0, 0) to (2, 0, 1). Half a metre
    // along it the ray must miss, which shows that the tube stays narrow.
    const Vec3 across = Vec3::Cross(Vec3::Up(), Vec3{5.0F, 0.0F, 1.0F}).Normalized();
    EXPECT_FALSE(s.CastAtTube(onPath + across * 0.5F + ABOVE, DOWN));
}

TEST(RewindableRecording, StoppingBeforeAnySnapshotShowsNoStateAndNoTube) {
    RecorderRoom s;
    s.Tick();
    // No frame runs between the two calls, so the recorder has no chance to take a snapshot.
    s.recorder->SetRecording(true);
    s.recorder->SetRecording(false);
    // The index of the last snapshot is the count minus one, which gives -1 for an empty list.
    EXPECT_EQ(s.recorder->currentStateIndex, -1);
    EXPECT_TRUE(s.recorder->rewindTrailMesh->meshCollider->GetMesh().Empty());
    EXPECT_FALSE(s.CastAtTube(s.root->GetPosition() + ABOVE, DOWN));
}

TEST(RewindableRecording, ACharacterThatNeverArrivesStopsRecordingAfterTheLongestRecording) {
    RecorderRoom s({-3.0F, 0.0F, 0.0F}, 0.25F);
    s.recorder->maxRecordingTime = 2.0F;
    s.Tick();
    s.character->StartWalkingTowards({3.0F, 0.0F, 0.0F}, false);
    // No arrival step is played in this test either, so the recorder's own time limit is the one
    // thing that can end the recording.
    s.agent->SetStopped(true);  // held: it never gets anywhere
    s.recorder->SetRecording(true);
    // Twice the limit: without it, snapshots in frames 1, 17 and so on up to 241 would make 16.
    s.Tick(4 * 64);  // four seconds

    // Eight snapshots of 0.25 s make two seconds; then it stops as if it had arrived, tube and all.
    EXPECT_FALSE(s.recorder->GetRecording());
    EXPECT_EQ(s.recorder->GetStateCount(), 8);
    EXPECT_EQ(s.recorder->indicators->GetInstanceCount(), 8U);
    EXPECT_EQ(s.recorder->currentStateIndex, 7);
    EXPECT_FALSE(s.trail->emitting);
}

// Reset and destruction.

TEST(RewindableReset, WhileRecordingStartsAgainFromEmptyLists) {
    RecorderRoom s;
    s.Tick();
    s.recorder->SetRecording(true);
    s.character->StartWalkingTowards({2.0F, 0.0F, 1.0F}, false);
    s.Tick(40);  // snapshots in frames 1, 17 and 33
    ASSERT_EQ(s.recorder->GetStateCount(), 3);
    ASSERT_GE(s.trail->GetPositionCount(), 2U);
    ASSERT_EQ(s.recorder->indicators->GetInstanceCount(), 3U);
    const float lastSave = s.recorder->lastSave;
    // Recording leaves the speed at 1 and resuming off, so both are changed by hand to show that
    // the reset puts them back.
    s.animator->SetSpeed(0.0F);
    s.recorder->SetResuming(true);

    s.recorder->ResetTrail();
    EXPECT_EQ(s.recorder->GetStateCount(), 0);
    EXPECT_EQ(s.recorder->indicators->GetInstanceCount(), 0U);
    EXPECT_EQ(s.trail->GetPositionCount(), 0U);
    EXPECT_EQ(s.animator->GetSpeed(), 1.0F);
    EXPECT_FALSE(s.recorder->GetResuming());
    EXPECT_TRUE(s.recorder->GetRecording());
    EXPECT_TRUE(s.trail->emitting);
    // Because the time of the last snapshot survives, the reset does not cause an immediate one:
    // the last was in frame 33, so the next falls in frame 49.
    EXPECT_EQ(s.recorder->lastSave, lastSave);

    // The next snapshot comes once the interval has passed since the last one.
    ASSERT_TRUE(s.TickUntil([&] { return s.recorder->GetStateCount() == 1; }, 64));
    // Exact equality works because 16 frames of 1/64 s add up to 0.25 s without rounding.
    EXPECT_EQ(s.scene.GetTime() - lastSave, s.recorder->saveInterval);
    EXPECT_EQ(s.recorder->indicators->GetInstanceCount(), 1U);
}

TEST(RewindableReset, AfterARewindEmptiesTheTubeAndLetsTheFigurePlayAgain) {
    RecorderRoom s;
    s.Tick();
    ASSERT_TRUE(s.RecordWalkTo({2.0F, 0.0F, 1.0F}));
    s.recorder->ApplyStateAtIndex(2);
    ASSERT_EQ(s.animator->GetSpeed(), 0.0F);
    // Worked out before the reset, which empties the list the position is read from.
    const Vec3 pointed = s.World(s.recorder->characterRewindStates[2]) + ABOVE;
    // The same ray has to hit now, or its miss after the reset would prove nothing.
    ASSERT_TRUE(s.CastAtTube(pointed, DOWN));
    ASSERT_GT(s.recorder->indicators->GetInstanceCount(), 0U);

    s.recorder->ResetTrail();
    EXPECT_EQ(s.animator->GetSpeed(), 1.0F);
    EXPECT_EQ(s.recorder->GetStateCount(), 0);
    EXPECT_TRUE(s.recorder->rewindTrailMesh->meshCollider->GetMesh().Empty());
    EXPECT_FALSE(s.CastAtTube(pointed, DOWN));
    EXPECT_EQ(s.trail->GetPositionCount(), 0U);
    EXPECT_FALSE(s.recorder->GetRecording());
    EXPECT_FALSE(s.trail->emitting);
    // The index outlives the list it pointed into, so after a reset it can lie outside the list.
    EXPECT_EQ(s.recorder->currentStateIndex, 2);
    EXPECT_EQ(s.recorder->indicators->GetInstanceCount(), 0U);
}

TEST(RewindableLifecycle, DestroyingTheCharacterDestroysItsTubeAndMarkers) {
    RecorderRoom s;
    s.Tick();
    s.recorder->SetRecording(true);
    s.character->StartWalkingTowards({2.0F, 0.0F, 1.0F}, false);
    s.Tick(40);
    ASSERT_EQ(s.recorder->indicators->GetInstanceCount(), 3U);
    // Markers and tube hang below their own parents, not below the character, so they go away only
    // if the recorder destroys them. The handles are taken first because the recorder itself is
    // gone afterwards.
    const platform::NodeHandle markers = &s.recorder->indicators->GetNode();
    const platform::NodeHandle tube = &s.recorder->rewindTrailMesh->GetNode();

    s.scene.Destroy(*s.root);
    s.Tick();
    EXPECT_FALSE(tube);
    EXPECT_FALSE(markers);
}

TEST(RewindableLifecycle, MarkersDestroyedElsewhereFirstAreSkipped) {
    RecorderRoom s;
    s.Tick();
    s.recorder->SetRecording(true);
    // Frames 1 and 17 snapshot here, and frame 33 does so after the markers are gone, hence the
    // count of 3.
    s.Tick(20);
    s.scene.Destroy(s.recorder->indicators->GetNode());
    s.Tick(20);  // snapshots go on without markers
    EXPECT_EQ(s.recorder->GetStateCount(), 3);
    s.recorder->ResetTrail();
    EXPECT_EQ(s.recorder->GetStateCount(), 0);
    const platform::NodeHandle tube = &s.recorder->rewindTrailMesh->GetNode();
    s.scene.Destroy(*s.root);
    s.Tick();
    EXPECT_FALSE(tube);
}

// Rewind.

TEST(RewindableRewind, TheTrailSelectsTheNearestSnapshot) {
    struct Case {
        const char* name;
        Vec3 pointed;  // world
        std::int32_t expected;
    };
    // The first point is about 0.41 m from snapshot 1 and 0.88 m from snapshot 2. At x = 1.5
    // snapshots 3 and 4 are both 0.5 m away, and off the line both are 1.5 m away; a tie keeps the
    // lower index.
    const Case cases[] = {
        {"the nearest by straight-line distance", {-0.8F, 0.3F, 0.2F}, 1},
        {"equal distance from 3 and 4 goes to 3", {1.5F, 0.0F, 0.0F}, 3},
        {"equal distance off the line also goes to 3", {1.5F, 1.0F, 1.0F}, 3},
        {"beyond the last", {7.0F, 0.0F, 0.0F}, 4},
        {"before the first", {-5.0F, 0.0F, 2.0F}, 0},
    };
    RecorderRoom s;
    s.Tick();
    FillStates(s, LINE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.Tick();
        // The scene clock does not take negative values, so -1 shows whether the call wrote the
        // time at all.
        s.game->lastInteraction = -1.0F;
        // Set so that ExpectShows can tell that a selection ends a running resume.
        s.recorder->SetResuming(true);
        s.recorder->HandleRewindTrailSelected(c.pointed);
        ExpectShows(s, c.expected);
        EXPECT_EQ(s.game->lastInteraction, s.scene.GetTime());
    }
}

TEST(RewindableRewind, NothingIsAppliedWithoutSnapshotsWhileRecordingOrOutsideTheList) {
    RecorderRoom s;
    s.Tick(2);
    const Vec3 start = s.root->GetLocalPosition();
    s.game->lastInteraction = -1.0F;
    s.recorder->HandleRewindTrailSelected({0.0F, 0.0F, 0.0F});
    // With nothing to select, pointing at the trail does not count as an interaction.
    EXPECT_EQ(s.game->lastInteraction, -1.0F);

    FillStates(s, LINE);
    s.recorder->ApplyStateAtIndex(-1);
    s.recorder->ApplyStateAtIndex(5);
    s.recorder->SetRecording(true);
    // Index 2 is valid, so here it is the running recording that makes the call do nothing.
    s.recorder->ApplyStateAtIndex(2);
    EXPECT_EQ(s.recorder->currentStateIndex, -1);
    EXPECT_EQ(s.root->GetLocalPosition(), start);
    EXPECT_TRUE(s.agent->IsEnabled());
    EXPECT_EQ(s.animator->GetSpeed(), 1.0F);
}

TEST(RewindableRewind, SteppingStopsAtBothEndsButCountsAsAnInteraction) {
    RecorderRoom s;
    s.Tick();
    FillStates(s, LINE);
    // Switching on and off without a frame between adds no snapshot but moves currentStateIndex to
    // the last one, 4. The character is not posed by this: it keeps its place and its agent stays
    // on.
    s.recorder->SetRecording(true);
    s.recorder->SetRecording(false);
    ASSERT_EQ(s.recorder->currentStateIndex, 4);
    const Vec3 start = s.root->GetLocalPosition();

    // Right after recording stops the last snapshot counts as shown: there is no next one.
    s.game->lastInteraction = -1.0F;
    s.recorder->GoToNextState();
    EXPECT_EQ(s.game->lastInteraction, s.scene.GetTime());
    EXPECT_EQ(s.recorder->currentStateIndex, 4);
    EXPECT_EQ(s.root->GetLocalPosition(), start);
    EXPECT_TRUE(s.agent->IsEnabled());

    s.recorder->GoToPreviousState();
    ExpectShows(s, 3);
    for (int i = 0; i < 3; ++i) {
        s.recorder->GoToPreviousState();
    }
    ExpectShows(s, 0);
    s.Tick();
    s.game->lastInteraction = -1.0F;
    s.recorder->GoToPreviousState();
    EXPECT_EQ(s.game->lastInteraction, s.scene.GetTime());
    ExpectShows(s, 0);
    s.recorder->GoToNextState();
    ExpectShows(s, 1);
}

// Halt and resume.

TEST(RewindableResume, HaltsAMovingCharacterAndResumesItTowardsTheNearestFollowingSnapshot) {
    struct Case {
        const char* name;
        std::vector<Vec3> states;  // world
        Vec3 standing;             // world
        std::int32_t target;
    };
    // The target is the higher index of the two nearest snapshots, so that the character goes
    // forward along the path. From x = -0.8 the nearest are 1 (0.2 m) and 2 (0.8 m), giving 2.
    // From x = 0.95 they are 3 (0.05 m) and 2 (0.95 m), just ahead of 4 (1.05 m), giving 3. With a
    // single snapshot there is no second, and index 0 is taken.
    const Case cases[] = {
        {"between 1 and 2: on to 2", LINE, {-0.8F, 0.0F, 0.0F}, 2},
        {"short of 3 with 2 the next nearest: onto 3", LINE, {0.95F, 0.0F, 0.0F}, 3},
        {"beyond the last: the last", LINE, {3.0F, 0.0F, 0.0F}, 4},
        {"three equally near: the later of the two lowest indices",
         {{-1, 0, 0}, {1, 0, 0}, {0, 0, 1}},
         {0.0F, 0.0F, 0.0F},
         1},
        {"a single snapshot", {{2, 0, 2}}, {0.0F, 0.0F, 0.0F}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRoom s;
        s.Tick();
        FillStates(s, c.states);

        // Its agent is enabled, so the first press halts.
        s.game->lastInteraction = -1.0F;
        s.recorder->HandleResumeOrHalt(true);
        EXPECT_EQ(s.game->lastInteraction, s.scene.GetTime());
        EXPECT_FALSE(s.agent->IsEnabled());
        EXPECT_EQ(s.animator->GetSpeed(), 0.0F);
        EXPECT_FALSE(s.recorder->GetResuming());
        // Moved by hand while halted; the frames that follow show that the disabled agent does not
        // pull the character back.
        s.root->SetPosition(c.standing);
        s.Tick(3);
        ExpectNear(s.root->GetPosition(), c.standing);

        s.recorder->HandleResumeOrHalt(true);
        EXPECT_TRUE(s.agent->IsEnabled());
        EXPECT_EQ(s.animator->GetSpeed(), 1.0F);
        EXPECT_TRUE(s.recorder->GetResuming());
        EXPECT_EQ(s.recorder->resumeTargetIndex, c.target);
        EXPECT_TRUE(s.animator->GetBool(Character::IS_RUNNING));
        const Vec3 target = s.World(s.recorder->characterRewindStates[static_cast<std::size_t>(c.target)]);
        EXPECT_LT(HorizontalDistance(s.agent->GetDestination(), target), 0.05F);
    }
}

TEST(RewindableResume, WithoutSnapshotsTheCharacterIsFreedWhereItStands) {
    RecorderRoom s;
    s.Tick();
    s.recorder->HandleResumeOrHalt(true);
    ASSERT_FALSE(s.agent->IsEnabled());
    // The agent is off now, so the second press resumes. Without a snapshot to aim at, agent and
    // animation are released but no run begins.
    s.recorder->HandleResumeOrHalt(true);
    EXPECT_TRUE(s.agent->IsEnabled());
    EXPECT_EQ(s.animator->GetSpeed(), 1.0F);
    EXPECT_FALSE(s.recorder->GetResuming());
    EXPECT_EQ(s.recorder->resumeTargetIndex, -1);
    EXPECT_FALSE(s.animator->GetBool(Character::IS_RUNNING));
}

TEST(RewindableResume, RunsFromARewoundSnapshotAlongTheRecordedPathToTheLast) {
    RecorderRoom s;
    s.Tick();
    ASSERT_TRUE(s.RecordWalkTo({2.0F, 0.0F, 1.0F}));
    Rewindable& r = *s.recorder;
    const std::int32_t n = r.GetStateCount();
    ASSERT_GE(n, 8);
    // A copy, not a reference, since comparing the collider's mesh with itself later would succeed
    // whatever happened to it.
    const platform::Mesh tube = r.rewindTrailMesh->meshCollider->GetMesh();

    const std::int32_t k = 3;
    // Slightly off the snapshot, as a real point on the tube would be, but still nearest to k
    // because snapshots lie roughly 0.3 m apart.
    r.HandleRewindTrailSelected(s.World(r.characterRewindStates[k]) + Vec3{0.0F, 0.1F, 0.02F});
    ExpectShows(s, k);
    s.Tick(10);
    EXPECT_EQ(s.root->GetLocalPosition(), r.characterRewindStates[k].localPos);  // posed: it stays

    r.HandleResumeOrHalt(true);
    ASSERT_TRUE(r.GetResuming());
    EXPECT_TRUE(s.animator->GetBool(Character::IS_RUNNING));
    std::vector<std::int32_t> targets = {r.resumeTargetIndex};
    // It stands on k: on to k itself or to k + 1, whichever of k - 1 and k + 1 is nearer.
    EXPECT_TRUE(targets[0] == k || targets[0] == k + 1) << targets[0];
    const bool ended = s.TickUntil(
        [&] {
            // The arrival step comes first because it is what advances the target; each change is
            // then noted in the same frame, including the last one before the stop.
            const bool stopped = s.ArrivalStep();
            if (r.resumeTargetIndex != targets.back()) {
                targets.push_back(r.resumeTargetIndex);
            }
            return stopped;
        },
        64 * 20);
    ASSERT_TRUE(ended);

    std::vector<std::int32_t> expected;
    for (std::int32_t i = targets[0]; i < n; ++i) {
        expected.push_back(i);
    }
    // The targets must be consecutive up to n - 1, so a snapshot skipped or visited twice on the
    // way fails here.
    EXPECT_EQ(targets, expected);
    EXPECT_FALSE(r.GetResuming());
    EXPECT_TRUE(s.agent->IsEnabled());
    EXPECT_LE(HorizontalDistance(s.root->GetPosition(), s.World(r.characterRewindStates.back())),
              s.agent->stoppingDistance + 0.05F);
    // A resume records nothing and leaves the tube; stepping goes on from the snapshot applied last.
    EXPECT_EQ(r.GetStateCount(), n);
    EXPECT_EQ(r.rewindTrailMesh->meshCollider->GetMesh().vertices, tube.vertices);
    EXPECT_EQ(r.currentStateIndex, k);

    // Resuming on the last snapshot ends at once on arrival there.
    r.ApplyStateAtIndex(n - 1);
    r.HandleResumeOrHalt(true);
    // The nearest two are the last snapshot and the one before it, and the later of them is the
    // one it already stands on.
    EXPECT_EQ(r.resumeTargetIndex, n - 1);
    ASSERT_TRUE(s.TickUntil([&] { return s.ArrivalStep(); }, 64));
    EXPECT_FALSE(r.GetResuming());
    EXPECT_EQ(r.resumeTargetIndex, n - 1);
}

TEST(RewindableResume, SteppingDuringAResumeStopsItAndGoesOnFromTheSnapshotShownLast) {
    RecorderRoom s;
    s.Tick();
    FillStates(s, LINE);
    s.recorder->ApplyStateAtIndex(1);
    s.recorder->HandleResumeOrHalt(true);
    ASSERT_TRUE(s.recorder->GetResuming());
    ASSERT_TRUE(s.TickUntil(
        [&] {
            // The result can be ignored: target 3 is not the last snapshot, so the run is still
            // going when the condition holds.
            s.ArrivalStep();
            return s.recorder->resumeTargetIndex == 3;
        },
        64 * 10));
    ASSERT_TRUE(s.recorder->GetResuming());

    s.recorder->GoToNextState();
    // Stepping counts from snapshot 1, applied before the run, and not from target 3, so the next
    // one is 2.
    ExpectShows(s, 2);
}

// Trail highlight.

TEST(RewindableTrail, HighlightAndRestoreSwapTheDrawnMaterialWithoutTouchingSharedOnes) {
    RecorderRoom s;
    s.Tick();
    platform::TrailRenderer& trail = *s.trail;
    const Rgba shared = s.materials.rewindTrail->color;
    const auto highlight =
        std::make_shared<platform::Material>(platform::Material{"Active", {1, 0.95F, 0.2F, 1}});

    // Nothing was highlighted yet: the trail keeps what it draws.
    s.recorder->RestoreOriginalTrailMaterial();
    EXPECT_EQ(trail.GetDrawnMaterial(), s.materials.rewindTrail.get());
    EXPECT_FALSE(trail.generateLightingData);

    const Rgba own{0.2F, 0.4F, 0.6F, 0.5F};
    s.recorder->SetTrailColor(own);
    EXPECT_EQ(trail.GetDrawnMaterial()->color, own);
    EXPECT_EQ(s.materials.rewindTrail->color, shared);

    // The second round shows that highlighting again still restores the trail's own material, not
    // the highlight of the first round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.recorder->HighlightTrail(highlight);
        EXPECT_EQ(trail.GetDrawnMaterial(), highlight.get());
        EXPECT_TRUE(trail.generateLightingData);
        ASSERT_NE(s.recorder->trailMaterial, nullptr);
        // The material kept for the restore is the trail's own instance, so its colour can change
        // without affecting the shared one.
        EXPECT_NE(s.recorder->trailMaterial.get(), s.materials.rewindTrail.get());
        EXPECT_EQ(s.recorder->trailMaterial->color, own);
        s.Tick();

        s.recorder->RestoreOriginalTrailMaterial();
        EXPECT_EQ(trail.GetDrawnMaterial(), s.recorder->trailMaterial.get());
        EXPECT_EQ(trail.GetDrawnMaterial()->color, own);
        EXPECT_FALSE(trail.generateLightingData);
    }
    EXPECT_EQ(highlight->color, Rgba(1, 0.95F, 0.2F, 1));
    EXPECT_EQ(s.materials.rewindTrail->color, shared);
}

}  // namespace
}  // namespace roomevac
