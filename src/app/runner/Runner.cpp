/*
 * Plays one parsed session against a freshly built default scene and collects what happened in a
 * RunReport. Run settles the data directory, hands over to Play and cleans up afterwards, turning
 * standard exceptions into the report's error. Play builds the scene, applies the session's
 * settings, then repeats one cycle: the session player sets the scripted input, the scene ticks by
 * a fixed frame time, and the recorder and log copy take their samples. The player gets the Runner
 * as its host; conditions, menu controls, captions and screenshots reach the scene through `live`,
 * and `hostFailure` carries the reason when one fails. With a headset, each tick sits between
 * StartHeadsetFrame and EndFrame.
 */
#include "app/runner/Runner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/common/InterruptSignal.h"
#include "app/common/MenuOperations.h"
#include "app/headset/OpenXrHeadset.h"
#include "app/runner/ReportRecorder.h"
#include "content/DefaultScene.h"
#include "content/SettingError.h"
#include "core/GameManager.h"
#include "device/Quest2HMD.h"
#include "platform/openxr/OpenXrSession.h"
#include "platform/openxr/OpenXrXrInput.h"
#include "platform/scene/Log.h"
#include "platform/scene/Node.h"
#include "platform/session/SessionFileError.h"
#include "platform/session/SessionFileReader.h"
#include "platform/session/SessionPlayer.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/StorageError.h"
#include "platform/xr/ScriptedXrInput.h"
#include "ui/StatusTextManager.h"

namespace roomevac {
namespace {

platform::TrackingOrigin OriginOf(const platform::SessionFile& session) {
    return {session.trackingOrigin.position, session.trackingOrigin.yaw};
}

DefaultScene::Options OptionsFor(const platform::SessionFile& session, const std::filesystem::path& dataDir,
                                 std::shared_ptr<platform::XrInput> input, const RunOptions& run) {
    DefaultScene::Options options;
    options.input = std::move(input);
    options.trackingOrigin = OriginOf(session);
    options.dataDirectory = dataDir;
    options.roomModel = run.roomModel;
    options.makeAnchorService = run.makeAnchorService;
    return options;
}

/// A new empty directory below the system's temporary directory.
std::filesystem::path MakeTemporaryDirectory() {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a mutable string;
    // after success it holds the name of the directory that was made.
    std::string pattern = (std::filesystem::temp_directory_path() / "roomevac-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw platform::StorageError("cannot create a temporary data directory in " +
                                     std::filesystem::temp_directory_path().string());
    }
    return pattern;
}

}  // namespace

/// The scene and everything that plays and watches it, for the length of one run.
struct Runner::Live {
    // Members are destroyed from the bottom up: the menu goes before the content it refers to, the
    // content before its scene, and the log sink last.
    std::shared_ptr<platform::CaptureLogSink> logLines = std::make_shared<platform::CaptureLogSink>();
    platform::ScopedLogSink logAttachment{logLines};  // before the scene: it also hears the scene's teardown
    platform::Scene scene;
    // Must stand before `content`, whose initializer already reads it when no other input is
    // given.
    std::shared_ptr<platform::ScriptedXrInput> input = std::make_shared<platform::ScriptedXrInput>();
    DefaultScene content;
    MenuOperations menu{content};

    // A null `sceneInput` makes the scene read the script directly. Otherwise the scene reads the
    // given input, while `input` still holds what the session player sets.
    Live(const platform::SessionFile& session, const std::filesystem::path& dataDir,
         const std::shared_ptr<platform::XrInput>& sceneInput, const RunOptions& run)
        : content(DefaultScene::Build(scene,
                                      OptionsFor(session, dataDir, sceneInput ? sceneInput : input, run))) {}
};

Runner::Runner(platform::SessionFile sessionFile, RunOptions runOptions)
    : session(std::move(sessionFile)), options(std::move(runOptions)) {}

// Defined here because destroying the unique_ptr needs the complete Live type, which the header
// only declares.
Runner::~Runner() = default;

RunReport Runner::RunFile(const std::filesystem::path& path, const RunOptions& options) {
    platform::SessionFile session;
    // The try covers the reading alone, since Run reports its own failures. A refused file gives a
    // report with its path and the reason, with frame rate and frame count left at 0.
    try {
        session = platform::SessionFileReader::Read(path);
    } catch (const std::exception& refused) {
        RunReport report;
        report.session = path.string();
        report.error = refused.what();
        return report;
    }
    Runner runner(std::move(session), options);
    return runner.Run();
}

