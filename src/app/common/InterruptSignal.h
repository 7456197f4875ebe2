#pragma once

namespace roomevac {

/// While one lives, SIGINT and SIGTERM no longer kill the process: they are noted, and the headset's
/// frame loop ends the OpenXR session as a Quit would. A second signal of either kind, the session not
/// having ended, kills the process as before.
class InterruptSignal {
public:
    InterruptSignal();
    ~InterruptSignal();
    InterruptSignal(const InterruptSignal&) = delete;
    InterruptSignal& operator=(const InterruptSignal&) = delete;

    /// The signal received since, 0 for none.
    [[nodiscard]] static int Received();
    /// The exit code a shell expects of a process its signal ended (128 + the signal); 0 without one.
    [[nodiscard]] static int ExitCode();
};

}  // namespace roomevac
