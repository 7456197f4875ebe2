/*
 * Connects the application to an OpenXR runtime, drives the session from the runtime's events and
 * keeps world coordinates in place when the runtime moves its origin. The constructor makes the
 * instance and finds the headset; CreateSession must follow before any call that uses the session
 * or its spaces. After that PollEvents runs in a loop, with WaitFrame, BeginFrame and EndFrame in
 * that order for each frame while the session is running. The base space and the predicted display
 * time sit in the shared context, where a recentring and WaitFrame replace them. Setup and frame
 * calls throw when they fail, whereas locating the head or the eyes gives an empty result.
 */
#include "platform/openxr/OpenXrSession.h"

#include <time.h>  // NOLINT: timespec for XR_KHR_convert_timespec_time

#include <algorithm>
#include <cmath>
#include <cstring>

#define XR_USE_TIMESPEC
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

#include "platform/openxr/OpenXrError.h"
#include "platform/openxr/OpenXrPose.h"
#include "platform/scene/Log.h"

namespace platform {
namespace {

// XR_EXT_local_floor postdates the installed headers; its value is the registry's.
constexpr auto REFERENCE_SPACE_TYPE_LOCAL_FLOOR = static_cast<XrReferenceSpaceType>(1000426000);
// Used both in the list of wanted extensions and in the check in CreateSpaces, so the local floor
// space is asked for only when this same name was enabled.
constexpr const char* LOCAL_FLOOR_EXTENSION = "XR_EXT_local_floor";
// XR_EXT_hand_interaction postdates the installed headers too; it adds an interaction profile only.
constexpr const char* HAND_INTERACTION_EXTENSION = "XR_EXT_hand_interaction";
// The EGL binding's declarations need EGL's headers, which this layer does without.
constexpr const char* EGL_ENABLE_EXTENSION = "XR_MNDX_egl_enable";

// Words for the session log line; a state without a case here, such as XR_SESSION_STATE_UNKNOWN,
// reads "unknown".
const char* StateName(XrSessionState state) {
    switch (state) {
        case XR_SESSION_STATE_IDLE:
            return "idle";
        case XR_SESSION_STATE_READY:
            return "ready";
        case XR_SESSION_STATE_SYNCHRONIZED:
            return "synchronized";
        case XR_SESSION_STATE_VISIBLE:
            return "visible";
        case XR_SESSION_STATE_FOCUSED:
            return "focused";
        case XR_SESSION_STATE_STOPPING:
            return "stopping";
        case XR_SESSION_STATE_LOSS_PENDING:
            return "loss pending";
        case XR_SESSION_STATE_EXITING:
            return "exiting";
        default:
            return "unknown";
    }
}

// Asks twice: the first call has no room for entries and fetches only their count, the second
// fills that many. A failure of the first is taken as having no runtime and becomes
// OpenXrUnavailableError; a failure of the second is thrown as OpenXrError.
std::vector<std::string> OfferedExtensions() {
    std::uint32_t count = 0;
    const XrResult first = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
    if (XR_FAILED(first)) {
        throw OpenXrUnavailableError(
            OpenXrUnavailableError::Reason::noRuntime,
            "no OpenXR runtime is installed or active (" + ResultName(first) +
                "); install one (Monado, WiVRn, SteamVR) or point XR_RUNTIME_JSON at "
                "its manifest");
    }
    // Every entry needs its type set before the call, because the runtime reads it to know which
    // structure it is filling.
    std::vector<XrExtensionProperties> properties(count, {XR_TYPE_EXTENSION_PROPERTIES, nullptr, {}, 0});
    CHECK_XR(xrEnumerateInstanceExtensionProperties(nullptr, count, &count, properties.data()));
    std::vector<std::string> names;
    names.reserve(properties.size());
    for (const XrExtensionProperties& p : properties) {
        names.emplace_back(p.extensionName);
    }
    return names;
}

}  // namespace

// CreateInstance enables whatever the runtime offers of this list, so code that depends on an
// entry has to ask the context's HasExtension first. The list is built on the first call and lives
// until the program ends, which keeps the returned reference valid.
const std::vector<std::string>& OpenXrSession::OptionalExtensions() {
    static const std::vector<std::string> EXTENSIONS = {
        XR_EXT_HAND_TRACKING_EXTENSION_NAME,
        XR_FB_HAND_TRACKING_AIM_EXTENSION_NAME,
        HAND_INTERACTION_EXTENSION,
        LOCAL_FLOOR_EXTENSION,
        EGL_ENABLE_EXTENSION,
        XR_KHR_OPENGL_ENABLE_EXTENSION_NAME,
        XR_MND_HEADLESS_EXTENSION_NAME,
        XR_KHR_CONVERT_TIMESPEC_TIME_EXTENSION_NAME,
        XR_KHR_COMPOSITION_LAYER_DEPTH_EXTENSION_NAME,
        "XR_FB_passthrough",
        "XR_FB_spatial_entity",
        "XR_FB_spatial_entity_storage",
        "XR_FB_spatial_entity_query",
        "XR_FB_scene",
        "XR_FB_spatial_entity_container",
    };
    return EXTENSIONS;
}

OpenXrSession::OpenXrSession(bool headlessSession) : headless(headlessSession) {
    CreateInstance();
    try {
        FindSystem();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the instance has
        // to be released here. CreateInstance stays outside the try because there is no instance
        // to destroy when xrCreateInstance fails.
        xrDestroyInstance(context.instance);
        throw;
    }
}

// The session goes before the instance it belongs to. Its handle is still null when CreateSession
// was never called or xrCreateSession failed.
OpenXrSession::~OpenXrSession() {
    if (context.session != XR_NULL_HANDLE) {
        xrDestroySession(context.session);  // also while running; destroys its spaces too
    }
    if (context.instance != XR_NULL_HANDLE) {
        xrDestroyInstance(context.instance);
    }
}

void OpenXrSession::CreateInstance() {
    const std::vector<std::string> offered = OfferedExtensions();
    for (const std::string& wanted : OptionalExtensions()) {
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) {
            context.enabledExtensions.push_back(wanted);
        }
    }
    // Checked before xrCreateInstance, so refusing here leaves no instance behind.
    if (headless && !context.HasExtension(XR_MND_HEADLESS_EXTENSION_NAME)) {
        throw OpenXrError("the OpenXR runtime offers no headless sessions (XR_MND_headless)",
                          XR_ERROR_EXTENSION_NOT_PRESENT);
    }
    // These pointers lead into the strings of context.enabledExtensions, so that list must not
    // change until xrCreateInstance has returned.
    std::vector<const char*> names;
    for (const std::string& name : context.enabledExtensions) {
        names.push_back(name.c_str());
    }
    XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
    // The structure starts zeroed and the copy stops one short of the array's size, so the name
    // ends in a zero even if it were too long.
    std::strncpy(info.applicationInfo.applicationName, "RoomEvac", XR_MAX_APPLICATION_NAME_SIZE - 1);
    info.applicationInfo.applicationVersion = 1;
    std::strncpy(info.applicationInfo.engineName, "RoomEvac", XR_MAX_ENGINE_NAME_SIZE - 1);
    // With 1.0.0 as the requested API version, later additions such as the local floor space have
    // to come through enabled extensions.
    info.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
    info.enabledExtensionCount = static_cast<std::uint32_t>(names.size());
    info.enabledExtensionNames = names.data();
    try {
        CHECK_XR(xrCreateInstance(&info, &context.instance));
    } catch (const OpenXrError& failed) {
        const XrResult result = failed.GetResult();
        // These two results mean that the runtime itself did not start, which callers can tell
        // apart from a fault; any other failure goes on unchanged as OpenXrError.
        if (result == XR_ERROR_RUNTIME_UNAVAILABLE || result == XR_ERROR_RUNTIME_FAILURE) {
            throw OpenXrUnavailableError(
                OpenXrUnavailableError::Reason::noRuntime,
                "the OpenXR runtime could not be started (" + ResultName(result) + ")");
        }
        throw;
    }
    XrInstanceProperties properties{XR_TYPE_INSTANCE_PROPERTIES};
    // The name only serves messages, so a failure here is tolerated and leaves it empty.
    if (XR_SUCCEEDED(xrGetInstanceProperties(context.instance, &properties))) {
        runtimeName = std::string(properties.runtimeName) + " " +
                      std::to_string(XR_VERSION_MAJOR(properties.runtimeVersion)) + "." +
                      std::to_string(XR_VERSION_MINOR(properties.runtimeVersion)) + "." +
                      std::to_string(XR_VERSION_PATCH(properties.runtimeVersion));
    }
}

