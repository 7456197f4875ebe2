// A run's frames allocate nothing on the heap once the recording's buffers have grown (arrivals aside,
// which build a trail tube once): every heap allocation of this test program is counted.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "characters/CharacterManager.h"
#include "characters/EvacuationRecorder.h"
#include "content/DefaultScene.h"
#include "platform/storage/TempDirectory.h"
#include "platform/xr/ScriptedXrInput.h"
#include "rewind/Rewindable.h"

// Under the address sanitizer operator new is its own; the count is left to the plain build.
#if defined(__SANITIZE_ADDRESS__)
#define ROOMEVAC_COUNTS_ALLOCATIONS 0
#else
#define ROOMEVAC_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

#if ROOMEVAC_COUNTS_ALLOCATIONS
namespace {
void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
}  // namespace

// clang-format off
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
// clang-format on
#endif

namespace roomevac {
namespace {

constexpr float FRAME = 1.0F / 72.0F;
constexpr int PEOPLE = 40;
constexpr int RUN_FRAMES = 216;  // 3 s: a dozen snapshots each, trails, some arrivals

struct FrameAllocations {
    std::uint64_t snapshotFrames = 0;  ///< Allocations in frames that took a snapshot.
    std::uint64_t steadyFrames = 0;    ///< In frames without a snapshot or an arrival.
    int snapshotsTaken = 0;
    int arrivals = 0;
};

class FrameAllocationTest : public ::testing::Test {
protected:
    platform::Scene scene;
    platform::TempDirectory dataDir;
    DefaultScene content =
        DefaultScene::Build(scene, {std::make_shared<platform::ScriptedXrInput>(), {}, dataDir.Path()});
    CharacterManager& characters = *content.characterManager;

    FrameAllocationTest() {
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        scene.Tick(FRAME);
        for (int i = 0; i < PEOPLE; ++i) {
            // Some close to the exit, so that arrivals happen during the run.
            const float x = -2.0F + 0.5F * static_cast<float>(i % 8);
            const float z = 0.5F * static_cast<float>(i / 8);
            characters.RecreateCharacter({x, 0.0F, z}, platform::Quat::Identity(), platform::Vec3::One());
        }
        characters.AddDestination({0.0F, 0.0F, 4.0F}, false);
        scene.Tick(FRAME);
    }

    [[nodiscard]] int Count(bool snapshots) const {
        int count = 0;
        for (const platform::NodeHandle& person : characters.characters) {
            const auto* recorder = person->GetComponent<Rewindable>();
            count += snapshots ? recorder->GetStateCount() : (recorder->GetRecording() ? 1 : 0);
        }
        return count;
    }

    FrameAllocations Run() {
        characters.ResetCharacters();
        scene.Tick(FRAME);
        characters.StartFleeing();
        FrameAllocations result;
        for (int frame = 0; frame < RUN_FRAMES; ++frame) {
            const int snapshots = Count(true);
            const int recording = Count(false);
            const std::uint64_t before = allocations.load();
            scene.Tick(FRAME);
            const std::uint64_t allocated = allocations.load() - before;
            const int taken = Count(true) - snapshots;
            const int arrived = recording - Count(false);
            result.snapshotsTaken += taken;
            result.arrivals += arrived;
            if (arrived > 0) {
                continue;  // an arrival builds the trail tube once
            }
            (taken > 0 ? result.snapshotFrames : result.steadyFrames) += allocated;
        }
        return result;
    }
};

TEST_F(FrameAllocationTest, RunFramesAllocateNothingOnceTheRecordingBuffersHaveGrown) {
    if (!ROOMEVAC_COUNTS_ALLOCATIONS) {
        GTEST_SKIP() << "allocations are not counted under the address sanitizer";
    }
    const FrameAllocations first = Run();
    ASSERT_GT(first.snapshotsTaken, PEOPLE * 5);
    ASSERT_GT(first.arrivals, 0) << "the case should include arrivals";
    // A first run grows each person's snapshots, markers and trail points in doubling blocks: a few
    // allocations per buffer, not one per snapshot or trail point.
    constexpr std::uint64_t BLOCKS_PER_PERSON = 3 * 8;
    EXPECT_LT(first.snapshotFrames + first.steadyFrames, PEOPLE * BLOCKS_PER_PERSON);

    // The next run reuses what the first one grew.
    const FrameAllocations second = Run();
    EXPECT_EQ(second.snapshotsTaken, first.snapshotsTaken);
    EXPECT_EQ(second.steadyFrames, 0U);
    EXPECT_EQ(second.snapshotFrames, 0U);
}

TEST_F(FrameAllocationTest, OnlyTheLastFewRunsAreKeptSoLongUseStaysBounded) {
    const EvacuationRecorder& recorder = *content.evacuationRecorder;
    float lastStart = 0.0F;
    for (std::size_t run = 0; run < recorder.maxKeptRuns + 2; ++run) {
        Run();
        lastStart = recorder.GetRuns().back().startTime;
    }
    EXPECT_EQ(recorder.GetRuns().size(), recorder.maxKeptRuns);
    EXPECT_EQ(recorder.GetRuns().back().startTime, lastStart);
    EXPECT_LT(recorder.GetRuns().front().startTime, lastStart);
}

}  // namespace
}  // namespace roomevac
