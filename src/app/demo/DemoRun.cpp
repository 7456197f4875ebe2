/*
 * Runs the demo from start to end: it settles an output folder, wires callbacks into a RunOptions,
 * hands the parsed session to a Runner, then writes the report and prints the closing lines. The
 * callbacks share Play's local state: the window, the offscreen screenshotter, the step counter
 * and the folder. Pictures go through the window when one was opened, otherwise through the
 * offscreen screenshotter. The folder comes first because every file written here goes into it.
 * Most failures to write a file are only printed, while a failed run is recorded in the report's
 * error.
 */
#include "app/demo/DemoRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <system_error>

#include "app/common/OverviewSubjects.h"
#include "app/demo/DemoResults.h"
#include "app/demo/DemoSession.h"
#include "app/demo/OffscreenScreenshotter.h"
#include "app/demo/PlaybackWindow.h"
#include "app/runner/Runner.h"
#include "gfx/GfxUnavailableError.h"
#include "gfx/OverviewCamera.h"
#include "platform/session/SessionFileReader.h"
#include "platform/storage/StorageError.h"

namespace roomevac {
namespace {

// A variable that is set but empty counts as no display: DISPLAY="" with WAYLAND_DISPLAY unset
// gives false.
bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Rounds to one decimal, so 83.26 becomes "83.3 s".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// A folder that already exists is accepted, since create_directories reports no error for it. The
// result is made absolute so that the path printed at the end is complete and does not depend on
// the working directory.
std::filesystem::path UseFolder(const std::filesystem::path& folder) {
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed || !std::filesystem::is_directory(folder)) {
        throw platform::StorageError("cannot use the folder " + folder.string() +
                                     (failed ? ": " + failed.message() : ": not a directory"));
    }
    return std::filesystem::absolute(folder).lexically_normal();
}

/// The overview camera's view of the scene at its start angle, for the screenshots' size.
gfx::RenderView OverviewOf(const platform::Scene& scene) {
    gfx::OverviewCamera overview;
    overview.Reset();
    // Both sides are converted first because integer division would turn 1280 / 720 into 1 instead
    // of about 1.78.
    const float aspect = static_cast<float>(OffscreenScreenshotter::WIDTH) /
                         static_cast<float>(OffscreenScreenshotter::HEIGHT);
    return overview.Frame(OverviewSubjects::Of(scene), OverviewSubjects::HeadYaw(scene), aspect);
}

// Keeps a text of several lines on one line of output; each newline becomes one space, so "a\nb"
// becomes "a b".
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

/// Prints the evacuation's summary and each person's time, and writes them into the folder.
void TellResults(const RunReport& report, const std::filesystem::path& folder, std::ostream& out) {
    const EvacuationResults* run = DemoResults::RunOf(report);
    if (run == nullptr) {
        out << "Results: no evacuation was run\n";
        return;
    }
    out << DemoResults::SummaryLine(*run) << '\n';
    for (const std::string& person : DemoResults::PersonLines(*run)) {
        out << "  " << person << '\n';
    }
    out.flush();  // a window's summary waits for the user next
    // A results file that cannot be written is only reported: the figures are already on the
    // terminal, and the caller can still go on to the summary panel.
    try {
        RunReport::WriteJson(DemoResults::ToJson(report, *run), folder / DemoResults::FILE);
    } catch (const std::exception& failed) {
        out << "roomevac: cannot write the results: " << failed.what() << '\n';
    }
}

}  // namespace

// Creating the folder is also the test for a free number, so two demos started at once cannot both
// get the same one. With roomevac-demo-1 and roomevac-demo-2 present, the result is
// roomevac-demo-3. The parent must exist, as create_directory makes one level only.
std::filesystem::path DemoRun::MakeOutputFolder(const std::filesystem::path& parent) {
    for (int n = 1;; ++n) {
        const std::filesystem::path candidate = parent / ("roomevac-demo-" + std::to_string(n));
        std::error_code failed;
        if (std::filesystem::create_directory(candidate, failed)) {
            return std::filesystem::absolute(candidate).lexically_normal();
        }
        // create_directory returns false without an error when the folder is already there, and
        // the loop tries the next number. A real error has to end the search, or a parent that
        // cannot be written to would keep it counting.
        if (failed) {
            throw platform::StorageError("cannot create a folder for the demo's pictures in " +
                                         parent.string() + ": " + failed.message());
        }
    }
}

std::vector<std::string> DemoRun::Summary(const RunReport& report, const std::filesystem::path& folder) {
    std::vector<std::string> lines;
    lines.push_back("RoomEvac demo: " + std::to_string(report.captions.size()) + " steps in " +
                    Seconds(report.gameTime) + " of game time");
    for (const RunReport::TimedText& timer : report.timerTexts) {
        lines.push_back("Run: everyone reached an exit; " + OneLine(timer.text));
    }
    if (const EvacuationResults* run = DemoResults::RunOf(report)) {
        const std::vector<std::string> parts = DemoResults::SummaryParts(*run);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            lines.push_back(i == 0 ? parts[i] : "  " + parts[i]);  // the exits under the total
        }
        for (const std::string& person : DemoResults::PersonLines(*run)) {
            lines.push_back("  " + person);
        }
    }
    lines.push_back("At the end: " + std::to_string(report.characters.size()) + " people, " +
                    std::to_string(report.obstacles.size()) + " obstacle(s), " +
                    std::to_string(report.destinations.size()) + " exits");
    for (const RunReport::Message& message : report.messages) {
        lines.push_back("Message (" + message.kind + "): " + message.text);
    }
    if (report.error.has_value()) {
        lines.push_back("The demo failed: " + *report.error);
    }
    lines.push_back("Screenshots, results and report: " + folder.string());
    return lines;
}

