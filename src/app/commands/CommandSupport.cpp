/*
 * Turns the outcome of a run into terminal text and a process exit code for the commands. A run
 * starts from the options built here and ends with its report settled: written if a path was
 * given, its error told, its code chosen. Headset runs pass that code through one more step, where
 * the way the session ended can override it.
 */
#include "app/commands/CommandSupport.h"

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/common/InterruptSignal.h"
#include "app/demo/OffscreenScreenshotter.h"
#include "app/runner/RunReport.h"
#include "app/trial/TrialReport.h"
#include "platform/openxr/OpenXrError.h"

namespace roomevac {

namespace {

/// Both reports write themselves and name their error the same way.
template <typename Report>
int Settle(const Report& report, const std::optional<std::string>& reportPath) {
    int code = EXIT_SUCCESS;
    // A failed write does not return yet, so a run that failed as well still has its own error
    // told below.
    if (reportPath.has_value()) {
        try {
            report.Write(*reportPath);
        } catch (const std::exception& failed) {
            std::cerr << "roomevac: cannot write the report: " << failed.what() << '\n';
            code = CommandSupport::EXIT_RUN_FAILED;
        }
    }
    // The error is dereferenced here, so a report that did not succeed must carry one.
    if (!report.Succeeded()) {
        std::cerr << "roomevac: " << *report.error << '\n';
        return CommandSupport::EXIT_RUN_FAILED;
    }
    return code;
}

}  // namespace

RunOptions CommandSupport::HeadlessOptions() {
    RunOptions options;
    options.progress = [](const std::string& line) { std::cout << line << std::endl; };
    // Shared ownership keeps the screenshotter alive in the callback after this function returns,
    // and copies of the callback draw with the same one.
    auto screenshots = std::make_shared<OffscreenScreenshotter>();
    options.screenshotter = [screenshots](const platform::Scene& scene, const std::filesystem::path& file) {
        return screenshots->Take(scene, file);
    };
    return options;
}

int CommandSupport::SettleReport(const RunReport& report, const std::optional<std::string>& reportPath) {
    return Settle(report, reportPath);
}

int CommandSupport::SettleReport(const TrialReport& report, const std::optional<std::string>& reportPath) {
    return Settle(report, reportPath);
}

int CommandSupport::FinishPlay(const RunReport& report, const std::optional<std::string>& reportPath) {
    const int code = SettleReport(report, reportPath);
    if (!report.Succeeded()) {
        return code;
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

// The runtime's own endings outrank `code`: a failed run with code 1 whose session was lost gives
// 5. Otherwise a received signal wins over `code`, so SIGINT, signal 2, gives 130.
int CommandSupport::HeadsetExitCode(platform::OpenXrSession::Ending ending, int code) {
    switch (ending) {
        case platform::OpenXrSession::Ending::runtimeExit:
            return EXIT_RUNTIME_ENDED;
        case platform::OpenXrSession::Ending::sessionLost:
        case platform::OpenXrSession::Ending::instanceLost:
            return EXIT_SESSION_LOST;
        default:
            return InterruptSignal::Received() != 0 ? InterruptSignal::ExitCode() : code;
    }
}

int CommandSupport::NoHeadset(const platform::OpenXrUnavailableError& missing) {
    std::cerr << "roomevac: " << missing.what() << '\n';
    return EXIT_NO_HEADSET;
}

}  // namespace roomevac
