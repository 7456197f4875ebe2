/*
 * Walks a session through the OpenXR state changes a script asks for, while the runtime's session
 * stays where it is. Start queues the steps, OnRuntimeState lets them run once the session is
 * focused, and a NextEvent call moves appState by at most one change towards the front step's
 * target. The walk halts at STOPPING until EndSession clears appRunning, and at READY until
 * BeginSession sets it. Once appState equals runtimeState again, those calls return none and the
 * runtime answers. Nothing here locks, so calls from several threads need the caller's lock.
 */
#include "HeadsetSimulation.h"

#include <array>
#include <iostream>
#include <sstream>
#include <utility>

namespace fblayer {
namespace {

/// Runtimes change a session's state between frames: one change a poll, and not faster than this.
constexpr auto CHANGE_GAP = std::chrono::milliseconds(10);

constexpr std::array<std::pair<const char*, HeadsetTarget>, 5> TARGETS{
    {{"on", HeadsetTarget::on},
     {"unfocused", HeadsetTarget::unfocused},
     {"off", HeadsetTarget::off},
     {"exit", HeadsetTarget::exit},
     {"lost", HeadsetTarget::lost}}};

// "off:0.5" splits into the name "off" and a hold of 500 ms. Without a colon, substr takes the
// whole word and the hold stays 0.
std::optional<HeadsetStep> ParseStep(const std::string& word) {
    const auto colon = word.find(':');
    const std::string name = word.substr(0, colon);
    HeadsetStep step;
    bool known = false;
    for (const auto& [text, target] : TARGETS) {
        if (name == text) {
            step.target = target;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    if (colon != std::string::npos) {
        try {
            // std::stod throws on "off:" or "off:x"; the catch turns that into none, so Start
            // reports the word and goes on.
            step.hold =
                std::chrono::milliseconds(static_cast<long>(std::stod(word.substr(colon + 1)) * 1000.0));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return step;
}

bool IsTerminal(XrSessionState state) {
    return state == XR_SESSION_STATE_EXITING || state == XR_SESSION_STATE_LOSS_PENDING;
}

}  // namespace

// Adds to the queue without emptying it; Clear does that.
void HeadsetSimulation::Start(const std::string& script) {
    std::string spaced = script;
    for (char& c : spaced) {
        if (c == ',' || c == '\n' || c == '\t')
            c = ' ';
    }
    std::istringstream words(spaced);
    for (std::string word; words >> word;) {
        if (const std::optional<HeadsetStep> step = ParseStep(word)) {
            steps.push_back(*step);
        } else {
            std::cerr << "roomevac FB layer: ignoring headset step '" << word << "'\n";
        }
    }
}

void HeadsetSimulation::OnRuntimeState(XrSession changed, XrSessionState state, XrTime time) {
    session = changed;
    runtimeState = state;
    appState = state;  // what the runtime itself says always reaches the application
    lastTime = time;
    // Only the first FOCUSED starts the script. A session in focus has been begun, so appRunning
    // becomes true although BeginSession here did not set it.
    if (!started && state == XR_SESSION_STATE_FOCUSED) {
        started = true;
        appRunning = true;
    }
}

std::optional<XrEventDataSessionStateChanged> HeadsetSimulation::NextEvent() {
    if (!started || deliveredThisPoll || IsTerminal(appState)) {
        return std::nullopt;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDelivered < CHANGE_GAP) {
        return std::nullopt;
    }
    // Drops the steps that are reached and held. A hold counts from the first call that finds the
    // target reached: with "on:0.3 off:0.5" the first step goes after 300 ms in FOCUSED, and the
    // same call then starts towards IDLE.
    while (!steps.empty() && IsReached(steps.front().target)) {
        if (!reachedAt)
            reachedAt = now;
        if (now - *reachedAt < steps.front().hold)
            return std::nullopt;
        steps.pop_front();
        reachedAt.reset();
    }
    if (steps.empty()) {
        return std::nullopt;
    }
    const std::optional<XrSessionState> next = NextState(steps.front().target);
    if (!next) {
        return std::nullopt;
    }
    // Changed as the event is handed out, so the frame and input calls answer by the new state at
    // once.
    appState = *next;
    deliveredThisPoll = true;
    lastDelivered = now;
    return XrEventDataSessionStateChanged{XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED, nullptr, session,
                                          appState, lastTime};
}

bool HeadsetSimulation::IsReached(HeadsetTarget target) const {
    switch (target) {
        case HeadsetTarget::on:
            return appState == XR_SESSION_STATE_FOCUSED;
        case HeadsetTarget::unfocused:
            return appState == XR_SESSION_STATE_VISIBLE;
        case HeadsetTarget::off:
            return appState == XR_SESSION_STATE_IDLE;
        case HeadsetTarget::exit:
            return appState == XR_SESSION_STATE_EXITING;
        case HeadsetTarget::lost:
            return appState == XR_SESSION_STATE_LOSS_PENDING;
    }
    return false;
}

// For "off" from FOCUSED, successive calls give VISIBLE, SYNCHRONIZED, STOPPING and, after
// EndSession, IDLE. A following "on" gives READY and, after BeginSession, SYNCHRONIZED, VISIBLE,
// FOCUSED.
std::optional<XrSessionState> HeadsetSimulation::NextState(HeadsetTarget target) const {
    if (target == HeadsetTarget::lost) {
        return XR_SESSION_STATE_LOSS_PENDING;
    }
    const bool worn = target == HeadsetTarget::on || target == HeadsetTarget::unfocused;
    switch (appState) {
        // NextEvent has already dropped a reached step, so the target cannot be on here;
        // unfocused, off and exit all lead down through VISIBLE.
        case XR_SESSION_STATE_FOCUSED:
            return XR_SESSION_STATE_VISIBLE;
        case XR_SESSION_STATE_VISIBLE:
            return worn ? XR_SESSION_STATE_FOCUSED : XR_SESSION_STATE_SYNCHRONIZED;
        case XR_SESSION_STATE_SYNCHRONIZED:
            return worn ? XR_SESSION_STATE_VISIBLE : XR_SESSION_STATE_STOPPING;
        case XR_SESSION_STATE_STOPPING:
            // The application ends the session before the runtime goes on.
            if (appRunning)
                return std::nullopt;
            return target == HeadsetTarget::exit ? XR_SESSION_STATE_EXITING : XR_SESSION_STATE_IDLE;
        case XR_SESSION_STATE_IDLE:
            return target == HeadsetTarget::exit ? XR_SESSION_STATE_EXITING : XR_SESSION_STATE_READY;
        case XR_SESSION_STATE_READY:
            // The application begins the session before the runtime goes on.
            return appRunning ? std::optional(XR_SESSION_STATE_SYNCHRONIZED) : std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<XrResult> HeadsetSimulation::BeginSession() {
    if (!IsSimulating())
        return std::nullopt;
    // Checked before the state, so a repeated begin is told that the session runs, not that it is
    // unready.
    if (appRunning)
        return XR_ERROR_SESSION_RUNNING;
    if (appState != XR_SESSION_STATE_READY)
        return XR_ERROR_SESSION_NOT_READY;
    appRunning = true;
    return XR_SUCCESS;
}

std::optional<XrResult> HeadsetSimulation::EndSession() {
    if (!IsSimulating())
        return std::nullopt;
    if (!appRunning)
        return XR_ERROR_SESSION_NOT_RUNNING;
    if (appState != XR_SESSION_STATE_STOPPING)
        return XR_ERROR_SESSION_NOT_STOPPING;
    // Lets NextState leave STOPPING at the next NextEvent that is due.
    appRunning = false;
    return XR_SUCCESS;
}

std::optional<XrResult> HeadsetSimulation::RequestExit() {
    if (!IsSimulating())
        return std::nullopt;
    if (!appRunning)
        return XR_ERROR_SESSION_NOT_RUNNING;
    // The runtime walks the session down to EXITING, whatever the script had left.
    steps = {HeadsetStep{HeadsetTarget::exit, {}}};
    // Time counted for a dropped step must not count towards the new one.
    reachedAt.reset();
    return XR_SUCCESS;
}

}  // namespace fblayer
