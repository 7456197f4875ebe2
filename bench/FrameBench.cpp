// What a frame of the default scene costs during a run with N people fleeing, beside what the crowd
// alone costs on the same mesh with the same agents: the whole frame (every component, no drawing) and a
// bare DetourCrowd set up from the scene's own agents (which, like the scene's, leave it on arrival) are
// run in alternating 144-frame runs, and the medians are printed. Also counts heap allocations per frame,
// the memory a snapshot costs, and the drawing cost of a frame (offscreen) as a ratio to the frame without
// drawing.
//
// --whole plays one whole evacuation per size instead, from the start until everyone is out, frame by
// frame: mean, p95, p99 and max frame time, frames over the budgets of 72, 90 and 120 Hz, the whole
// evacuation against the time the scene's own crowd update took in it, speed against real time, bytes per
// snapshot, and what a frame costs once everyone stands outside.
//
//   bench_frame [--rounds R] [--draw-frames F] [--fixed-floor] [--layout grid|room] [--whole] [N ...]
//   (default: 15 rounds, grid, 10 100 1000 3000)
//
// grid: people stand 0.6 m apart on a square grid whatever their number, on a floor grown to hold them,
// all running to one exit point; --fixed-floor puts them on the 20 m floor instead, closer together the
// more they are. room: the same grid inside walls with two doors in the front wall and an exit outside
// each, tables and cabinets along the walls and a fire in a back corner.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "CrowdRoom.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "characters/EvacuationRecorder.h"
#include "content/DefaultScene.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "gfx/OffscreenTarget.h"
#include "gfx/SceneRenderer.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Scene.h"
#include "platform/xr/ScriptedXrInput.h"
#include "rewind/Rewindable.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::FRAME;
using bench::Layout;
using bench::Placement;
using bench::RunningRoom;
using platform::Vec3;

constexpr int FRAMES_PER_RUN = 144;
// Frame budgets of 72, 90 and 120 Hz, milliseconds.
constexpr std::array<double, 3> BUDGETS_MS{13.9, 11.1, 8.3};
// A whole evacuation that has not emptied the room by then is cut short, game seconds.
constexpr float MAX_EVACUATION_SECONDS = 600.0F;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

struct CrowdFree {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

/// A bare DetourCrowd on the scene's mesh holding copies of the scene's agents as they stand now: same
/// positions, parameters, avoidance settings and targets.
std::unique_ptr<dtCrowd, CrowdFree> CopyCrowd(const platform::NavigationWorld& world) {
    dtCrowd& source = *world.GetDetourCrowd();
    std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
    if (!crowd->init(source.getAgentCount(), world.GetSettings().maxAgentRadius, world.GetDetourNavMesh())) {
        std::fprintf(stderr, "could not set up the bare crowd\n");
        std::exit(1);
    }
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i) {
        crowd->setObstacleAvoidanceParams(i, source.getObstacleAvoidanceParams(i));
    }
    for (int i = 0; i < source.getAgentCount(); ++i) {
        const dtCrowdAgent& agent = *source.getAgent(i);
        if (!agent.active) {
            continue;
        }
        const int index = crowd->addAgent(agent.npos, &agent.params);
        if (index >= 0 && agent.targetRef != 0) {
            crowd->requestMoveTarget(index, agent.targetRef, agent.targetPos);
        }
    }
    return crowd;
}

/// One step of the bare crowd; like the scene's people, an agent within its stopping distance of its
/// target leaves the crowd.
void StepBareCrowd(dtCrowd& crowd, float stoppingDistance) {
    crowd.update(FRAME, nullptr);
    const float stopAt = std::max(stoppingDistance, 0.01F);
    for (int i = 0; i < crowd.getAgentCount(); ++i) {
        const dtCrowdAgent& agent = *crowd.getAgent(i);
        if (!agent.active || agent.targetState != DT_CROWDAGENT_TARGET_VALID) {
            continue;
        }
        const float dx = agent.npos[0] - agent.targetPos[0];
        const float dz = agent.npos[2] - agent.targetPos[2];
        if (dx * dx + dz * dz <= stopAt * stopAt) {
            crowd.removeAgent(i);
        }
    }
}