// Runs after CreateInstance, as it needs the instance and puts runtimeName in its message.
void OpenXrSession::FindSystem() {
    XrSystemGetInfo info{XR_TYPE_SYSTEM_GET_INFO};
    info.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    try {
        CHECK_XR(xrGetSystem(context.instance, &info, &context.systemId));
    } catch (const OpenXrError& failed) {
        const XrResult result = failed.GetResult();
        // Unavailable means that the runtime knows headsets but has none ready now, unsupported
        // that it does not handle them at all; both are reported as having no headset.
        if (result == XR_ERROR_FORM_FACTOR_UNAVAILABLE || result == XR_ERROR_FORM_FACTOR_UNSUPPORTED) {
            throw OpenXrUnavailableError(OpenXrUnavailableError::Reason::noHeadset,
                                         "the OpenXR runtime " + runtimeName +
                                             " has no headset now: connect and switch on the headset (" +
                                             ResultName(result) + ")");
        }
        throw;
    }
    XrSystemProperties properties{XR_TYPE_SYSTEM_PROPERTIES};
    if (XR_SUCCEEDED(xrGetSystemProperties(context.instance, context.systemId, &properties))) {
        systemName = properties.systemName;
    }
    // A headless session draws nothing, so its eye list stays empty and its blend mode stays at
    // the OPAQUE default.
    if (!headless) {
        std::uint32_t count = 0;
        CHECK_XR(xrEnumerateViewConfigurationViews(context.instance, context.systemId,
                                                   XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &count,
                                                   nullptr));
        eyes.assign(count, {XR_TYPE_VIEW_CONFIGURATION_VIEW});
        CHECK_XR(xrEnumerateViewConfigurationViews(context.instance, context.systemId,
                                                   XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, count, &count,
                                                   eyes.data()));
        ChooseBlendMode();
    }
}

