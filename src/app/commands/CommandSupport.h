#pragma once

#include <optional>
#include <string>

#include "app/Runner.h"

namespace platform {
class OpenXrUnavailableError;
}  // namespace platform

namespace roomevac {

struct RunReport;
struct TrialReport;

/// What the commands share: the exit codes, the headless run options and how a report ends a run.
class CommandSupport {
public:
    static constexpr int EXIT_RUN_FAILED = 1;
    /// `--xr` found no OpenXR runtime, or a runtime without a headset.
    static constexpr int EXIT_NO_HEADSET = 3;

    CommandSupport() = delete;

    /// Progress on the terminal and screenshots drawn offscreen.
    static RunOptions HeadlessOptions();

    /// Writes the report to `reportPath` if asked and says why the run failed, if it did. EXIT_SUCCESS
    /// only when the report was written as asked and the run succeeded.
    static int SettleReport(const RunReport& report, const std::optional<std::string>& reportPath);
    static int SettleReport(const TrialReport& report, const std::optional<std::string>& reportPath);

    /// Settles the report and, when the run succeeded, says what it played.
    static int FinishPlay(const RunReport& report, const std::optional<std::string>& reportPath);

    /// Says what is missing; EXIT_NO_HEADSET.
    static int NoHeadset(const platform::OpenXrUnavailableError& missing);
};

}  // namespace roomevac
