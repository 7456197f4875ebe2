#pragma once

#include <openxr/openxr.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>

namespace fblayer {

/// What the user does with the headset, as a runtime sees it.
enum class HeadsetTarget {
    on,         ///< Worn with input focus: FOCUSED.
    unfocused,  ///< Worn while the system's own UI has the input: VISIBLE.
    off,        ///< Taken off: the session stops (STOPPING, the application's xrEndSession, IDLE).
    exit,       ///< The runtime asks the application to quit: it stops the session, then EXITING.
    lost,       ///< The runtime loses the session: LOSS_PENDING.
};

/// One step of the script: a target and how long it is kept once reached.
struct HeadsetStep {
    HeadsetTarget target = HeadsetTarget::on;
    std::chrono::milliseconds hold{0};
};

/// Plays a script such as "on:0.3 off:0.5 on" over a session the runtime keeps running and focused: the
/// application sees the state changes a runtime sends when the user takes the headset off, puts it on
/// again, or looks at the system's UI, while the runtime's own session runs on. The application's
/// xrBeginSession and xrEndSession are answered here while the two differ, and the frame and input calls
/// are answered as a stopped or unfocused session answers them. The script starts when the session
/// first reaches FOCUSED; each step waits for the last to be reached and held.
class HeadsetSimulation {
public:
    /// Words "on", "unfocused", "off", "exit", "lost", each with an optional ":SECONDS" hold, separated
    /// by spaces or commas. Unknown words are reported on stderr and left out.
    void Start(const std::string& script);
    void Clear() { *this = HeadsetSimulation{}; }

    /// A state change the runtime itself sent.
    void OnRuntimeState(XrSession session, XrSessionState state, XrTime time);
    /// The next state change to hand the application, if one is due now.
    [[nodiscard]] std::optional<XrEventDataSessionStateChanged> NextEvent();
    /// xrPollEvent found nothing more: the application's poll is over.
    void EndPoll() { deliveredThisPoll = false; }

    /// The session as the application sees it differs from the runtime's: the calls below answer it.
    [[nodiscard]] bool IsSimulating() const { return started && appState != runtimeState; }
    /// Answers for the application's xrBeginSession, xrEndSession and xrRequestExitSession while
    /// simulating; none: the runtime answers.
    [[nodiscard]] std::optional<XrResult> BeginSession();
    [[nodiscard]] std::optional<XrResult> EndSession();
    [[nodiscard]] std::optional<XrResult> RequestExit();
    /// Frame calls are refused while the application's session is stopped.
    [[nodiscard]] bool IsAppStopped() const { return IsSimulating() && !appRunning; }
    /// Only VISIBLE and FOCUSED sessions are shown.
    [[nodiscard]] bool ShouldRender() const {
        return appState == XR_SESSION_STATE_VISIBLE || appState == XR_SESSION_STATE_FOCUSED;
    }
    [[nodiscard]] bool IsAppFocused() const { return appState == XR_SESSION_STATE_FOCUSED; }
    void SetTime(XrTime time) { lastTime = time; }

private:
    std::deque<HeadsetStep> steps;
    XrSession session = XR_NULL_HANDLE;
    XrSessionState appState = XR_SESSION_STATE_UNKNOWN;
    XrSessionState runtimeState = XR_SESSION_STATE_UNKNOWN;
    bool appRunning = false;
    bool started = false;  ///< The session has been focused once: the script runs.
    bool deliveredThisPoll = false;
    std::optional<std::chrono::steady_clock::time_point> reachedAt;
    std::chrono::steady_clock::time_point lastDelivered;
    XrTime lastTime = 0;

    /// The state the walk towards `target` goes to next; none while the application must act first or
    /// once the target is reached.
    [[nodiscard]] std::optional<XrSessionState> NextState(HeadsetTarget target) const;
    [[nodiscard]] bool IsReached(HeadsetTarget target) const;
};

}  // namespace fblayer