struct RunTimes {
    double wholeMs = 0.0;
    double crowdMs = 0.0;
    double allocationsPerFrame = 0.0;
    double bytesPerSnapshot = 0.0;  ///< Heap growth of the run per snapshot taken, evacuation record aside.
    double allBytesPerSnapshot = 0.0;  ///< The same with the evacuation record.
    double metresMoved = 0.0;
    double neighbours = 0.0;  ///< Mean neighbours per agent that the crowd avoids, at the run's end.
};

double MeanNeighbours(dtCrowd& crowd) {
    int agents = 0;
    int neighbours = 0;
    for (int i = 0; i < crowd.getAgentCount(); ++i) {
        if (const dtCrowdAgent* agent = crowd.getAgent(i); agent->active) {
            ++agents;
            neighbours += agent->nneis;
        }
    }
    return agents > 0 ? static_cast<double>(neighbours) / agents : 0.0;
}

RunTimes TimeOneRound(RunningRoom& room) {
    RunTimes times;
    room.StartRun();
    const std::int64_t bytesBefore = liveBytes.load();
    const std::int64_t recordBefore = room.EvacuationRecordBytes();
    const std::uint64_t allocationsBefore = allocationCount.load();
    // The run's first frame takes the first snapshots and plans the paths; it belongs to the run.
    const auto wholeStart = Clock::now();
    room.Tick(FRAMES_PER_RUN);
    times.wholeMs = Milliseconds(Clock::now() - wholeStart) / FRAMES_PER_RUN;
    times.allocationsPerFrame =
        static_cast<double>(allocationCount.load() - allocationsBefore) / static_cast<double>(FRAMES_PER_RUN);
    const std::size_t snapshots = room.SnapshotCount();
    const auto grown = static_cast<double>(liveBytes.load() - bytesBefore);
    const auto record = static_cast<double>(room.EvacuationRecordBytes() - recordBefore);
    times.allBytesPerSnapshot = snapshots > 0 ? grown / static_cast<double>(snapshots) : 0.0;
    times.bytesPerSnapshot = snapshots > 0 ? (grown - record) / static_cast<double>(snapshots) : 0.0;
    times.metresMoved = room.MeanMetresFromStart();

    // The crowd alone, from the same start: the scene is put back and its agents copied as they set off.
    room.StartRun();
    room.Tick(1);
    auto crowd = CopyCrowd(*room.content.navigation);
    const float stoppingDistance = room.content.characterSettings->stoppingDistance;
    const auto crowdStart = Clock::now();
    for (int i = 0; i < FRAMES_PER_RUN; ++i) {
        StepBareCrowd(*crowd, stoppingDistance);
    }
    times.crowdMs = Milliseconds(Clock::now() - crowdStart) / FRAMES_PER_RUN;
    times.neighbours = MeanNeighbours(*crowd);
    return times;
}

/// Allocations of a run's steady frames: no snapshot taken, nobody arriving.
double SteadyAllocationsPerFrame(RunningRoom& room) {
    room.StartRun();
    room.Tick(2);
    std::uint64_t allocations = 0;
    int frames = 0;
    for (int i = 0; i < FRAMES_PER_RUN; ++i) {
        const std::size_t snapshotsBefore = room.SnapshotCount();
        const std::size_t recordingBefore = room.RecordingCount();
        const std::uint64_t before = allocationCount.load();
        room.scene.Tick(FRAME);
        const std::uint64_t after = allocationCount.load();
        if (room.SnapshotCount() == snapshotsBefore && room.RecordingCount() == recordingBefore) {
            allocations += after - before;
            ++frames;
        }
    }
    return frames > 0 ? static_cast<double>(allocations) / frames : 0.0;
}

