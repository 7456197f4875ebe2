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
#include "app/SoakSession.h"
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

int RunDesktopSimulator(const std::optional<std::string>& dataDir) {
    try {
        roomevac::DesktopSimulator simulator(dataDir ? std::optional<std::filesystem::path>(*dataDir)
                                                     : std::nullopt);
        simulator.Run();
        return EXIT_SUCCESS;
    } catch (const gfx::GfxUnavailableError& noWindow) {
        std::cerr << "roomevac: cannot open the desktop simulator: " << noWindow.what()
                  << "\nWithout a display, try `roomevac demo` or `roomevac run SESSION.json`.\n";
        return EXIT_RUN_FAILED;
    }
}

/// The long-use run: memory at each minute, and whether anything went wrong.
int RunSoak(float minutes, const std::optional<std::string>& reportPath) {
    std::vector<roomevac::SoakSession::Checkpoint> checkpoints;
    const roomevac::RunReport report = roomevac::SoakSession::Run(minutes, checkpoints);
    std::cout << "minute  resident MB  peak MB\n";
    for (const auto& point : checkpoints) {
        std::cout << point.minute << "  " << point.memory.residentKb / 1024.0 << "  "
                  << point.memory.peakKb / 1024.0 << '\n';
    }
    std::size_t errors = 0;
    std::size_t saves = 0;
    for (const auto& message : report.messages) {
        errors += message.kind == "error" ? 1 : 0;
        saves += message.kind == "success" ? 1 : 0;
    }
    std::cout << saves << " saves, " << errors << " error messages, " << report.characters.size()
              << " people at the end, " << report.wallClockSeconds << " s wall clock\n";
    const int code = Finish(report, reportPath);
    return errors == 0 ? code : EXIT_RUN_FAILED;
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

    CLI::App* soak = app.add_subcommand(
        "soak",
        "Long use: load / build / run / rewind / reset / save cycles with 30 people, memory per minute");
    float soakMinutes = 60.0F;
    std::optional<std::string> soakReportPath;
    soak->add_option("--minutes", soakMinutes, "Game minutes to play (default 60)")
        ->check(CLI::PositiveNumber);
    soak->add_option("--report", soakReportPath, "Write the JSON report to FILE")->type_name("FILE");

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
        if (soak->parsed()) {
            return RunSoak(soakMinutes, soakReportPath);
        }
        return RunDesktopSimulator(simulatorDataDir);
    } catch (const std::exception& failed) {
        std::cerr << "roomevac: " << failed.what() << '\n';
        return EXIT_RUN_FAILED;
    }
}
