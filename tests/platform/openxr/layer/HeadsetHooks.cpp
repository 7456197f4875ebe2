// The session, frame and input calls, answered as a stopped or unfocused session answers them while
// the headset simulation has the application's session somewhere the runtime's is not.

#include <openxr/openxr.h>

#include <optional>

#include "LayerHooks.h"
#include "LayerState.h"

namespace fblayer {
namespace {

/// The simulation's answer, or the runtime's.
template <typename Forward>
XrResult AnswerOr(std::optional<XrResult> (HeadsetSimulation::*answer)(), Forward forward) {
    // The simulation is asked under the lock, but the runtime is called after it is released, so a
    // slow runtime call does not hold up other hooks. An empty answer means that the runtime
    // decides.
    State& state = TheState();
    {
        const Lock lock(state.mutex);
        if (const std::optional<XrResult> simulated = (state.headset.*answer)())
            return *simulated;
    }
    return forward();
}

// Takes the lock itself, for callers that do not hold it. SyncActions already holds it and
// therefore asks the simulation directly.
bool IsAppStopped() {
    State& state = TheState();
    const Lock lock(state.mutex);
    return state.headset.IsAppStopped();
}

/// Without focus every action reads inactive; the runtime is still asked, so bad arguments fail.
template <typename ActionState, typename Next>
XrResult GetActionState(Next next, XrSession session, const XrActionStateGetInfo* info, ActionState* out) {
    const XrResult result = next(session, info, out);
    State& state = TheState();
    const Lock lock(state.mutex);
    // The flag dates from the last SyncActions rather than from the current focus, because action
    // states stay fixed between two syncs.
    if (XR_SUCCEEDED(result) && state.inputInactive) {
        // The type and the chain belong to the caller and would be lost in the reset, which zeroes
        // the value, the change flag and isActive.
        const XrStructureType type = out->type;
        void* chain = out->next;
        *out = ActionState{};
        out->type = type;
        out->next = chain;
    }
    return result;
}

}  // namespace

// An answer from the simulation never reaches the runtime, whose own session stays as it was.
// EndSession and RequestExitSession work the same way.
XrResult XRAPI_CALL BeginSession(XrSession session, const XrSessionBeginInfo* info) {
    return AnswerOr(&HeadsetSimulation::BeginSession,
                    [&] { return TheState().next.beginSession(session, info); });
}

XrResult XRAPI_CALL EndSession(XrSession session) {
    return AnswerOr(&HeadsetSimulation::EndSession, [&] { return TheState().next.endSession(session); });
}

XrResult XRAPI_CALL RequestExitSession(XrSession session) {
    return AnswerOr(&HeadsetSimulation::RequestExit,
                    [&] { return TheState().next.requestExitSession(session); });
}

XrResult XRAPI_CALL WaitFrame(XrSession session, const XrFrameWaitInfo* info, XrFrameState* frameState) {
    if (IsAppStopped())
        return XR_ERROR_SESSION_NOT_RUNNING;
    State& state = TheState();
    const XrResult result = state.next.waitFrame(session, info, frameState);
    // The lock is taken only after the runtime's wait, which can block for a frame; holding it
    // across the wait would stall the other hooks.
    if (XR_SUCCEEDED(result)) {
        const Lock lock(state.mutex);
        state.headset.SetTime(frameState->predictedDisplayTime);
        // The runtime's own session is shown; the application's is not while only synchronized.
        if (state.headset.IsSimulating() && !state.headset.ShouldRender())
            frameState->shouldRender = XR_FALSE;
        // Comes after the override above, so the record shows the shouldRender value that the
        // application was given.
        state.capture.OnWaitFrame(*frameState);
        state.recentring.lastPredicted = frameState->predictedDisplayTime;
    }
    return result;
}

// Refused with the same error as WaitFrame, so a stopped session looks the same from both calls.
XrResult XRAPI_CALL BeginFrame(XrSession session, const XrFrameBeginInfo* info) {
    if (IsAppStopped())
        return XR_ERROR_SESSION_NOT_RUNNING;
    return TheState().next.beginFrame(session, info);
}

XrResult XRAPI_CALL SyncActions(XrSession session, const XrActionsSyncInfo* info) {
    State& state = TheState();
    {
        const Lock lock(state.mutex);
        // Cleared at each sync, so input comes back with the first sync after focus returns.
        state.inputInactive = false;
        if (state.headset.IsSimulating()) {
            if (state.headset.IsAppStopped())
                return XR_ERROR_SESSION_NOT_RUNNING;
            if (!state.headset.IsAppFocused()) {
                // XR_SESSION_NOT_FOCUSED is a success code, so the application may go on to read
                // its actions. The runtime was not synced and still holds older values, which is
                // why GetActionState has to blank them.
                state.inputInactive = true;
                return XR_SESSION_NOT_FOCUSED;
            }
        }
    }
    return state.next.syncActions(session, info);
}

// The state type is deduced from the out pointer, so this and the three getters below share one
// rule for lost focus.
XrResult XRAPI_CALL GetActionStateBoolean(XrSession session, const XrActionStateGetInfo* info,
                                          XrActionStateBoolean* out) {
    return GetActionState(TheState().next.getActionStateBoolean, session, info, out);
}

XrResult XRAPI_CALL GetActionStateFloat(XrSession session, const XrActionStateGetInfo* info,
                                        XrActionStateFloat* out) {
    return GetActionState(TheState().next.getActionStateFloat, session, info, out);
}

XrResult XRAPI_CALL GetActionStateVector2f(XrSession session, const XrActionStateGetInfo* info,
                                           XrActionStateVector2f* out) {
    return GetActionState(TheState().next.getActionStateVector2f, session, info, out);
}

XrResult XRAPI_CALL GetActionStatePose(XrSession session, const XrActionStateGetInfo* info,
                                       XrActionStatePose* out) {
    return GetActionState(TheState().next.getActionStatePose, session, info, out);
}

}  // namespace fblayer
