// What drawing one view of the default scene costs while N people run to one exit, early in the run
// and 20 s into it (markers, trails and arrivals piled up): draw calls per view, bytes handed to the
// GL, heap allocations of a drawn frame, the CPU time of collecting and submitting the frame, and the
// time until the GL has finished it on this machine's GL (offscreen, 1280 × 720). A software GL
// shades vertices on the calling thread inside the draw calls, so the CPU time is also measured with
// the draw calls counted but not handed to the GL: the drawing's own part, which a GPU does not take.
//
//   bench_draw [--frames F] [--pictures DIR] [N ...]
//   (default: 3 measured frames per size and time; 10 100 1000 3000; DIR: the last frame of each size
//   and time as N-people-T-s.png)

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "CrowdRoom.h"
#include "GlCallCounter.h"
#include "gfx/OffscreenTarget.h"
#include "gfx/SceneRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double EARLY_SECONDS = 0.5;
constexpr double LATE_SECONDS = 20.0;
constexpr int WARM_UP_FRAMES = 3;
// Goals of a headset frame.
constexpr double MAX_DRAW_CALLS = 100.0;
constexpr double MAX_GROWTH = 1.2;
constexpr double BYTES_PER_BONE = 64.0;
constexpr double BYTES_OVER_BONES = 64.0 * 1024.0;
constexpr double MAX_DRAW_SHARE_OF_SIMULATION = 0.5;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

/// CPU time of the calling thread: what a step costs whatever else the machine runs.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

/// Medians over the measured frames at one time into a run.
struct DrawFigures {
    double drawCalls = 0.0;
    double vertices = 0.0;
    double bytesUploaded = 0.0;
    double allocations = 0.0;
    double submitMs = 0.0;    ///< Collecting and submitting, the GL idle before.
    double finishedMs = 0.0;  ///< Until the GL has finished the frame.
    double ownMs = 0.0;       ///< CPU time of collecting and submitting with the draw calls left out.
    double simulationMs = 0.0;
    double simulationCpuMs = 0.0;  ///< CPU time of the thread that steps the run.
};

struct Options {
    int frames = 3;
    std::string pictures;  // folder for the pictures drawn, none when empty
    std::vector<int> sizes;
};

DrawFigures MeasureAt(bench::RunningRoom& room, gfx::SceneRenderer& renderer, gfx::RenderTarget& target,
                      double seconds, const Options& options) {
    const int frames = options.frames;
    room.StartRun();
    room.Tick(static_cast<int>(seconds / bench::FRAME) - WARM_UP_FRAMES);
    // The first frames upload what is new, size the buffers and have the GL build its shader variants.
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        room.Tick(1);
        renderer.Render(room.scene);
    }
    glFinish();
    std::vector<double> calls, vertices, bytes, allocations, submit, finished, own, simulation, simulationCpu;
    for (int i = 0; i < frames; ++i) {
        // A frame with the draws left out, then one drawn: each after a step of the run.
        room.Tick(1);
        glFinish();
        bench::GlCallCounter::RunDraws(false);
        const double ownStart = ThreadCpuMs();
        renderer.Render(room.scene);
        own.push_back(ThreadCpuMs() - ownStart);
        bench::GlCallCounter::RunDraws(true);

        const auto tickStart = Clock::now();
        const double tickCpuStart = ThreadCpuMs();
        room.Tick(1);
        simulationCpu.push_back(ThreadCpuMs() - tickCpuStart);
        simulation.push_back(Milliseconds(Clock::now() - tickStart));
        glFinish();
        bench::GlCallCounter::Reset();
        const std::uint64_t allocationsBefore = allocationCount.load();
        const auto start = Clock::now();
        renderer.Render(room.scene);
        const auto submitted = Clock::now();
        glFinish();
        const auto done = Clock::now();
        const bench::GlCallCounter::Counts counts = bench::GlCallCounter::Get();
        allocations.push_back(static_cast<double>(allocationCount.load() - allocationsBefore));
        calls.push_back(static_cast<double>(counts.drawCalls));
        vertices.push_back(static_cast<double>(counts.vertices));
        bytes.push_back(static_cast<double>(counts.bytesUploaded));
        submit.push_back(Milliseconds(submitted - start));
        finished.push_back(Milliseconds(done - start));
    }
    if (!options.pictures.empty()) {
        char name[64];
        std::snprintf(name, sizeof(name), "%zu-people-at-%.1f-s.png", room.characters->characters.size(),
                      seconds);
        target.SavePng(std::filesystem::path(options.pictures) / name);
    }
    return {Median(calls),    Median(vertices), Median(bytes),      Median(allocations),  Median(submit),
            Median(finished), Median(own),      Median(simulation), Median(simulationCpu)};
}

/// Bones of one person's skeleton (its first skinned mesh's).
std::size_t BonesPerPerson(const bench::RunningRoom& room) {
    for (const platform::NodeHandle& person : room.characters->characters) {
        for (const auto* skinned : person->GetComponentsInChildren<platform::SkinnedMeshRenderer>()) {
            return skinned->GetBones().size();
        }
    }
    return 0;
}