/// Milliseconds of drawing one frame offscreen (finished: the pixels are read back); negative when
/// offscreen drawing is not available here.
double DrawMilliseconds(RunningRoom& room, int frames) {
    try {
        gfx::OffscreenTarget target(1280, 720);
        gfx::SceneRenderer renderer(target);
        room.StartRun();
        room.Tick(36);
        std::vector<double> times;
        for (int i = 0; i < frames; ++i) {
            room.Tick(1);
            const auto start = Clock::now();
            renderer.Render(room.scene);
            const gfx::RgbaImage pixels = target.ReadPixels();
            times.push_back(Milliseconds(Clock::now() - start));
        }
        return Median(times);
    } catch (const std::exception& failed) {
        std::printf("drawing not measured: %s\n", failed.what());
        return -1.0;
    }
}

/// What recording keeps for one person who never arrives during an hour: it stops at the longest
/// recording.
void PrintHourOfRecording(const RunningRoom& room) {
    const auto* recorder = room.characters->characters.front()->GetComponent<roomevac::Rewindable>();
    const auto* trail = recorder->rewindTrail.Get();
    const double recorded = std::min(3600.0, static_cast<double>(recorder->maxRecordingTime));
    const double snapshots = recorded / static_cast<double>(recorder->saveInterval);
    const double kept =
        snapshots * static_cast<double>(sizeof(roomevac::CharacterRewindState) + sizeof(Vec3));
    const double trailPerMetre = static_cast<double>(sizeof(platform::TrailRenderer::Point)) /
                                 static_cast<double>(trail->minVertexDistance);
    std::printf(
        "an hour of recording per person who never arrives: %.0f snapshots, %.0f KB (at most %.0f KB with "
        "buffer growth; recording stops after %.0f s), plus %.0f B per metre walked for the trail (points "
        "older than %.0f s go)\n",
        snapshots, kept / 1024.0, 2.0 * kept / 1024.0, recorded, trailPerMetre,
        static_cast<double>(trail->time));
}

struct Options {
    int rounds = 15;
    int drawFrames = 30;
    bool fixedFloor = false;
    bool whole = false;
    Layout layout = Layout::grid;
    std::vector<int> sizes;
};

/// The machine's load averages, as /proc/loadavg gives them.
std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

/// The value below which `share` of the sorted `values` lie.
double Percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) {
        return 0.0;
    }
    const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

/// One whole evacuation, frame by frame.
struct Evacuation {
    std::vector<double> frameMs;
    std::vector<double> frameCrowdMs;  ///< Of each frame, the scene's crowd update.
    double crowdMs = 0.0;              ///< Time the scene's own crowd update took in it.
    double gameSeconds = 0.0;
    std::size_t snapshots = 0;
    std::int64_t bytes = 0;        ///< Heap growth over the evacuation.
    std::int64_t recordBytes = 0;  ///< Of which the evacuation record's paths.
    std::size_t out = 0;
    std::size_t slowestFrame = 0;
    double idleMs = 0.0;  ///< Mean frame once everyone is out.
};

