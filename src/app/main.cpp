// roomevac: the desktop simulator, scripted headless runs and the bundled demo.

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/DemoRun.h"
#include "app/DesktopSimulator.h"
#include "app/HeadsetApplication.h"
#include "app/OffscreenScreenshotter.h"
#include "app/OpenXrHeadset.h"
#include "app/RunReport.h"
#include "app/Runner.h"
#include "app/SoakSession.h"
#include "app/TrialRunner.h"
#include "app/TrialWindow.h"
#include "evaluation/Evaluation.h"
#include "evaluation/EvaluationError.h"
#include "gfx/GfxUnavailableError.h"
#include "platform/math/Vec2.h"
#include "platform/openxr/MonadoRemote.h"
#include "platform/openxr/OpenXrError.h"
#include "platform/openxr/OpenXrSession.h"
#include "platform/scene/Log.h"
#include "platform/xr/SessionFileReader.h"

namespace {

constexpr int EXIT_RUN_FAILED = 1;
/// `--xr` found no OpenXR runtime, or a runtime without a headset.
constexpr int EXIT_NO_HEADSET = 3;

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

int RunDemo(const roomevac::DemoRun::Options& options, const std::optional<std::string>& reportPath) {
    // The demo names its folder last; only failures follow.
    const roomevac::RunReport report = roomevac::DemoRun::Play(options, std::cout);
    if (reportPath.has_value()) {
        try {
            report.Write(*reportPath);
        } catch (const std::exception& failed) {
            std::cerr << "roomevac: cannot write the report: " << failed.what() << '\n';
            return EXIT_RUN_FAILED;
        }
    }
    if (!report.Succeeded()) {
        std::cerr << "roomevac: " << *report.error << '\n';
        return EXIT_RUN_FAILED;
    }
    return EXIT_SUCCESS;
}

int RunDesktopSimulator(const std::optional<std::string>& dataDir, bool trialScene) {
    try {
        if (trialScene) {
            roomevac::TrialWindow trial;
            trial.Run();
            return EXIT_SUCCESS;
        }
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

// ---- roomevac evaluate ------------------------------------------------------------------------------

/// "X,Z" as a floor position, or none.
std::optional<platform::Vec2> ParseFloorPoint(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    try {
        std::size_t usedX = 0;
        std::size_t usedZ = 0;
        const std::string xText = text.substr(0, comma);
        const std::string zText = text.substr(comma + 1);
        const float x = std::stof(xText, &usedX);
        const float z = std::stof(zText, &usedZ);
        if (usedX != xText.size() || usedZ != zText.size() || !std::isfinite(x) || !std::isfinite(z)) {
            return std::nullopt;
        }
        return platform::Vec2{x, z};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// A bar on the terminal that one run after the other fills, redrawn in place.
void ShowEvaluationProgress(const roomevac::Evaluation::Progress& progress) {
    constexpr int WIDTH = 30;
    const double share = progress.people > 0 ? static_cast<double>(progress.out) / progress.people : 1.0;
    const int filled = static_cast<int>(share * WIDTH);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(WIDTH, '.');
    std::fprintf(stderr, "\rrun %d/%d [%s] %d/%d out, %.1f s", progress.run, progress.runs, bar.c_str(),
                 progress.out, progress.people, static_cast<double>(progress.seconds));
    if (isatty(fileno(stderr)) == 0) {
        std::fputc('\n', stderr);  // a log gets one line per update
    }
    std::fflush(stderr);
}

int RunEvaluation(roomevac::Evaluation::Options options, const std::vector<std::string>& fireTexts) {
    for (const std::string& text : fireTexts) {
        const std::optional<platform::Vec2> fire = ParseFloorPoint(text);
        if (!fire.has_value()) {
            std::cerr << "roomevac: --fire " << text << ": expected X,Z in metres, e.g. --fire 1.5,-2\n";
            return EXIT_RUN_FAILED;
        }
        options.fires.push_back(*fire);
    }
    options.progress = ShowEvaluationProgress;
    try {
        const std::vector<roomevac::EvaluatedRun> runs = roomevac::Evaluation::Run(options);
        if (isatty(fileno(stderr)) != 0) {
            std::fputc('\n', stderr);
        }
        const roomevac::EvacuationResults& first = runs.front().results;
        int out = 0;
        for (const auto& person : first.people) {
            out += person.exitTime.has_value() ? 1 : 0;
        }
        std::cout << "evaluated " << options.environment.string() << ": " << runs.size() << " run(s), " << out
                  << "/" << first.people.size() << " people out in the first";
        if (const std::optional<float> time = first.EvacuationTime()) {
            std::cout << " after " << *time << " s";
        } else {
            std::cerr << "roomevac: " << first.people.size() - static_cast<std::size_t>(out)
                      << " people did not reach an exit within " << runs.front().timeLimit
                      << " s of game time\n";
        }
        std::cout << "; wrote";
        for (const char* file : roomevac::Evaluation::FILES) {
            std::cout << " " << (options.outputDir / file).string();
        }
        std::cout << '\n';
        return EXIT_SUCCESS;
    } catch (const roomevac::EvaluationError& failed) {
        std::cerr << "roomevac: " << failed.what() << '\n';
        return EXIT_RUN_FAILED;
    }
}

// --- On a headset through OpenXR (`--xr`) ---

int NoHeadset(const platform::OpenXrUnavailableError& missing) {
    std::cerr << "roomevac: " << missing.what() << '\n';
    return EXIT_NO_HEADSET;
}

int RunOnHeadset(const std::optional<std::string>& dataDir) {
    try {
        roomevac::HeadsetApplication application(dataDir ? std::optional<std::filesystem::path>(*dataDir)
                                                         : std::nullopt);
        application.Run();
        return EXIT_SUCCESS;
    } catch (const platform::OpenXrUnavailableError& missing) {
        return NoHeadset(missing);
    }
}

/// Plays a session through the runtime: headless when `headless`, its input sent to the runtime's
/// remote driver when `remotePort` is set.
int RunSessionOnHeadset(roomevac::RunOptions options, const std::string& sessionPath, bool headless,
                        const std::optional<int>& remotePort, const std::optional<std::string>& reportPath) {
    std::unique_ptr<roomevac::OpenXrHeadset> headset;
    std::unique_ptr<platform::MonadoRemote> remote;
    try {
        headset = std::make_unique<roomevac::OpenXrHeadset>(headless);
        if (remotePort.has_value()) {
            remote = std::make_unique<platform::MonadoRemote>(static_cast<std::uint16_t>(*remotePort));
        }
    } catch (const platform::OpenXrUnavailableError& missing) {
        return NoHeadset(missing);
    }
    std::cout << "roomevac: on " << headset->Describe() << std::endl;
    options.headset = headset.get();
    if (remote != nullptr) {
        options.forwardInput = [&remote](const platform::XrInput& script) { remote->Send(script); };
    }
    const roomevac::RunReport report = roomevac::Runner::RunFile(sessionPath, options);
    if (headset->GetFrameCount() > 0) {
        std::cout << "frames through the runtime: " << headset->GetFrameCount() << ", work "
                  << headset->GetFrameTimes().GetMeanMilliseconds() << " ms mean (smoothed), "
                  << headset->GetMaxWorkSeconds() * 1000.0 << " ms at most, budget "
                  << headset->GetFrameTimes().GetBudgetMilliseconds() << " ms\n";
    }
    return Finish(report, reportPath);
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
    bool onHeadset = false;
    app.add_flag("--xr", onHeadset, "Run on a headset through the system's OpenXR runtime");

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
    bool runOnHeadset = false;
    bool runHeadless = false;
    std::optional<int> remotePort;
    run->add_flag("--xr", runOnHeadset, "Play through the OpenXR runtime: it paces and shows the frames");
    run->add_flag("--xr-headless", runHeadless, "With --xr: a session without frames (XR_MND_headless)");
    run->add_option("--xr-remote", remotePort,
                    "With --xr: send the session's input to the runtime's remote driver on 127.0.0.1:PORT "
                    "(Monado) and read it back through OpenXR")
        ->type_name("PORT")
        ->check(CLI::Range(1, 65535));

    CLI::App* demo =
        app.add_subcommand("demo", "Play the bundled demo session, in a window when there is a display");
    std::optional<std::string> demoReportPath;
    std::optional<std::string> demoDataDir;
    std::optional<std::string> demoOutDir;
    demo->add_option("--report", demoReportPath, "Also write the JSON report to FILE")->type_name("FILE");
    demo->add_option("--data-dir", demoDataDir, "Persistent data directory (default: a fresh one)")
        ->type_name("DIR");
    demo->add_option("--out", demoOutDir,
                     "Folder for the screenshots and the report (default: a new roomevac-demo-N here)")
        ->type_name("DIR");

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
    CLI::App* evaluate = app.add_subcommand(
        "evaluate", "Evacuate a saved environment headless and write results, trajectories and plots");
    roomevac::Evaluation::Options evaluation;
    std::string environmentPath;
    std::vector<std::string> fireTexts;
    std::string outputDir = ".";
    evaluate->add_option("ENVIRONMENT", environmentPath, "A save file (environmentN.json)")->required();
    evaluate
        ->add_option("--fire", fireTexts,
                     "A fire on the floor at X,Z metres, in the file's frame; repeatable")
        ->type_name("X,Z")
        ->allow_extra_args(false);
    evaluate->add_option("--out", outputDir, "Folder for the five result files (default: here)")
        ->type_name("DIR");
    evaluate->add_option("--seed", evaluation.seed, "Seed of the first run (default: 1)")->type_name("N");
    evaluate->add_option("--runs", evaluation.runs, "Runs, with seeds N, N+1, ... (default: 1)")
        ->type_name("N");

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
            if (runOnHeadset || runHeadless || remotePort.has_value()) {
                return RunSessionOnHeadset(options, sessionPath, runHeadless, remotePort, reportPath);
            }
            return Finish(roomevac::Runner::RunFile(sessionPath, options), reportPath);
        }
        if (demo->parsed()) {
            roomevac::DemoRun::Options options;
            if (demoDataDir.has_value()) {
                options.dataDir = *demoDataDir;
            }
            if (demoOutDir.has_value()) {
                options.outDir = *demoOutDir;
            }
            return RunDemo(options, demoReportPath);
        }
        if (soak->parsed()) {
            return RunSoak(soakMinutes, soakReportPath);
        }
        if (trial->parsed()) {
            return RunTrial(trialReportPath, trialScreenshotDir);
        }
        if (evaluate->parsed()) {
            evaluation.environment = environmentPath;
            evaluation.outputDir = outputDir;
            return RunEvaluation(evaluation, fireTexts);
        }
        if (onHeadset) {
            return RunOnHeadset(simulatorDataDir);
        }
        return RunDesktopSimulator(simulatorDataDir, simulatorTrial);
    } catch (const std::exception& failed) {
        std::cerr << "roomevac: " << failed.what() << '\n';
        return EXIT_RUN_FAILED;
    }
}