// The option wins over the session's own entry, and an empty entry counts as none. `temporary`
// becomes true only for the directory made here, because Run deletes the directory when it is set.
std::filesystem::path Runner::ChooseDataDir(bool& temporary) const {
    temporary = false;
    std::filesystem::path dir;
    if (options.dataDir.has_value()) {
        dir = *options.dataDir;
    } else if (session.dataDir.has_value() && !session.dataDir->empty()) {
        dir = SessionDataDir();
    } else {
        temporary = true;
        return MakeTemporaryDirectory();
    }
    std::error_code failed;
    // create_directories also returns false for a directory that already exists, so the error code
    // is tested and not the result.
    std::filesystem::create_directories(dir, failed);
    if (failed || !std::filesystem::is_directory(dir)) {
        throw platform::StorageError("cannot use the data directory " + dir.string() +
                                     (failed ? ": " + failed.message() : ": not a directory"));
    }
    // Made absolute so that a later change of the working directory cannot redirect the run's
    // files.
    return std::filesystem::absolute(dir).lexically_normal();
}

std::filesystem::path Runner::SessionDataDir() const {
    // A session file may come from anyone: its data directory stays inside the session's own folder,
    // wherever the run starts. Only --data-dir reaches elsewhere.
    const std::filesystem::path asWritten(*session.dataDir);
    // Normalising first brings any climb to the front: "a/../../b" becomes "../b" and is refused,
    // while "a/../b" becomes "b" and passes.
    const std::filesystem::path inside = asWritten.lexically_normal();
    if (asWritten.is_absolute() || asWritten.has_root_name() || inside.empty() || *inside.begin() == "..") {
        throw platform::SessionFileError(session.sourceName + ":" + std::to_string(session.dataDirLine) +
                                         ": expected a folder inside the session file's folder for "
                                         "\"dataDir\" (relative, not climbing out with \"..\"), not \"" +
                                         *session.dataDir + "\"; use --data-dir for another place");
    }
    // A source name "runs/a.json" with "out" gives "runs/out". A bare "a.json" has an empty parent
    // path, so the result stays relative to the working directory.
    return std::filesystem::path(session.sourceName).parent_path() / inside;
}