Evacuation RunWholeEvacuation(RunningRoom& room) {
    Evacuation run;
    room.StartRun();
    const platform::NavigationWorld& world = *room.content.navigation;
    const double crowdBefore = world.GetCrowdUpdateSeconds();
    const std::int64_t bytesBefore = liveBytes.load();
    const std::int64_t recordBefore = room.EvacuationRecordBytes();
    const float start = room.scene.GetTime();
    // Who is still in, looked up once: the check between frames stays out of the profile.
    std::vector<const roomevac::Character*> inside;
    for (const platform::NodeHandle& person : room.characters->characters) {
        inside.push_back(person->GetComponent<roomevac::Character>());
    }
    const auto everyoneOut = [&inside] {
        std::erase_if(inside,
                      [](const roomevac::Character* person) { return person->GetArrivalTime().has_value(); });
        return inside.empty();
    };
    while (!everyoneOut() && room.scene.GetTime() - start < MAX_EVACUATION_SECONDS) {
        const double crowdSoFar = world.GetCrowdUpdateSeconds();
        const auto frameStart = Clock::now();
        room.scene.Tick(FRAME);
        run.frameMs.push_back(Milliseconds(Clock::now() - frameStart));
        run.frameCrowdMs.push_back(1000.0 * (world.GetCrowdUpdateSeconds() - crowdSoFar));
    }
    run.crowdMs = 1000.0 * (world.GetCrowdUpdateSeconds() - crowdBefore);
    run.gameSeconds = room.scene.GetTime() - start;
    run.bytes = liveBytes.load() - bytesBefore;
    run.recordBytes = room.EvacuationRecordBytes() - recordBefore;
    run.snapshots = room.SnapshotCount();
    for (const platform::NodeHandle& person : room.characters->characters) {
        run.out += person->GetComponent<roomevac::Character>()->GetArrivalTime().has_value() ? 1U : 0U;
    }
    run.slowestFrame = static_cast<std::size_t>(std::max_element(run.frameMs.begin(), run.frameMs.end()) -
                                                run.frameMs.begin());
    const auto idleStart = Clock::now();
    room.Tick(FRAMES_PER_RUN);
    run.idleMs = Milliseconds(Clock::now() - idleStart) / FRAMES_PER_RUN;
    return run;
}

/// The few slowest frames by number, with the crowd's share, to find what makes them slow.
void PrintSlowestFrames(int people, const std::vector<double>& frameMs, const std::vector<double>& crowdMs) {
    std::vector<std::size_t> order(frameMs.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const std::size_t shown = std::min<std::size_t>(8, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                      [&](std::size_t a, std::size_t b) { return frameMs[a] > frameMs[b]; });
    std::printf("slowest frames at %d people (frame: ms, of which crowd):", people);
    for (std::size_t i = 0; i < shown; ++i) {
        std::printf(" %zu: %.2f (%.2f)", order[i], frameMs[order[i]], crowdMs[order[i]]);
    }
    std::printf("\n");
}

void PrintWholeEvacuation(int people, const Evacuation& run) {
    std::vector<double> sorted = run.frameMs;
    std::sort(sorted.begin(), sorted.end());
    double total = 0.0;
    for (const double ms : sorted) {
        total += ms;
    }
    const double frames = static_cast<double>(std::max<std::size_t>(1, sorted.size()));
    std::printf("\nwhole evacuation at %d people (load %s): %zu of %d out in %.1f s, %zu frames\n", people,
                LoadAverage().c_str(), run.out, people, run.gameSeconds, sorted.size());
    std::printf(
        "frame time at %d people: mean %.3f ms, p95 %.3f ms, p99 %.3f ms, max %.3f ms (frame %zu, %.1f s "
        "in); max / p95: %.2f\n",
        people, total / frames, Percentile(sorted, 0.95), Percentile(sorted, 0.99),
        sorted.empty() ? 0.0 : sorted.back(), run.slowestFrame,
        static_cast<double>(run.slowestFrame) * static_cast<double>(FRAME),
        sorted.empty() ? 0.0 : sorted.back() / Percentile(sorted, 0.95));
    for (const double budget : BUDGETS_MS) {
        const auto over =
            static_cast<std::size_t>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), budget));
        std::printf("frames over %.1f ms at %d people: %zu (%.2f %%)\n", budget, people, over,
                    100.0 * static_cast<double>(over) / frames);
    }
    std::printf("whole evacuation / scene crowd at %d people: %.2f\n", people,
                run.crowdMs > 0.0 ? total / run.crowdMs : 0.0);
    std::printf("speed against real time at %d people: %.2f x\n", people,
                total > 0.0 ? 1000.0 * run.gameSeconds / total : 0.0);
    const double snapshots = static_cast<double>(std::max<std::size_t>(1, run.snapshots));
    std::printf(
        "bytes per snapshot (with its marker and trail) over the whole evacuation at %d people: %.0f (%zu "
        "snapshots)\n",
        people, static_cast<double>(run.bytes - run.recordBytes) / snapshots, run.snapshots);
    std::printf(
        "heap growth per snapshot, evacuation record included (a path sample per frame and person), at %d "
        "people: %.0f\n",
        people, static_cast<double>(run.bytes) / snapshots);
    std::printf("frame with everyone out at %d people: %.3f ms\n", people, run.idleMs);
    PrintSlowestFrames(people, run.frameMs, run.frameCrowdMs);
    std::fflush(stdout);
}

