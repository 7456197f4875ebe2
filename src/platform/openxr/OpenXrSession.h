#pragma once

#include <openxr/openxr.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/anchors/TrackingOrigin.h"
#include "platform/openxr/OpenXrContext.h"

namespace platform {

/// One application's life with the system's OpenXR runtime: the instance and the headset's system, the
/// session and its lifecycle, the room's base space and the frame calls. It owns the OpenXrContext the
/// services over it share, and passes them every event it does not handle itself.
///
/// When the runtime recentres the base space (REFERENCE_SPACE_CHANGE_PENDING, the user held the
/// recentre button), the base space is made again against the move, so that world coordinates, and
/// what stands at them, stay on the same places of the room.
///
/// Lifecycle: READY begins the session, STOPPING ends it (the user took the headset off, or the runtime
/// wants it back); a later READY begins it again. EXITING, LOSS_PENDING and the loss of the instance end
/// the application, saying why (a warning when the application did not ask). Input is read only while
/// FOCUSED; frames are made from SYNCHRONIZED on.
class OpenXrSession {
public:
    /// Every extension the application uses when the runtime offers it, enabled in one list.
    static const std::vector<std::string>& OptionalExtensions();

    /// Creates the instance and finds the head-mounted system. `headless` asks for a session without
    /// frames (XR_MND_headless; refused when not offered). Throws OpenXrUnavailableError when there is
    /// no runtime or no headset, OpenXrError for any other failure.
    explicit OpenXrSession(bool headless = false);
    ~OpenXrSession();
    OpenXrSession(const OpenXrSession&) = delete;
    OpenXrSession& operator=(const OpenXrSession&) = delete;

    [[nodiscard]] OpenXrContext& GetContext() { return context; }
    [[nodiscard]] const OpenXrContext& GetContext() const { return context; }
    [[nodiscard]] bool IsHeadless() const { return headless; }
    /// "Monado 25.0.0", "Monado: Remote HMD" and the like, for messages.
    [[nodiscard]] const std::string& GetRuntimeName() const { return runtimeName; }
    [[nodiscard]] const std::string& GetSystemName() const { return systemName; }

    /// Creates the session over `graphicsBinding` (an XrGraphicsBinding* struct; nullptr when headless)
    /// and the base and view spaces. Throws OpenXrError.
    void CreateSession(const void* graphicsBinding);

    /// Takes every waiting event and follows the session's state. False once the application should end.
    bool PollEvents();
    [[nodiscard]] XrSessionState GetState() const { return state; }
    /// The session is begun: frames are made (unless headless).
    [[nodiscard]] bool IsRunning() const { return running; }
    [[nodiscard]] bool IsFocused() const { return state == XR_SESSION_STATE_FOCUSED; }
    [[nodiscard]] bool IsExitRequested() const { return exitRequested; }
    /// Asks the runtime to end the session; the application ends when it reaches EXITING.
    void RequestExit();

    /// Why the application ends, once PollEvents has said so.
    enum class Ending {
        none,          ///< Not ending.
        requested,     ///< The application asked to exit.
        runtimeExit,   ///< The runtime asked the application to exit (EXITING unasked).
        sessionLost,   ///< LOSS_PENDING: the headset or the runtime went away.
        instanceLost,  ///< The runtime itself is going away.
    };
    [[nodiscard]] Ending GetEnding() const { return ending; }
    /// The ending said for the user; empty while not ending.
    [[nodiscard]] std::string DescribeEnding() const;

    /// Waits for the runtime's next frame and sets the context's predicted display time. Not headless.
    XrFrameState WaitFrame();
    void BeginFrame();
    /// Ends the frame with `layers` in order, bottom first, and the chosen blend mode.
    void EndFrame(XrTime displayTime, const std::vector<const XrCompositionLayerBaseHeader*>& layers);
    /// The runtime's time now (headless sessions have no frame clock); 0 without
    /// XR_KHR_convert_timespec_time.
    [[nodiscard]] XrTime Now() const;
    /// Eye views at `time` in the base space; empty when they cannot be located.
    [[nodiscard]] std::vector<XrView> LocateViews(XrTime time) const;
    /// The head (the view space) at `time` in the base space; nothing when it cannot be located.
    [[nodiscard]] std::optional<XrPosef> LocateHead(XrTime time) const;
    [[nodiscard]] const std::vector<XrViewConfigurationView>& GetViewConfigurations() const { return eyes; }

    /// ALPHA_BLEND when the runtime offers it (the real room shows where nothing is drawn), else OPAQUE.
    [[nodiscard]] XrEnvironmentBlendMode GetBlendMode() const { return blendMode; }
    /// The base space's type (stage, local floor or local).
    [[nodiscard]] XrReferenceSpaceType GetBaseSpaceType() const { return baseSpaceType; }
    /// Where the base space lies in the stage: the stage is the room's own frame, which stays put from
    /// one start to the next. Zero when the base space is the stage or there is no stage.
    [[nodiscard]] TrackingOrigin GetTrackingOrigin() const;

private:
    OpenXrContext context;
    bool headless;
    std::string runtimeName;
    std::string systemName;
    XrSessionState state = XR_SESSION_STATE_UNKNOWN;
    bool running = false;
    bool exitRequested = false;
    bool ended = false;
    Ending ending = Ending::none;
    XrSpace stageSpace = XR_NULL_HANDLE;
    XrSpace viewSpace = XR_NULL_HANDLE;
    /// The base space's pose in its runtime space: moved against each recentring.
    XrPosef baseOffset{{0.0F, 0.0F, 0.0F, 1.0F}, {0.0F, 0.0F, 0.0F}};
    /// A recentring of the base space's runtime space announced for a later time.
    std::optional<XrEventDataReferenceSpaceChangePending> recentring;
    XrReferenceSpaceType baseSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
    XrEnvironmentBlendMode blendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    std::vector<XrViewConfigurationView> eyes;

    void CreateInstance();
    void FindSystem();
    void ChooseBlendMode();
    void CreateSpaces();
    void OnStateChanged(XrSessionState newState);
    void OnSpaceChangePending(const XrEventDataReferenceSpaceChangePending& change);
    /// Remakes the base space against a recentring that has taken effect by `time`.
    void FollowRecentring(XrTime time);
    void End(Ending why);
};

}  // namespace platform