// Prefers ALPHA_BLEND, then OPAQUE, then the runtime's first mode, because xrEndFrame refuses a
// mode that is not offered. For example, OPAQUE and ALPHA_BLEND give ALPHA_BLEND, while ADDITIVE
// alone gives ADDITIVE. An empty list leaves OPAQUE.
void OpenXrSession::ChooseBlendMode() {
    std::uint32_t count = 0;
    CHECK_XR(xrEnumerateEnvironmentBlendModes(context.instance, context.systemId,
                                              XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &count, nullptr));
    std::vector<XrEnvironmentBlendMode> modes(count);
    CHECK_XR(xrEnumerateEnvironmentBlendModes(context.instance, context.systemId,
                                              XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, count, &count,
                                              modes.data()));
    const bool alpha =
        std::find(modes.begin(), modes.end(), XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND) != modes.end();
    blendMode = alpha ? XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND : XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    if (!alpha && !modes.empty() &&
        std::find(modes.begin(), modes.end(), XR_ENVIRONMENT_BLEND_MODE_OPAQUE) == modes.end()) {
        blendMode = modes.front();
    }
}

void OpenXrSession::CreateSession(const void* graphicsBinding) {
    if (context.HasExtension(XR_KHR_OPENGL_ENABLE_EXTENSION_NAME) && graphicsBinding != nullptr) {
        // The runtime refuses a GL session until the application has asked for its requirements.
        PFN_xrGetOpenGLGraphicsRequirementsKHR getOpenGLGraphicsRequirementsKHR = nullptr;
        // The function belongs to an extension, so it has to be looked up through the instance,
        // and the lookup succeeds only if the extension was enabled; hence the HasExtension test
        // above.
        CHECK_XR(
            xrGetInstanceProcAddr(context.instance, "xrGetOpenGLGraphicsRequirementsKHR",
                                  reinterpret_cast<PFN_xrVoidFunction*>(&getOpenGLGraphicsRequirementsKHR)));
        XrGraphicsRequirementsOpenGLKHR needed{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
        CHECK_XR(getOpenGLGraphicsRequirementsKHR(context.instance, context.systemId, &needed));
    }
    XrSessionCreateInfo info{XR_TYPE_SESSION_CREATE_INFO};
    info.next = graphicsBinding;
    info.systemId = context.systemId;
    // The handle goes straight into the context, so if CreateSpaces then throws, the destructor
    // still destroys the session.
    CHECK_XR(xrCreateSession(context.instance, &info, &context.session));
    CreateSpaces();
}

// Sets the base space and baseSpaceType together: OnSpaceChangePending compares events with the
// type and FollowRecentring remakes the space from it, so the two must agree. The view and local
// spaces are made without asking has, since OpenXR requires every runtime to support them.
void OpenXrSession::CreateSpaces() {
    std::uint32_t count = 0;
    CHECK_XR(xrEnumerateReferenceSpaces(context.session, 0, &count, nullptr));
    std::vector<XrReferenceSpaceType> offered(count);
    CHECK_XR(xrEnumerateReferenceSpaces(context.session, count, &count, offered.data()));
    const auto has = [&offered](XrReferenceSpaceType type) {
        return std::find(offered.begin(), offered.end(), type) != offered.end();
    };
    const auto create = [this](XrReferenceSpaceType type) {
        XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
        info.referenceSpaceType = type;
        // A zeroed quaternion is no valid rotation; w = 1 makes it the identity. This is the same
        // pose baseOffset starts with, and the first recentring is worked out from it.
        info.poseInReferenceSpace.orientation.w = 1.0F;
        XrSpace space = XR_NULL_HANDLE;
        CHECK_XR(xrCreateReferenceSpace(context.session, &info, &space));
        return space;
    };
    viewSpace = create(XR_REFERENCE_SPACE_TYPE_VIEW);
    if (has(XR_REFERENCE_SPACE_TYPE_STAGE)) {
        // Both members hold one handle here, not two spaces, so they have to be replaced together
        // when the space is remade.
        stageSpace = create(XR_REFERENCE_SPACE_TYPE_STAGE);
        context.baseSpace = stageSpace;
        baseSpaceType = XR_REFERENCE_SPACE_TYPE_STAGE;
    } else if (context.HasExtension(LOCAL_FLOOR_EXTENSION) && has(REFERENCE_SPACE_TYPE_LOCAL_FLOOR)) {
        context.baseSpace = create(REFERENCE_SPACE_TYPE_LOCAL_FLOOR);
        baseSpaceType = REFERENCE_SPACE_TYPE_LOCAL_FLOOR;
    } else {
        context.baseSpace = create(XR_REFERENCE_SPACE_TYPE_LOCAL);
        baseSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
        Log::Warning("OpenXR: no stage and no local floor space; the floor is taken 1.6 m below the start");
    }
}

TrackingOrigin OpenXrSession::GetTrackingOrigin() const {
    if (stageSpace == XR_NULL_HANDLE || stageSpace == context.baseSpace) {
        return {};
    }
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
    if (XR_FAILED(xrLocateSpace(context.baseSpace, stageSpace, Now(), &location)) ||
        (location.locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT) == 0) {
        return {};
    }
    const Pose base = FromXr(location.pose);
    // The heading about the up axis in degrees, with any tilt dropped: a forward of (0, 0, 1)
    // gives 0 and (1, 0, 0) gives 90.
    const Vec3 forward = base.Forward();
    return {base.position, std::atan2(forward.x, forward.z) * 180.0F / 3.14159265F};
}

bool OpenXrSession::PollEvents() {
    XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
    // An empty queue returns XR_EVENT_UNAVAILABLE, which also counts as a success code, so the
    // test must be for XR_SUCCESS itself or the loop would not end.
    while (xrPollEvent(context.instance, &event) == XR_SUCCESS) {
        switch (event.type) {
            case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED:
                OnStateChanged(reinterpret_cast<const XrEventDataSessionStateChanged&>(event).state);
                break;
            case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
                End(Ending::instanceLost);
                break;
            case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING:
                OnSpaceChangePending(reinterpret_cast<const XrEventDataReferenceSpaceChangePending&>(event));
                break;
            default:
                context.DispatchEvent(event);
                break;
        }
        // The runtime has overwritten the type with that of the event delivered; xrPollEvent needs
        // it set back before the next call.
        event = {XR_TYPE_EVENT_DATA_BUFFER};
    }
    FollowRecentring(context.predictedDisplayTime);
    return !ended;
}

// Changes to other reference spaces are dropped, as world coordinates depend on the base space
// alone: with a stage as base, a move of the local space has no effect here.
void OpenXrSession::OnSpaceChangePending(const XrEventDataReferenceSpaceChangePending& change) {
    if (change.session != context.session || change.referenceSpaceType != baseSpaceType) {
        return;
    }
    if (change.poseValid == XR_FALSE) {
        // The runtime lost track of where the new origin lies: nothing keeps the room in place.
        Log::Warning(
            "OpenXR: the room's space was reset without a known move; the content may stand elsewhere");
        return;
    }
    // Kept because the change may lie in the future; the call below handles one that is already
    // due, and WaitFrame tries again with each new display time.
    recentring = change;
    FollowRecentring(context.predictedDisplayTime);
}

// Until changeTime the runtime still locates against the old origin, so remaking the space sooner
// would shift the content for the frames in between. With a changeTime of 500, a frame at 480
// leaves the change waiting and one at 510 applies it. A time of 0 means that no frame has been
// timed yet, and the change is applied at once.
void OpenXrSession::FollowRecentring(XrTime time) {
    if (!recentring.has_value() || (recentring->changeTime > time && time != 0)) {
        return;
    }
    // Moves the offset opposite to the origin. If the origin goes 1 m along +x without turning, an
    // offset of 0 becomes -1, the old spot as seen from the new origin; a second such move gives
    // -2, so offsets add up over recentrings.
    const XrPosef offset = RecentredOffset(baseOffset, recentring->poseInPreviousSpace);
    // Cleared before the attempt, so a failure is logged once and not repeated on every frame; the
    // old space and offset then stay in use.
    recentring.reset();
    XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    info.referenceSpaceType = baseSpaceType;
    info.poseInReferenceSpace = offset;
    XrSpace remade = XR_NULL_HANDLE;
    if (XR_FAILED(xrCreateReferenceSpace(context.session, &info, &remade))) {
        Log::Error(
            "OpenXR: the room's space was recentred and cannot be followed; the content moves with it");
        return;
    }
    const XrSpace previous = context.baseSpace;
    context.baseSpace = remade;
    baseOffset = offset;
    if (stageSpace == previous) {
        stageSpace = remade;
    }
    // Destroyed only after the context holds the new handle. Any copy of the old one is invalid
    // from here on, so users of the base space must read it from the context again after
    // PollEvents or WaitFrame.
    xrDestroySpace(previous);
    Log::Info("OpenXR: the room's space was recentred; world coordinates follow the room");
}

// OpenXR allows xrBeginSession only in READY and xrEndSession only in STOPPING, so both are called
// from here. The running flag changes only after the call succeeded; a failure throws out of
// PollEvents.
void OpenXrSession::OnStateChanged(XrSessionState newState) {
    state = newState;
    Log::Info(std::string("OpenXR session ") + StateName(newState));
    switch (newState) {
        case XR_SESSION_STATE_READY: {
            XrSessionBeginInfo info{XR_TYPE_SESSION_BEGIN_INFO};
            info.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
            CHECK_XR(xrBeginSession(context.session, &info));
            running = true;
            break;
        }
        case XR_SESSION_STATE_STOPPING:
            // The headset is off or the runtime wants it: stop making frames until the next READY.
            CHECK_XR(xrEndSession(context.session));
            running = false;
            break;
        case XR_SESSION_STATE_LOSS_PENDING:
            End(Ending::sessionLost);
            break;
        case XR_SESSION_STATE_EXITING:
            // EXITING arrives both after the application's own request and when the runtime
            // decides by itself; exitRequested tells them apart.
            End(exitRequested ? Ending::requested : Ending::runtimeExit);
            break;
        default:
            break;
    }
}

// The first reason stands: once ended is set, later events cannot change the ending or log a
// second message.
void OpenXrSession::End(Ending why) {
    if (ended) {
        return;
    }
    ended = true;
    ending = why;
    // DescribeEnding reads the ending member, so it must be called after the assignment above.
    const std::string message = "OpenXR: " + DescribeEnding();
    if (why == Ending::requested) {
        Log::Info(message);
    } else {
        Log::Warning(message);  // the user did not ask for it: say so where it shows
    }
}

std::string OpenXrSession::DescribeEnding() const {
    switch (ending) {
        case Ending::none:
            return "";
        case Ending::requested:
            return "the session ended as asked";
        case Ending::runtimeExit:
            return "the runtime " + runtimeName + " ended the session; the application ends";
        case Ending::sessionLost:
            return "the runtime " + runtimeName +
                   " lost the session (the headset was disconnected or the runtime failed); the application "
                   "ends";
        case Ending::instanceLost:
            return "the runtime " + runtimeName + " is going away; the application ends";
    }
    return "";
}

void OpenXrSession::RequestExit() {
    exitRequested = true;
    // The runtime accepts an exit request only for a running session and answers with state
    // changes that lead to EXITING, so the end comes through PollEvents. Without a running session
    // no such answer would come, and the application ends directly.
    if (running) {
        xrRequestExitSession(context.session);
    } else {
        End(Ending::requested);
    }
}

XrFrameState OpenXrSession::WaitFrame() {
    XrFrameWaitInfo info{XR_TYPE_FRAME_WAIT_INFO};
    XrFrameState frame{XR_TYPE_FRAME_STATE};
    CHECK_XR(xrWaitFrame(context.session, &info, &frame));
    context.predictedDisplayTime = frame.predictedDisplayTime;
    // Done after the new display time is stored and before the caller locates anything, so the
    // poses of this frame are all taken in the same base space.
    FollowRecentring(frame.predictedDisplayTime);
    return frame;
}

void OpenXrSession::BeginFrame() {
    XrFrameBeginInfo info{XR_TYPE_FRAME_BEGIN_INFO};
    CHECK_XR(xrBeginFrame(context.session, &info));
}

// The display time should be the one WaitFrame returned for this frame. An empty list of layers is
// valid and ends the frame with nothing shown, which still has to be done for each frame begun.
void OpenXrSession::EndFrame(XrTime displayTime,
                             const std::vector<const XrCompositionLayerBaseHeader*>& layers) {
    XrFrameEndInfo info{XR_TYPE_FRAME_END_INFO};
    info.displayTime = displayTime;
    info.environmentBlendMode = blendMode;
    info.layerCount = static_cast<std::uint32_t>(layers.size());
    info.layers = layers.data();
    CHECK_XR(xrEndFrame(context.session, &info));
}

// Falls back on the last predicted display time when the clock cannot be converted; that is 0
// until the first WaitFrame.
XrTime OpenXrSession::Now() const {
    if (!context.HasExtension(XR_KHR_CONVERT_TIMESPEC_TIME_EXTENSION_NAME)) {
        return context.predictedDisplayTime;
    }
    PFN_xrConvertTimespecTimeToTimeKHR convert = nullptr;
    if (XR_FAILED(xrGetInstanceProcAddr(context.instance, "xrConvertTimespecTimeToTimeKHR",
                                        reinterpret_cast<PFN_xrVoidFunction*>(&convert)))) {
        return context.predictedDisplayTime;
    }
    timespec now{};
    // The extension defines its conversion for the monotonic clock, so a wall clock reading would
    // give a wrong time.
    clock_gettime(CLOCK_MONOTONIC, &now);
    XrTime time = 0;
    return XR_SUCCEEDED(convert(context.instance, &now, &time)) ? time : context.predictedDisplayTime;
}

std::optional<XrPosef> OpenXrSession::LocateHead(XrTime time) const {
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
    // Both bits are required: a headset that knows only its orientation sets one of them and
    // yields nothing. The tracked bits are not asked for, so a pose the runtime merely estimates
    // is accepted.
    constexpr XrSpaceLocationFlags VALID =
        XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
    if (XR_FAILED(xrLocateSpace(viewSpace, context.baseSpace, time, &location)) ||
        (location.locationFlags & VALID) != VALID) {
        return std::nullopt;
    }
    // Still in OpenXR's axes, with -z forward; FromXr turns it into a scene pose.
    return location.pose;
}

// Needs the eye list from FindSystem, whose size sets how many views are asked for. Like
// LocateHead it returns poses in OpenXR's axes, and it rejects the result unless both position and
// orientation are valid.
std::vector<XrView> OpenXrSession::LocateViews(XrTime time) const {
    XrViewLocateInfo info{XR_TYPE_VIEW_LOCATE_INFO};
    info.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    info.displayTime = time;
    info.space = context.baseSpace;
    XrViewState viewState{XR_TYPE_VIEW_STATE};
    std::vector<XrView> views(eyes.size(), {XR_TYPE_VIEW});
    std::uint32_t count = 0;
    if (XR_FAILED(xrLocateViews(context.session, &info, &viewState, static_cast<std::uint32_t>(views.size()),
                                &count, views.data())) ||
        (viewState.viewStateFlags & XR_VIEW_STATE_POSITION_VALID_BIT) == 0 ||
        (viewState.viewStateFlags & XR_VIEW_STATE_ORIENTATION_VALID_BIT) == 0) {
        return {};
    }
    views.resize(count);
    return views;
}

}  // namespace platform