void RunWholeEvacuations(const Options& options) {
    std::printf("one whole evacuation per size in the %s layout, frame by frame, without drawing\n",
                options.layout == Layout::room ? "room" : "grid");
    for (const int people : options.sizes) {
        RunningRoom room(people, options.fixedFloor, options.layout);
        PrintWholeEvacuation(people, RunWholeEvacuation(room));
    }
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--rounds" || argument == "--draw-frames") && i + 1 < argc) {
            (argument == "--rounds" ? options.rounds : options.drawFrames) =
                std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--fixed-floor") {
            options.fixedFloor = true;
        } else if (argument == "--whole") {
            options.whole = true;
        } else if (argument == "--layout" && i + 1 < argc &&
                   (std::string(argv[i + 1]) == "grid" || std::string(argv[i + 1]) == "room")) {
            options.layout = std::string(argv[++i]) == "room" ? Layout::room : Layout::grid;
        } else if (std::atoi(argument.c_str()) > 0) {
            options.sizes.push_back(std::atoi(argument.c_str()));
        } else {
            std::printf(
                "usage: bench_frame [--rounds R] [--draw-frames F] [--fixed-floor] [--layout grid|room] "
                "[--whole] [N ...]\n");
            std::exit(argument == "--help" ? 0 : 2);
        }
    }
    if (options.sizes.empty()) {
        options.sizes = {10, 100, 1000, 3000};
    }
    return options;
}

/// Median over the rounds of a figure of each round.
double MedianOf(const std::vector<RunTimes>& rounds, const std::function<double(const RunTimes&)>& figure) {
    std::vector<double> values;
    values.reserve(rounds.size());
    for (const RunTimes& times : rounds) {
        values.push_back(figure(times));
    }
    return Median(values);
}

/// One size's scene and what its rounds measured.
struct SizeRuns {
    int people = 0;
    std::unique_ptr<RunningRoom> room;
    RunTimes first;  ///< The first run of the fresh scene: its recording buffers grow.
    std::vector<RunTimes> rounds;
};

