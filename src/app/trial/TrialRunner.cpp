/*
 * Plays the trial scene in a loop of equal frame times and fills a report from what it sees after
 * each tick. Run builds a new scene with its log capture, and Play ticks it, noting the first
 * frame that shows the walk started and the first that shows the arrival. The loop ends a set time
 * after the arrival, or at the timeout. Failures end up as the report's error, and the scene is
 * kept so that it can be looked at afterwards.
 */
#include "app/trial/TrialRunner.h"

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

#include "app/runner/ReportRecorder.h"
#include "platform/physics/MeshCollider.h"
#include "platform/scene/Log.h"
#include "platform/storage/FileStore.h"
#include "platform/xr/ScriptedXrInput.h"
#include "rewind/Rewindable.h"
#include "rewind/TrailMesh.h"
#include "trial/CharacterTest.h"

namespace roomevac {

namespace {

/// A head that watches the walk from above the room's back.
std::shared_ptr<platform::ScriptedXrInput> WatchingInput() {
    auto input = std::make_shared<platform::ScriptedXrInput>();
    input->SetHeadPose(TrialScene::ViewPose());
    return input;
}

}  // namespace

/// The scene and its log for the length of the runner.
struct TrialRunner::Live {
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The sink is attached before the scene is built, so lines logged during the build
    // are caught, and the content goes before the scene it was built in.
    std::shared_ptr<platform::CaptureLogSink> logLines = std::make_shared<platform::CaptureLogSink>();
    platform::ScopedLogSink logAttachment{logLines};
    platform::Scene scene;
    std::shared_ptr<platform::ScriptedXrInput> input = WatchingInput();
    TrialScene content{TrialScene::Build(scene, {input, {}})};
    std::size_t logged = 0;