struct Goals {
    bool met = true;

    void Check(bool holds, const std::string& what) {
        std::printf("  %s: %s\n", holds ? "met" : "MISSED", what.c_str());
        met = met && holds;
    }
};

void PrintSize(int people, const DrawFigures& early, const DrawFigures& late, std::size_t bones,
               Goals& goals) {
    const auto both = [&](const char* figure, double a, double b, const char* format) {
        std::printf("%s at %d people: ", figure, people);
        std::printf(format, a);
        std::printf(" (%.1f s), ", EARLY_SECONDS);
        std::printf(format, b);
        std::printf(" (%.0f s)\n", LATE_SECONDS);
    };
    std::printf("\n%d people (%zu bones each):\n", people, bones);
    both("draw calls per view", early.drawCalls, late.drawCalls, "%.0f");
    both("vertices drawn per view", early.vertices, late.vertices, "%.0f");
    both("bytes uploaded per frame", early.bytesUploaded, late.bytesUploaded, "%.0f");
    both("allocations per drawn frame", early.allocations, late.allocations, "%.0f");
    both("drawing CPU ms (the draw calls left out)", early.ownMs, late.ownMs, "%.2f");
    both("drawing CPU ms with the GL's vertex work", early.submitMs, late.submitMs, "%.2f");
    both("drawing ms with the GL finished", early.finishedMs, late.finishedMs, "%.2f");
    both("simulation ms", early.simulationMs, late.simulationMs, "%.2f");
    both("simulation CPU ms", early.simulationCpuMs, late.simulationCpuMs, "%.2f");
    const double growth = late.finishedMs / early.finishedMs;
    std::printf("drawing at %.0f s / at %.1f s at %d people: %.2f\n", LATE_SECONDS, EARLY_SECONDS, people,
                growth);

    const double byteLimit = BYTES_PER_BONE * static_cast<double>(bones) * people + BYTES_OVER_BONES;
    const double calls = std::max(early.drawCalls, late.drawCalls);
    goals.Check(calls <= MAX_DRAW_CALLS, "draw calls per view <= 100 (" + std::to_string(int(calls)) + ")");
    if (people == 100 || people == 1000) {
        goals.Check(growth <= MAX_GROWTH, "growth <= 1.2 (" + std::to_string(growth) + ")");
    }
    const double bytes = std::max(early.bytesUploaded, late.bytesUploaded);
    goals.Check(bytes <= byteLimit,
                "bytes per frame <= 64 B x bones x people + 64 KB = " + std::to_string(int(byteLimit)) +
                    " (" + std::to_string(int(bytes)) + ")");
    const double allocations = std::max(early.allocations, late.allocations);
    goals.Check(allocations == 0.0,
                "no allocations per steady drawn frame (" + std::to_string(int(allocations)) + ")");
    if (people == 1000) {
        const double share = std::max(early.ownMs / early.simulationCpuMs, late.ownMs / late.simulationCpuMs);
        goals.Check(share <= MAX_DRAW_SHARE_OF_SIMULATION,
                    "drawing CPU <= 0.5 x the simulation's frame (" + std::to_string(share) + ")");
    }
    std::fflush(stdout);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--frames" && i + 1 < argc) {
            options.frames = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--pictures" && i + 1 < argc) {
            options.pictures = argv[++i];
            std::filesystem::create_directories(options.pictures);
        } else if (std::atoi(argument.c_str()) > 0) {
            options.sizes.push_back(std::atoi(argument.c_str()));
        } else {
            std::printf("usage: bench_draw [--frames F] [--pictures DIR] [N ...]\n");
            std::exit(argument == "--help" ? 0 : 2);
        }
    }
    if (options.sizes.empty()) {
        options.sizes = {10, 100, 1000, 3000};
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    try {
        gfx::OffscreenTarget target(1280, 720);
        std::printf("on %s, %s; %d measured frames per size and time, medians\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)), options.frames);
        std::printf("GL_OVR_multiview2: %s\n",
                    epoxy_has_gl_extension("GL_OVR_multiview2") ? "offered" : "not offered by this GL");
        if (!bench::GlCallCounter::Install()) {
            std::printf("the GL's entry points cannot be counted here\n");
            return 1;
        }
        Goals goals;
        for (const int people : options.sizes) {
            bench::RunningRoom room(people, false);
            gfx::SceneRenderer renderer(target);
            const DrawFigures early = MeasureAt(room, renderer, target, EARLY_SECONDS, options);
            const DrawFigures late = MeasureAt(room, renderer, target, LATE_SECONDS, options);
            PrintSize(people, early, late, BonesPerPerson(room), goals);
        }
        std::printf("\n%s\n", goals.met ? "every drawing goal met" : "some drawing goals missed");
    } catch (const std::exception& failed) {
        std::printf("drawing not measured: %s\n", failed.what());
        return 1;
    }
    return 0;
}
