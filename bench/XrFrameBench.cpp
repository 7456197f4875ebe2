// Frames through the OpenXR runtime (the system's, or the one XR_RUNTIME_JSON names) while many people
// flee in the room: the scene's frame and both eyes drawn into the runtime's swapchains, against the
// frame budget the runtime predicts. Prints one row per crowd size, then per crowd size the drawing's
// draw calls per eye, bytes handed to the GL, heap allocations per headset frame and the drawing time
// (both eyes, the scene collected once).
//   bench_xr_frame [FRAMES]    (default 100 frames per crowd size)
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "GlCallCounter.h"
#include "app/headset/OpenXrHeadset.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "platform/openxr/OpenXrError.h"
#include "platform/openxr/OpenXrSession.h"
#include "platform/openxr/OpenXrXrInput.h"
#include "platform/scene/Scene.h"

namespace {

using Clock = std::chrono::steady_clock;
// Measures how long the work of a headset frame takes while a crowd flees, one crowd size after
// another. For each size a new headset session and scene are set up, the people and exits are
// placed, and the flight is started before the first measured frame. Each frame then polls the
// runtime, begins, ticks the scene and ends, and the sorted times are reduced to a mean, a 95th
// percentile and a maximum.
constexpr float FRAME = 1.0F / 72.0F;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Row {
    int people = 0;
    double tickMean = 0.0;
    double workMean = 0.0;
    double workP95 = 0.0;
    double workMax = 0.0;
    double budget = 0.0;
    double drawCalls = 0.0;  ///< per headset frame, both eyes
    double bytesUploaded = 0.0;
    double allocations = 0.0;
    double drawingMean = 0.0;  ///< both eyes drawn and handed over
    bool counted = false;
};

constexpr int EYES = 2;  // a stereo headset's views

Row Measure(int people, int frames) {
    roomevac::OpenXrHeadset headset;
    static const bool COUNTING = bench::GlCallCounter::Install();
    if (people == 10) {
        std::printf("on %s\n", headset.Describe().c_str());
        // Both eyes in one pass would need the GL's multiview; the eyes are drawn one after the other.
        std::printf("GL_OVR_multiview2: %s\n",
                    epoxy_has_gl_extension("GL_OVR_multiview2") ? "offered" : "not offered by this GL");
    }
    platform::Scene scene;
    roomevac::DefaultScene::Options options{headset.GetInput(), {}, std::nullopt, {}};
    options.dataDirectory = std::filesystem::temp_directory_path() / "roomevac-bench";
    roomevac::DefaultScene content = roomevac::DefaultScene::Build(scene, options);
    content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
    content.passthroughRoom->SetActive(!headset.ShowsRealRoom());
    for (int i = 0; i < 2; ++i) {
        scene.Tick(FRAME);
    }
    // People on a grid in the middle of the room, in front of the head; exits at two walls.
    roomevac::CharacterManager& characters = *content.characterManager;
    for (int i = 0; i < people; ++i) {
        const float x = -2.25F + 0.5F * static_cast<float>(i % 10);
        const int row = i / 10;
        const float z = 1.0F + 0.5F * static_cast<float>(row);
        characters.RecreateCharacter({x, 0.0F, z}, platform::Quat::Identity(), platform::Vec3::One());
    }
    characters.AddDestination({-3.0F, 0.0F, 3.5F}, false);
    characters.AddDestination({3.0F, 0.0F, 3.5F}, false);
    scene.Tick(FRAME);
    characters.StartFleeing();

    std::vector<double> work;
    double tickTotal = 0.0;
    double drawTotal = 0.0;
    std::uint64_t calls = 0;
    std::uint64_t bytes = 0;
    std::uint64_t allocations = 0;
    int measured = 0;
    Row row;
    row.people = people;
    row.counted = COUNTING;
    while (static_cast<int>(work.size()) < frames && headset.Poll()) {
        if (!headset.IsRunning()) {
            continue;
        }
        row.budget = headset.BeginFrame() * 1000.0;
        const Clock::time_point started = Clock::now();
        scene.Tick(FRAME);
        tickTotal += Milliseconds(Clock::now() - started);
        bench::GlCallCounter::Reset();
        const std::uint64_t allocationsBefore = allocationCount.load();
        const Clock::time_point drawStarted = Clock::now();
        headset.EndFrame(scene);
        const Clock::time_point drawn = Clock::now();
        work.push_back(Milliseconds(drawn - started));
        // The first frames build the GL's shader variants and size the buffers.
        if (work.size() > 3) {
            ++measured;
            drawTotal += Milliseconds(drawn - drawStarted);
            calls += bench::GlCallCounter::Get().drawCalls;
            bytes += bench::GlCallCounter::Get().bytesUploaded;
            allocations += allocationCount.load() - allocationsBefore;
        }
    }
    if (work.empty()) {
        return row;
    }
    std::sort(work.begin(), work.end());
    double sum = 0.0;
    for (const double w : work) {
        sum += w;
    }
    row.tickMean = tickTotal / static_cast<double>(work.size());
    row.workMean = sum / static_cast<double>(work.size());
    row.workP95 = work[static_cast<std::size_t>(0.95 * static_cast<double>(work.size() - 1))];
    row.workMax = work.back();
    if (measured > 0) {
        row.drawingMean = drawTotal / measured;
        row.drawCalls = static_cast<double>(calls) / measured;
        row.bytesUploaded = static_cast<double>(bytes) / measured;
        row.allocations = static_cast<double>(allocations) / measured;
    }
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 100;
    try {
        std::printf("%-7s %-13s %-18s %-12s %-12s %-10s\n", "people", "scene ms", "frame ms (mean)", "p95 ms",
                    "max ms", "budget ms");
        std::vector<Row> rows;
        for (const int people : {10, 100}) {
            const Row& row = rows.emplace_back(Measure(people, frames));
            std::printf("%-7d %-13.2f %-18.2f %-12.2f %-12.2f %-10.1f\n", row.people, row.tickMean,
                        row.workMean, row.workP95, row.workMax, row.budget);
        }
        for (const Row& row : rows) {
            if (!row.counted) {
                std::printf("the GL's calls cannot be counted here\n");
                break;
            }
            std::printf("draw calls per eye at %d people: %.0f (headset frame: %.0f)\n", row.people,
                        row.drawCalls / EYES, row.drawCalls);
            std::printf("bytes uploaded per headset frame at %d people: %.0f\n", row.people,
                        row.bytesUploaded);
            std::printf("allocations per headset frame at %d people: %.1f\n", row.people, row.allocations);
            std::printf("drawing both eyes at %d people: %.2f ms (per eye %.2f ms)\n", row.people,
                        row.drawingMean, row.drawingMean / EYES);
        }
    } catch (const platform::OpenXrUnavailableError& missing) {
        std::fprintf(stderr, "bench_xr_frame: %s\n", missing.what());
        return 3;
    } catch (const std::exception& failed) {
        std::fprintf(stderr, "bench_xr_frame: %s\n", failed.what());
        return 1;
    }
    return 0;
}