RunReport Runner::Run() {
    RunReport report;
    report.session = session.sourceName;
    report.frameRate = session.frameRate;
    const auto started = std::chrono::steady_clock::now();
    bool temporary = false;
    // Stays empty when choosing the directory throws, which tells the cleanup below that there is
    // nothing to reset or remove.
    std::optional<std::filesystem::path> dataDir;
    try {
        dataDir = ChooseDataDir(temporary);
        // A folder that cannot be made is told now, not after the whole session has played.
        if (options.screenshotDir.has_value()) {
            platform::FileStore::EnsureFolder(*options.screenshotDir);
        }
        Play(report, *dataDir);
        // Listed before the scene is torn down and before a temporary directory is removed.
        report.saveFiles = platform::FileStore::ListFiles(*dataDir);
        // The folder's lock files are the same in every run; they tell nothing about what was saved.
        std::erase_if(report.saveFiles, [](const std::string& name) {
            return name == platform::DataFolderLock::LOCK_FILE_NAME ||
                   name == platform::DataFolderPresence::LOCK_FILE_NAME;
        });
    } catch (const std::exception& failure) {
        // A throw from inside the frame loop keeps the log lines and captions gathered so far, but
        // leaves frames, gameTime and saveFiles at their defaults because those are filled in
        // after the loop.
        report.error = failure.what();
    }
    // Play leaves the scene standing whether it returns or throws. It has to go before its data
    // directory is deleted below; what it logs while going is no longer copied to the report.
    live.reset();
    if (dataDir.has_value()) {
        // A fault a session set lasts as long as its run.
        platform::FileStore::SetWriteFault(*dataDir, platform::FileStore::WriteFault::none);
    }
    if (temporary && dataDir.has_value()) {
        // A directory that cannot be removed does not turn a finished run into a failed one.
        std::error_code ignored;
        std::filesystem::remove_all(*dataDir, ignored);
    }
    report.wallClockSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

void Runner::Play(RunReport& report, const std::filesystem::path& dataDir) {
    OpenXrHeadset* headset = options.headset;
    std::shared_ptr<platform::XrInput> sceneInput;
    // Without `forwardInput` this stays null even with a headset, and Live falls back to the
    // scripted input.
    if (headset != nullptr && options.forwardInput) {
        sceneInput = headset->GetInput();
    }
    live = std::make_unique<Live>(session, dataDir, sceneInput, options);
    playing = &report;
    platform::Scene& scene = live->scene;
    DefaultScene& content = live->content;
    if (headset != nullptr && headset->ShowsRealRoom()) {
        content.passthroughRoom->SetActive(false);  // the real room shows instead
    }

    // Settings go in after every creation step and before any start-up, which reads them.
    for (const platform::SessionFile::Setting& setting : session.settings) {
        // Rethrown with the session's name and line in front, as in "run.json:12: reason", so the
        // report's error points at the entry to correct.
        try {
            content.settings.Apply(setting.name, setting.value);
        } catch (const SettingError& refused) {
            throw SettingError(session.sourceName + ":" + std::to_string(setting.line) + ": " +
                               refused.what());
        }
    }
    // The scripted controller's tip is the device's tip, and the session points with the device's hand.
    live->input->SetControllerTipOffset(content.hmd->controllerTipOffset);
    platform::SessionPlayer player(session, *live->input, *this);
    player.SetPrimaryController(content.gameManager->reverseHandRoles ? platform::XrSide::left
                                                                      : platform::XrSide::right);

    ReportRecorder recorder(content, report);
    // Number of log entries already copied. With 3 copied and 5 present, takeLog appends entries 3
    // and 4 and stamps both with the time it was given.
    std::size_t logged = 0;
    const auto takeLog = [&](float now) {
        const auto& entries = live->logLines->Entries();
        for (; logged < entries.size(); ++logged) {
            report.log.push_back(
                {now, std::string(platform::Log::LevelName(entries[logged].level)), entries[logged].text});
        }
    };
    // Lines written while the scene was built and the settings applied get time 0.
    takeLog(0.0F);

    const float frameTime = 1.0F / session.frameRate;
    auto started = std::chrono::steady_clock::now();
    const std::size_t stepCount = session.steps.size();
    double nextProgress = options.progressInterval;
    for (;;) {
        // Each frame: the steps due at the coming frame's time set the input, then the frame runs.
        player.Advance(static_cast<float>(scene.GetTimePrecise() + frameTime));
        // Tested before the tick, so the frame of a failed step does not run. `hostFailure` adds
        // the detail when the last menu control or screenshot was refused.
        if (player.IsFailed()) {
            report.error =
                hostFailure.empty() ? player.GetFailure() : player.GetFailure() + ": " + hostFailure;
            break;
        }
        std::chrono::steady_clock::duration paused{};
        if (headset != nullptr && !StartHeadsetFrame(*headset, paused)) {
            const platform::OpenXrSession& xr = headset->GetSession();
            const auto ending = xr.GetEnding();
            // Losing the session or the instance is an error; any other ending counts as a quit,
            // which leaves the run successful.
            if (ending == platform::OpenXrSession::Ending::sessionLost ||
                ending == platform::OpenXrSession::Ending::instanceLost) {
                report.error = xr.DescribeEnding();  // the run did not get to its end
            } else {
                report.quit = true;
            }
            break;
        }
        // The headless pacing below measures from `started`: a 4 s wait moves it on by 4 s, so
        // later frames do not rush to catch up.
        started += paused;  // the game clock stood still while the headset was off
        scene.Tick(frameTime);
        if (headset != nullptr) {
            headset->EndFrame(scene);
            // The wake-up time is computed from the start and not from the previous frame, so a
            // slow frame shortens the next sleep and delays do not add up.
            if (headset->GetSession().IsHeadless()) {
                // A headless session has no frame clock: real time keeps the pace the input is held at.
                std::this_thread::sleep_until(started +
                                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(scene.GetTimePrecise())));
            }
        }
        const float now = scene.GetTime();
        recorder.Sample(now);
        takeLog(now);
        // Prints at most one line a frame. With an interval of 10, lines come at the first frames
        // that reach 10 s, 20 s and so on.
        if (options.progress && scene.GetTimePrecise() >= nextProgress) {
            nextProgress += options.progressInterval;
            std::ostringstream line;
            line.setf(std::ios::fixed);
            line.precision(1);
            // The step index counts from 0: of 8 steps, index 2 prints as 3/8. The cap keeps index
            // 8, past the last step, from printing as 9/8.
            line << "t=" << now << "s step " << std::min(player.GetNextStep() + 1, stepCount) << "/"
                 << stepCount;
            options.progress(line.str());
        }
        // Tested before IsFinished, so a quit in the last frame is still reported. A quit from the
        // scene skips the observer for that frame.
        if (scene.IsQuitRequested() || (options.frameObserver && !options.frameObserver(scene))) {
            report.quit = true;
            break;
        }
        // Tested after the tick, so the frame that the last step set up has run and been sampled.
        if (player.IsFinished()) {
            break;
        }
    }
    if (headset != nullptr) {
        EndHeadsetSession(*headset);
    }
    recorder.Finish();
    playing = nullptr;
    report.frames = scene.GetFrameCount();
    report.gameTime = scene.GetTime();
    // The callback gets the report before Run adds the saved files and the wall-clock time.
    if (options.finished) {
        options.finished(scene, report);
    }
}

