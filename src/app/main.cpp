// roomevac: the desktop simulator, scripted headless runs and the bundled demo.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/DemoSession.h"
#include "app/DesktopSimulator.h"
#include "app/OffscreenScreenshotter.h"
#include "app/PlaybackWindow.h"
#include "app/RunReport.h"
#include "app/Runner.h"
#include "app/TrialRunner.h"
#include "gfx/GfxUnavailableError.h"
#include "platform/scene/Log.h"
#include "platform/xr/SessionFileReader.h"

namespace {

constexpr int EXIT_RUN_FAILED = 1;

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

/// Progress on the terminal and screenshots drawn offscreen.
roomevac::RunOptions HeadlessOptions() {
    roomevac::RunOptions options;
    options.progress = [](const std::string& line) { std::cout << line << std::endl; };
    auto screenshots = std::make_shared<roomevac::OffscreenScreenshotter>();
    options.screenshotter = [screenshots](const platform::Scene& scene, const std::filesystem::path& file) {
        return screenshots->Take(scene, file);
    };
    return options;
}

/// Writes the report if asked and tells how the run went; the exit code of the run.
int Finish(const roomevac::RunReport& report, const std::optional<std::string>& reportPath) {
    int code = EXIT_SUCCESS;
    if (reportPath.has_value()) {
        try {
            report.Write(*reportPath);
        } catch (const std::exception& failed) {
            std::cerr << "roomevac: cannot write the report: " << failed.what() << '\n';
            code = EXIT_RUN_FAILED;
        }
    }
    if (!report.Succeeded()) {
        std::cerr << "roomevac: " << *report.error << '\n';
        return EXIT_RUN_FAILED;
    }
    std::size_t arrived = 0;
    for (const auto& character : report.characters) {
        arrived += character.arrived ? 1 : 0;
    }
    std::cout << "played " << report.session << ": " << report.frames << " frames, " << report.gameTime
              << " s of game time, " << arrived << "/" << report.characters.size() << " characters arrived"
              << (report.quit ? ", quit" : "") << '\n';
    return code;
}

int RunDemo(const std::optional<std::string>& reportPath) {
    roomevac::RunOptions options = HeadlessOptions();
    std::unique_ptr<roomevac::PlaybackWindow> window;
    if (HasDisplay()) {
        try {
            window = std::make_unique<roomevac::PlaybackWindow>();
            options.frameObserver = [&window](const platform::Scene& scene) { return window->Show(scene); };
        } catch (const gfx::GfxUnavailableError& noWindow) {
            std::cout << "roomevac: no window (" << noWindow.what() << "); playing the demo headless\n";
        }
    }
    roomevac::RunReport report;
    try {
        const platform::SessionFile session = platform::SessionFileReader::Parse(
            roomevac::DemoSession::Text(), std::string(roomevac::DemoSession::NAME));
        roomevac::Runner runner(session, options);
        report = runner.Run();
    } catch (const std::exception& refused) {
        report.session = std::string(roomevac::DemoSession::NAME);
        report.error = refused.what();
    }
    return Finish(report, reportPath);
}

int RunDesktopSimulator(const std::optional<std::string>& dataDir, bool trialScene) {
    try {
        roomevac::DesktopSimulator simulator(
            dataDir ? std::optional<std::filesystem::path>(*dataDir) : std::nullopt,
            trialScene ? roomevac::DesktopSimulator::Content::trial
                       : roomevac::DesktopSimulator::Content::defaultScene);
        simulator.Run();
        return EXIT_SUCCESS;
    } catch (const gfx::GfxUnavailableError& noWindow) {
        std::cerr << "roomevac: cannot open the desktop simulator: " << noWindow.what()
                  << "\nWithout a display, try `roomevac demo` or `roomevac run SESSION.json`.\n";
        return EXIT_RUN_FAILED;
    }
}

/// Plays the developer trial scene headless; prints the arrival and the trail tube's size.
int RunTrial(const std::optional<std::string>& reportPath, const std::optional<std::string>& screenshotDir) {
    roomevac::TrialOptions options;
    if (screenshotDir.has_value()) {
        options.screenshotDir = *screenshotDir;
        options.screenshotter = HeadlessOptions().screenshotter;
    }
    roomevac::TrialRunner runner(options);
    const roomevac::TrialReport report = runner.Run();
    int code = EXIT_SUCCESS;
    if (reportPath.has_value()) {
        try {
            report.Write(*reportPath);
        } catch (const std::exception& failed) {
            std::cerr << "roomevac: cannot write the report: " << failed.what() << '\n';
            code = EXIT_RUN_FAILED;
        }
    }
    if (!report.Succeeded()) {
        std::cerr << "roomevac: " << *report.error << '\n';
        return EXIT_RUN_FAILED;
    }
    const float walked = *report.arrivalTime - report.walkStartTime.value_or(0.0F);
    std::cout << "trial: arrived at " << *report.arrivalTime << " s of game time, " << walked
              << " s after the walk started at " << report.walkTimeScale << " times the speed; "
              << report.snapshots << " snapshots\ntrail tube: " << report.tubeVertices << " vertices, "
              << report.tubeTriangles << " triangles\n";
    for (const std::string& file : report.screenshots) {
        std::cout << "screenshot: " << file << '\n';
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "RoomEvac: build an evacuation scenario in your room and watch everyone flee.\n"
        "Without a command it opens the desktop simulator."};
    app.require_subcommand(0, 1);
    std::optional<std::string> simulatorDataDir;
    app.add_option("--data-dir", simulatorDataDir,
                   "Persistent data directory of the desktop simulator (default: $XDG_DATA_HOME/roomevac)")
        ->type_name("DIR");

    CLI::App* run = app.add_subcommand("run", "Play a scripted session headless and report what it showed");
    std::string sessionPath;
    std::optional<std::string> reportPath;
    std::optional<std::string> dataDir;
    std::optional<std::string> screenshotDir;
    run->add_option("SESSION", sessionPath, "The session file (JSON)")->required();
    run->add_option("--report", reportPath, "Write the JSON report to FILE")->type_name("FILE");
    run->add_option("--data-dir", dataDir,
                    "Persistent data directory (default: the session's, else a fresh one)")
        ->type_name("DIR");
    run->add_option("--screenshots", screenshotDir, "Folder for the session's screenshots (default: here)")
        ->type_name("DIR");

    CLI::App* demo =
        app.add_subcommand("demo", "Play the bundled demo session, in a window when there is a display");
    std::optional<std::string> demoReportPath;
    demo->add_option("--report", demoReportPath, "Write the JSON report to FILE")->type_name("FILE");

    // The developer trial scene: headless with a report, or in the desktop simulator.
    bool simulatorTrial = false;
    app.add_flag("--trial", simulatorTrial, "Open the developer trial scene in the desktop simulator");
    CLI::App* trial = app.add_subcommand(
        "trial", "Play the developer trial scene headless: one recorded walk at five times the speed");
    std::optional<std::string> trialReportPath;
    std::optional<std::string> trialScreenshotDir;
    trial->add_option("--report", trialReportPath, "Write the JSON report to FILE")->type_name("FILE");
    trial
        ->add_option("--screenshots", trialScreenshotDir,
                     "Folder for a screenshot at the start and at the arrival")
        ->type_name("DIR");

    CLI11_PARSE(app, argc, argv);

    try {
        // Warnings and errors reach the terminal; a run's report keeps every line.
        platform::ScopedLogSink console(
            std::make_shared<platform::ConsoleLogSink>(platform::Log::Level::warning));
        if (run->parsed()) {
            roomevac::RunOptions options = HeadlessOptions();
            if (dataDir.has_value()) {
                options.dataDir = *dataDir;
            }
            if (screenshotDir.has_value()) {
                options.screenshotDir = *screenshotDir;
            }
            return Finish(roomevac::Runner::RunFile(sessionPath, options), reportPath);
        }
        if (demo->parsed()) {
            return RunDemo(demoReportPath);
        }
        if (trial->parsed()) {
            return RunTrial(trialReportPath, trialScreenshotDir);
        }
        return RunDesktopSimulator(simulatorDataDir, simulatorTrial);
    } catch (const std::exception& failed) {
        std::cerr << "roomevac: " << failed.what() << '\n';
        return EXIT_RUN_FAILED;
    }
}
