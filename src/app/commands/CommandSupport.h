#pragma once

#include <optional>
#include <string>

#include "app/runner/Runner.h"
#include "platform/openxr/OpenXrSession.h"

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
    /// `--xr`: the runtime ended the session without being asked (the user left the application
    /// through the system's menu, or the runtime shut down in order).
    static constexpr int EXIT_RUNTIME_ENDED = 4;
    /// `--xr`: the session was lost (the headset disconnected, the runtime failed or went away).
    static constexpr int EXIT_SESSION_LOST = 5;
    // A user's Quit ends the session as asked: EXIT_SUCCESS. SIGINT or SIGTERM end it the same way and
    // exit with 128 + the signal, as a shell expects.

    CommandSupport() = delete;

    /// Progress on the terminal and screenshots drawn offscreen.
    static RunOptions HeadlessOptions();

    /// Writes the report to `reportPath` if asked and says why the run failed, if it did. EXIT_SUCCESS
    /// only when the report was written as asked and the run succeeded.
    static int SettleReport(const RunReport& report, const std::optional<std::string>& reportPath);
    static int SettleReport(const TrialReport& report, const std::optional<std::string>& reportPath);

    /// Settles the report and, when the run succeeded, says what it played.
    static int FinishPlay(const RunReport& report, const std::optional<std::string>& reportPath);

    /// The exit code of a headset's session that ended so; `code` when it ended as asked, or 128 + the
    /// signal that asked.
    static int HeadsetExitCode(platform::OpenXrSession::Ending ending, int code);

    /// Says what is missing; EXIT_NO_HEADSET.
    static int NoHeadset(const platform::OpenXrUnavailableError& missing);
};

}  // namespace roomevac