// Without a usable folder nothing is played and no report file is written; the reason is only in
// the returned report's error.
RunReport DemoRun::Play(const Options& options, std::ostream& out) {
    RunReport report;
    report.session = std::string(DemoSession::NAME);
    std::filesystem::path folder;
    try {
        folder = options.outDir.has_value() ? UseFolder(*options.outDir)
                                            : MakeOutputFolder(std::filesystem::current_path());
    } catch (const std::exception& refused) {
        report.error = refused.what();
        return report;
    }

    RunOptions run;
    run.dataDir = options.dataDir;
    run.screenshotDir = folder;
    // Still null while the callbacks are set up. They hold it by reference and test it on each
    // call, so they follow whichever way the attempt to open a window ends.
    std::unique_ptr<PlaybackWindow> window;
    auto screenshots = std::make_shared<OffscreenScreenshotter>();
    // Pictures named "...overview..." show the whole room; the others what the head sees. With a
    // window they are drawn in its context, which an offscreen one cannot share the thread with.
    const auto take = [&window, screenshots](const platform::Scene& scene, bool overview,
                                             const std::filesystem::path& file) {
        const gfx::RenderView view = OverviewOf(scene);
        if (window) {
            return window->TakeScreenshot(scene, overview ? &view : nullptr, file);
        }
        return overview ? screenshots->Take(scene, view, file) : screenshots->Take(scene, file);
    };
    // Only the file name is searched, so a folder with "overview" in its path changes nothing.
    // "room-overview.png" is drawn from the overview camera, "room.png" from the scene's main
    // camera.
    run.screenshotter = [&take](const platform::Scene& scene, const std::filesystem::path& file) {
        return take(scene, file.filename().string().find("overview") != std::string::npos, file);
    };
    // With no display named in the environment the demo goes headless without a message; the
    // message below is for a display that is named but cannot be used. In both cases `window`
    // stays null and no frame observer is set.
    if (options.window && HasDisplay()) {
        try {
            window = std::make_unique<PlaybackWindow>();
            run.frameObserver = [&window](const platform::Scene& scene) { return window->Show(scene); };
        } catch (const gfx::GfxUnavailableError& noWindow) {
            out << "roomevac: no window (" << noWindow.what() << "); playing the demo headless\n";
        }
    }
    std::size_t step = 0;
    // Steps are numbered from 1 in the order their captions arrive. The time is padded to five
    // characters, so 3.2 and 12.5 line up under each other, and std::endl flushes so that each
    // step shows as it happens.
    run.caption = [&](float time, const std::string& caption) {
        char at[32];
        std::snprintf(at, sizeof at, "%5.1f s", time);
        out << "[" << at << "] " << ++step << ". " << caption << std::endl;
        if (window) {
            window->SetCaption(caption);
        }
    };
    // The order matters: ShowSummary does not return until the user closes the window, so the
    // overview picture and the results are dealt with before it. The figures come from `played`,
    // because the outer `report` is assigned only after Run returns.
    run.finished = [&](const platform::Scene& scene, const RunReport& played) {
        if (const auto whyNot = take(scene, true, folder / OVERVIEW_FILE)) {
            out << "roomevac: no overview picture: " << *whyNot << '\n';
        }
        TellResults(played, folder, out);
        if (window) {
            window->SetCaption("The demo is over");
            window->ShowSummary(scene, Summary(played, folder), folder / SUMMARY_FILE);
        }
    };

    // When Parse or Run throws, the assignment does not happen: `report` keeps the session name
    // set at the top and gains the reason as its error. The report file is then still written
    // below.
    try {
        const platform::SessionFile session =
            platform::SessionFileReader::Parse(DemoSession::Text(), std::string(DemoSession::NAME));
        Runner runner(session, run);
        report = runner.Run();
    } catch (const std::exception& refused) {
        report.error = refused.what();
    }
    try {
        report.Write(folder / REPORT_FILE);
    } catch (const std::exception& failed) {
        out << "roomevac: cannot write the report: " << failed.what() << '\n';
    }
    for (const RunReport::TimedText& timer : report.timerTexts) {
        out << "Run: " << OneLine(timer.text) << " (shown at " << Seconds(timer.time) << " of game time)\n";
    }
    out << "Demo played in " << Seconds(report.wallClockSeconds) << " of wall time, "
        << Seconds(report.gameTime) << " of game time\n";
    out << "Screenshots, results and report: " << folder.string() << std::endl;
    return report;
}

}  // namespace roomevac
