#pragma once

#include <array>

#include "platform/webxr/WebXrFrame.h"
#include "platform/xr/XrInput.h"

namespace platform {

/// XR input from a WebXR session: controllers through the xr-standard gamepad mapping (trigger, squeeze,
/// thumbstick and its click, A/X, B/Y), hands through their joints, the head from the viewer pose.
/// The page writes each XR frame into `GetFrame()`; RefreshFrame() takes it as this frame's state.
class WebXrXrInput final : public XrInput {
public:
    /// Thumb and index fingertips closer than this pinch, metres.
    static constexpr float PINCH_DISTANCE = 0.02F;
    /// A button reads held from this value on.
    static constexpr float PRESSED = 0.5F;

    /// The block the page writes the current XR frame into.
    [[nodiscard]] WebXrFrame& GetFrame() { return written; }

    void RefreshFrame() override;
    void RefreshFixed() override {}

    [[nodiscard]] bool IsButtonHeld(XrButton button) const override;
    [[nodiscard]] float GetTrigger(XrSide side) const override;
    [[nodiscard]] float GetGrip(XrSide side) const override;
    [[nodiscard]] Vec2 GetThumbstick(XrSide side) const override;

    [[nodiscard]] Pose GetHeadPose() const override { return head; }
    [[nodiscard]] Pose GetControllerPose(XrSide side) const override { return aims[SideIndex(side)]; }
    [[nodiscard]] bool IsControllerInUse(XrSide side) const override;

    [[nodiscard]] std::optional<Pose> GetHandPointerPose(XrSide side) const override;
    [[nodiscard]] bool IsHandPinching(XrSide side) const override;
    [[nodiscard]] std::vector<Pose> GetHandBones(XrSide side) const override;

    /// WebXR reports no play-area outline for local-floor sessions.
    [[nodiscard]] std::vector<Vec3> GetPlayAreaOutline() const override { return {}; }

private:
    WebXrFrame written;  // what the page wrote last
    WebXrFrame state;    // this frame's
    Pose head{{0.0F, 1.6F, 0.0F}, Quat::Identity()};
    std::array<Pose, 2> aims{};  // last known, also while a controller is away

    [[nodiscard]] static std::size_t SideIndex(XrSide side) { return side == XrSide::right ? 1 : 0; }
};

/// The hand's bones in XrHandBone order from WebXR's joints (world poses).
[[nodiscard]] std::vector<Pose> HandBonesFromWebXrJoints(const WebXrHandData& hand);

}  // namespace platform