bool Runner::StartHeadsetFrame(OpenXrHeadset& headset, std::chrono::steady_clock::duration& paused) {
    // Handed on once per frame, before the polling, however long the wait below lasts.
    if (options.forwardInput) {
        live->input->RefreshFrame();
        options.forwardInput(*live->input);
    }
    // Until the runtime runs the session (and again while the headset is off) no frame is made.
    std::optional<std::chrono::steady_clock::time_point> waitStarted;
    while (headset.Poll()) {
        // An interrupt does not leave the loop: the exit is requested once, and frames continue
        // until Poll returns false.
        if (InterruptSignal::Received() != 0 && !headset.GetSession().IsExitRequested()) {
            headset.GetSession().RequestExit();  // frames go on until the runtime has ended the session
        }
        if (headset.IsRunning()) {
            // `paused` is written only if at least one poll found the session idle; otherwise the
            // caller's zero stands.
            if (waitStarted.has_value()) {
                paused = std::chrono::steady_clock::now() - *waitStarted;
            }
            headset.BeginFrame();
            return true;
        }
        if (!waitStarted.has_value()) {
            waitStarted = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_POLL_MILLISECONDS));
    }
    return false;
}

void Runner::EndHeadsetSession(OpenXrHeadset& headset) {
    platform::OpenXrSession& xr = headset.GetSession();
    const auto deadline = std::chrono::steady_clock::now() + SESSION_END_TIMEOUT;
    // Polling goes on without frames until the runtime is done or 3 s have passed. If the first
    // Poll already returns false, nothing is requested and there is no wait.
    while (headset.Poll() && std::chrono::steady_clock::now() < deadline) {
        if (!xr.IsExitRequested()) {
            xr.RequestExit();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_POLL_MILLISECONDS));
    }
}

bool Runner::IsConditionMet(const platform::SessionCondition& condition) {
    if (!live) {
        return false;
    }
    const StatusTextManager& status = *live->content.statusTextManager;
    // A handle whose node is gone counts as not shown, and so does a node under an inactive
    // parent.
    const auto shown = [](const platform::NodeHandle& panel) {
        const platform::Node* node = panel.Get();
        return node != nullptr && node->IsActiveInHierarchy();
    };
    // The whole text must be equal; a part of it is not enough.
    const auto says = [&condition](const platform::Handle<platform::TextLabel>& label) {
        const platform::TextLabel* l = label.Get();
        return l != nullptr && l->text == condition.text;
    };
    switch (condition.kind) {
        case platform::SessionCondition::Kind::allArrived:
            return ReportRecorder::AllArrived(live->content);
        case platform::SessionCondition::Kind::status:
            return says(status.text);
        case platform::SessionCondition::Kind::timer:
            return shown(status.timerParent);
        case platform::SessionCondition::Kind::egress:
            return shown(status.egressPage);
        case platform::SessionCondition::Kind::message:
            // Either panel will do, but its text counts only while that same panel is shown, so
            // text left in a hidden panel does not match.
            return (shown(status.errorParent) && says(status.errorText)) ||
                   (shown(status.successParent) && says(status.successText));
    }
    return false;
}

bool Runner::OperateUi(const std::string& control, const std::optional<nlohmann::json>& value) {
    if (!live) {
        return false;
    }
    // An empty string means success, so a control that works also clears an earlier reason.
    hostFailure = live->menu.Operate(control, value);
    return hostFailure.empty();
}

void Runner::ShowCaption(const std::string& text) {
    // The step runs before the frame it belongs to: that frame's time is when the caption appears.
    const float time = live ? static_cast<float>(live->scene.GetTimePrecise()) : 0.0F;
    if (playing != nullptr) {
        playing->captions.push_back({time, text});
    }
    if (options.caption) {
        options.caption(time, text);
    }
}

bool Runner::TakeScreenshot(const std::string& file) {
    if (!live) {
        return false;
    }
    if (!options.screenshotter) {
        hostFailure = "this run has no screenshot renderer";
        return false;
    }
    // Joining an absolute path would replace `dir` altogether, so only a plain name keeps the
    // picture in the chosen folder.
    if (!platform::FileStore::IsPlainFileName(file)) {
        hostFailure = "\"" + file + "\" is not a plain file name";
        return false;
    }
    const std::filesystem::path dir = options.screenshotDir.value_or(std::filesystem::current_path());
    if (const std::optional<std::string> whyNot = options.screenshotter(live->scene, dir / file)) {
        hostFailure = *whyNot;
        return false;
    }
    // An old reason left here would be appended to a later, unrelated step failure.
    hostFailure.clear();
    return true;
}

}  // namespace roomevac