    // Copies only the entries added since the last call and stamps them with the time of this
    // call. With 3 already taken and 5 in the sink, entries 3 and 4 are copied.
    void TakeLog(float now, TrialReport& report) {
        const auto& entries = logLines->Entries();
        for (; logged < entries.size(); ++logged) {
            const platform::CaptureLogSink::Entry& entry = entries[logged];
            report.log.push_back({now, std::string(platform::Log::LevelName(entry.level)), entry.text});
            if (entry.level == platform::Log::Level::info && entry.text == "reached") {
                ++report.arrivals;
            }
        }
    }
};

TrialRunner::TrialRunner(TrialOptions trialOptions) : options(std::move(trialOptions)) {}

// Defaulted here because Live is complete only in this file, and unique_ptr needs the complete
// type to delete it.
TrialRunner::~TrialRunner() = default;

// The pointer is good until the next Run or the runner's end, since both destroy the scene.
platform::Scene* TrialRunner::GetScene() const {
    return live ? &live->scene : nullptr;
}

const TrialScene* TrialRunner::GetContent() const {
    return live ? &live->content : nullptr;
}

TrialReport TrialRunner::Run() {
    TrialReport report;
    report.frameRate = options.frameRate;
    report.start = TrialScene::START;
    report.target = TrialScene::TARGET;
    const auto started = std::chrono::steady_clock::now();
    try {
        if (options.screenshotDir.has_value()) {
            platform::FileStore::EnsureFolder(*options.screenshotDir);
        }
        // The old scene and its log sink go before new ones are made; a plain assignment would
        // build the new ones while the old sink was still attached.
        live.reset();
        live = std::make_unique<Live>();
        Play(report);
    } catch (const std::exception& failure) {
        // What Play had filled in before the throw stays in the report; the values it sets after
        // its loop may still be at their defaults.
        report.error = failure.what();
    }
    report.wallClockSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

void TrialRunner::Play(TrialReport& report) {
    platform::Scene& scene = live->scene;
    const CharacterTest& trial = *live->content.trial;
    const Rewindable& recorder = *live->content.recorder;
    const platform::Node& figure = *live->content.figure;
    report.fixedStep = scene.GetFixedDeltaTime();
    // Takes the lines logged while the scene was built, at time zero.
    live->TakeLog(0.0F, report);

    const float frameTime = 1.0F / options.frameRate;
    std::int64_t samples = 0;
    std::optional<double> stopAt;
    while (!stopAt.has_value() || scene.GetTimePrecise() < *stopAt) {
        // Read before the tick and checked again after it, so the scale and step come only from
        // frames that both began and ended walking. The frame of the arrival is left out.
        const bool walking = trial.started && !trial.goalReached;
        scene.Tick(frameTime);
        const float now = scene.GetTime();
        live->TakeLog(now, report);
        if (walking && !trial.goalReached) {
            // Scene time per frame over real time per frame: a scene frame of 0.05 s against a
            // frame time of 0.01 s gives 5.
            report.walkTimeScale = scene.GetFrameTime() / frameTime;
            report.walkFixedStep = scene.GetFixedDeltaTime();
        }
        if (trial.started && !report.walkStartTime.has_value()) {
            report.walkStartTime = now;
            TakeScreenshot(START_SCREENSHOT, report);
        }
        if (trial.goalReached && !report.arrivalTime.has_value()) {
            report.arrivalTime = now;
            // Setting this is what lets the loop end; with an afterArrival of 0 this frame is the
            // last.
            stopAt = scene.GetTimePrecise() + options.afterArrival;
        }
        // One point per frame that reaches the next mark of the grid: a fast frame may pass several.
        if (static_cast<double>(samples) * ReportRecorder::TRAJECTORY_INTERVAL <=
            scene.GetTimePrecise() + 1e-6) {
            report.trajectory.push_back({now, figure.GetPosition()});
            // The index of the first mark after the current time. With marks 0.1 s apart, a frame
            // at 0.35 s gives 3 + 1 = 4, so the next point waits for 0.4 s. The small tolerance
            // keeps rounding from missing a mark.
            samples = static_cast<std::int64_t>(scene.GetTimePrecise() / ReportRecorder::TRAJECTORY_INTERVAL +
                                                1e-6) +
                      1;
        }
        // Checked after the arrival, so a figure that arrives in the very frame of the timeout
        // still counts as arrived.
        if (!stopAt.has_value() && now >= options.timeout) {
            std::ostringstream why;
            why << "the trial figure did not arrive within " << options.timeout << " s of game time";
            report.error = why.str();
            break;
        }
    }
    // Taken after the extra time has been played, not at the moment of arrival. The fixed step is
    // read again here and replaces the value from before the walk.
    if (report.arrivalTime.has_value()) {
        TakeScreenshot(ARRIVAL_SCREENSHOT, report);
        report.fixedStep = scene.GetFixedDeltaTime();
    }
    report.recordingAtEnd = recorder.GetRecording();
    report.snapshots = recorder.GetStateCount();
    // Without a tube or its collider both counts stay 0.
    if (const TrailMesh* tube = live->content.GetTrailTube()) {
        if (const platform::MeshCollider* collider = tube->meshCollider.Get()) {
            report.tubeVertices = collider->GetMesh().vertices.size();
            // The list holds three indices per triangle, so 36 entries are 12 triangles.
            report.tubeTriangles = collider->GetMesh().triangles.size() / 3;
        }
    }
    report.frames = scene.GetFrameCount();
    report.gameTime = scene.GetTime();
}

void TrialRunner::TakeScreenshot(const char* file, TrialReport& report) {
    // After an error no more pictures are taken, which also keeps a later failure here from
    // replacing the first one.
    if (!options.screenshotter || report.error.has_value()) {
        return;
    }
    const std::filesystem::path path = options.screenshotDir.value_or(std::filesystem::current_path()) / file;
    // A returned text is the reason for failure; an empty optional means the picture was written.
    // A failure is noted without stopping the play.
    if (const std::optional<std::string> whyNot = options.screenshotter(live->scene, path)) {
        report.error = "the screenshot \"" + std::string(file) + "\" could not be taken: " + *whyNot;
        return;
    }
    report.screenshots.push_back(path.string());
}

}  // namespace roomevac
