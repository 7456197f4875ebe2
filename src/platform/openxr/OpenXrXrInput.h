#pragma once

#include <openxr/openxr.h>

#include <array>
#include <optional>
#include <vector>

#include "platform/xr/XrInput.h"

namespace platform {

class OpenXrSession;

/// XR input from the OpenXR runtime: one action set with bindings for the Touch controller and the
/// simple controller, the head from the view space, hand joints through XR_EXT_hand_tracking where
/// offered, the hand's pointer as the runtime aims it (XR_FB_hand_tracking_aim, else
/// XR_EXT_hand_interaction's aim pose, else from the index knuckle along the palm), all located at the
/// frame's predicted display time in the session's base space (the scene's world). Controller poses are the
/// aim poses (their forward is the pointing ray); grip poses are kept beside them. Nothing is read while the
/// session is not focused: the controllers are then not in use.
class OpenXrXrInput final : public XrInput {
public:
    /// Creates and attaches the actions to the session, which must outlive the input. Throws OpenXrError.
    explicit OpenXrXrInput(OpenXrSession& session);
    ~OpenXrXrInput() override;

    /// Syncs the actions and locates everything at the context's predicted display time.
    void RefreshFrame() override;
    /// Keeps the frame's state: actions are synced once per frame.
    void RefreshFixed() override {}

    [[nodiscard]] bool IsButtonHeld(XrButton button) const override;
    [[nodiscard]] float GetTrigger(XrSide side) const override { return state.triggers[SideIndex(side)]; }
    [[nodiscard]] float GetGrip(XrSide side) const override { return state.grips[SideIndex(side)]; }
    [[nodiscard]] Vec2 GetThumbstick(XrSide side) const override { return state.sticks[SideIndex(side)]; }
    [[nodiscard]] Pose GetHeadPose() const override { return state.head; }
    [[nodiscard]] Pose GetControllerPose(XrSide side) const override { return state.aims[SideIndex(side)]; }
    [[nodiscard]] bool IsControllerInUse(XrSide side) const override { return state.inUse[SideIndex(side)]; }
    [[nodiscard]] std::optional<Pose> GetHandPointerPose(XrSide side) const override {
        return state.handPointers[SideIndex(side)];
    }
    [[nodiscard]] bool IsHandPinching(XrSide side) const override { return state.pinching[SideIndex(side)]; }
    [[nodiscard]] std::vector<Pose> GetHandBones(XrSide side) const override {
        return state.handBones[SideIndex(side)];
    }
    [[nodiscard]] std::vector<Vec3> GetPlayAreaOutline() const override { return state.playArea; }

    /// The grip pose (where the hand holds the controller), last known.
    [[nodiscard]] Pose GetGripPose(XrSide side) const { return state.gripPoses[SideIndex(side)]; }
    /// Whether hands are tracked through XR_EXT_hand_tracking on this system.
    [[nodiscard]] bool HasHandTracking() const { return handTrackers[0] != XR_NULL_HANDLE; }

    /// Thumb and index fingertips closer than this pinch, metres.
    static constexpr float PINCH_DISTANCE = 0.02F;

private:
    struct State {
        std::array<bool, 2> primary{};
        std::array<bool, 2> secondary{};
        std::array<bool, 2> menu{};
        std::array<bool, 2> stickClicks{};
        std::array<float, 2> triggers{};
        std::array<float, 2> grips{};
        std::array<Vec2, 2> sticks{};
        Pose head{{0.0F, 1.6F, 0.0F}, {}};
        std::array<Pose, 2> aims;
        std::array<Pose, 2> gripPoses;
        std::array<bool, 2> inUse{};
        std::array<std::optional<Pose>, 2> handPointers;
        std::array<bool, 2> pinching{};
        std::array<std::vector<Pose>, 2> handBones;
        std::vector<Vec3> playArea;
    };

    OpenXrSession& session;
    XrActionSet actionSet = XR_NULL_HANDLE;
    std::array<XrPath, 2> hands{};
    XrAction aimAction = XR_NULL_HANDLE;
    XrAction gripPoseAction = XR_NULL_HANDLE;
    XrAction triggerAction = XR_NULL_HANDLE;
    XrAction squeezeAction = XR_NULL_HANDLE;
    XrAction stickAction = XR_NULL_HANDLE;
    XrAction stickClickAction = XR_NULL_HANDLE;
    XrAction primaryAction = XR_NULL_HANDLE;
    XrAction secondaryAction = XR_NULL_HANDLE;
    XrAction menuAction = XR_NULL_HANDLE;
    XrAction handAimAction = XR_NULL_HANDLE;  // XR_EXT_hand_interaction's aim pose
    std::array<XrSpace, 2> handAimSpaces{};
    std::array<XrSpace, 2> aimSpaces{};
    std::array<XrSpace, 2> gripSpaces{};
    XrSpace viewSpace = XR_NULL_HANDLE;
    std::array<XrHandTrackerEXT, 2> handTrackers{};
    PFN_xrLocateHandJointsEXT locateHandJoints = nullptr;
    PFN_xrDestroyHandTrackerEXT destroyHandTracker = nullptr;
    State state;

    void CreateActions();
    void SuggestBindings();
    void CreateSpaces();
    void CreateHandTrackers();
    void ReadActions();
    void LocateHead(XrTime time);
    void LocateControllers(XrTime time);
    void LocateHands(XrTime time);
    /// The hand's pointer as the runtime's hand interaction profile aims it; none when not bound.
    [[nodiscard]] std::optional<Pose> LocateHandAim(std::size_t side, XrTime time) const;
    void ReadPlayArea();
    [[nodiscard]] bool ReadBool(XrAction action, std::size_t side) const;
    [[nodiscard]] float ReadFloat(XrAction action, std::size_t side) const;
};

}  // namespace platform