void PrintSize(const SizeRuns& size, const Options& options) {
    const int people = size.people;
    RunningRoom& room = *size.room;
    const auto median = [&](double RunTimes::*field) {
        return MedianOf(size.rounds, [field](const RunTimes& times) { return times.*field; });
    };
    const double wholeMs = median(&RunTimes::wholeMs);
    // The ratio is taken within each round, whose two halves run back to back, and the median of those
    // is printed: what else the machine does then slows both alike.
    const double ratio = MedianOf(size.rounds, [](const RunTimes& t) { return t.wholeMs / t.crowdMs; });
    const double steady = SteadyAllocationsPerFrame(room);
    std::printf(
        "\n%d people: scene built in %.1f ms; whole frame %.3f ms, crowd alone %.3f ms; people moved "
        "%.2f m on average in a run\n",
        people, room.buildMilliseconds, wholeMs, median(&RunTimes::crowdMs), median(&RunTimes::metresMoved));
    const Placement& at = room.placement;
    const int rows = at.Rows(people);
    std::printf(
        "placement at %d people: %d x %d grid, %.2f m apart (%.2f m between bodies), %.1f m x %.1f m of "
        "the %.0f m x %.0f m floor, %.2f persons/m2, all to one exit point; %.1f neighbours avoided per "
        "person\n",
        people, at.columns, rows, at.spacing, at.spacing - 2.0F * room.content.characterSettings->radius,
        at.spacing * static_cast<float>(std::min(people, at.columns) - 1),
        at.spacing * static_cast<float>(rows - 1), at.floorSize, at.floorSize,
        1.0F / (at.spacing * at.spacing), median(&RunTimes::neighbours));
    std::printf("whole frame / crowd alone at %d people: %.2f\n", people, ratio);
    std::printf("allocations per frame at %d people: %.1f\n", people, median(&RunTimes::allocationsPerFrame));
    std::printf("allocations per steady frame (no snapshot, nobody arriving) at %d people: %.1f\n", people,
                steady);
    std::printf("allocations per frame of a first run (recording buffers growing) at %d people: %.1f\n",
                people, size.first.allocationsPerFrame);
    std::printf("bytes per snapshot (with its marker and trail) at %d people: %.0f\n", people,
                size.first.bytesPerSnapshot);
    std::printf("heap growth of a first run per snapshot, evacuation record included, at %d people: %.0f\n",
                people, size.first.allBytesPerSnapshot);
    std::printf("bytes per snapshot kept by a run: %zu (snapshot) + %zu (marker)\n",
                sizeof(roomevac::CharacterRewindState), sizeof(Vec3));
    if (people == options.sizes.front()) {
        PrintHourOfRecording(room);
    }
    if (people == 100 || people == 1000) {
        const double draw = DrawMilliseconds(room, options.drawFrames);
        if (draw >= 0.0) {
            std::printf(
                "drawing a frame offscreen at %d people: %.3f ms; frame with drawing / without: %.2f\n",
                people, draw, (wholeMs + draw) / wholeMs);
        }
    }
    std::fflush(stdout);
}

/// Growth from 100 to 1000 people, taken within each round (the sizes take turns) and the median printed.
void PrintGrowth(const SizeRuns& hundred, const SizeRuns& thousand) {
    const auto growth = [&](double RunTimes::*field) {
        std::vector<double> values;
        for (std::size_t r = 0; r < hundred.rounds.size(); ++r) {
            values.push_back(thousand.rounds[r].*field / hundred.rounds[r].*field);
        }
        return Median(values);
    };
    std::printf("\ngrowth 1000/100 of the whole frame: %.2f\n", growth(&RunTimes::wholeMs));
    std::printf("growth 1000/100 of the crowd alone: %.2f\n", growth(&RunTimes::crowdMs));
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    if (options.whole) {
        RunWholeEvacuations(options);
        return 0;
    }
    std::printf("load %s; %s layout\n", LoadAverage().c_str(),
                options.layout == Layout::room ? "room" : "grid");
    std::printf(
        "%d rounds of %d frames per size, the sizes taking turns; in each, whole frame and crowd alone back "
        "to "
        "back; medians\n",
        options.rounds, FRAMES_PER_RUN);
    std::vector<SizeRuns> sizes;
    for (const int people : options.sizes) {
        SizeRuns& size = sizes.emplace_back();
        size.people = people;
        size.room = std::make_unique<RunningRoom>(people, options.fixedFloor, options.layout);
        size.first = TimeOneRound(*size.room);
    }
    for (int round = 0; round < options.rounds; ++round) {
        for (SizeRuns& size : sizes) {
            size.rounds.push_back(TimeOneRound(*size.room));
        }
    }
    const SizeRuns* hundred = nullptr;
    const SizeRuns* thousand = nullptr;
    for (const SizeRuns& size : sizes) {
        PrintSize(size, options);
        hundred = size.people == 100 ? &size : hundred;
        thousand = size.people == 1000 ? &size : thousand;
    }
    if (hundred != nullptr && thousand != nullptr) {
        PrintGrowth(*hundred, *thousand);
    }
    return 0;
}
