#pragma once

#include <optional>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/xr/Pose.h"
#include "platform/xr/XrButton.h"
#include "platform/xr/XrSide.h"

namespace platform {

/// XR input: controllers, head, tracked hands and the play area. Queries report the state taken by
/// the last refresh, so every reader sees the same state within a frame. Poses are world poses.
/// Queries never throw.
class XrInput {
public:
    XrInput() = default;
    virtual ~XrInput() = default;
    XrInput(const XrInput&) = delete;
    XrInput& operator=(const XrInput&) = delete;

    /// Takes the device state for this frame; the device calls it once per frame.
    virtual void RefreshFrame() = 0;
    /// Takes the device state for this fixed step; the device calls it once per fixed step.
    virtual void RefreshFixed() = 0;

    /// Held in this frame (not a press or release edge); false while the button's controller is not in use.
    [[nodiscard]] virtual bool IsButtonHeld(XrButton button) const = 0;
    /// Index trigger, 0..1.
    [[nodiscard]] virtual float GetTrigger(XrSide side) const = 0;
    /// Grip (hand trigger), 0..1.
    [[nodiscard]] virtual float GetGrip(XrSide side) const = 0;
    /// Thumbstick, each axis -1..1, x to the right; zero while the controller is not in use.
    [[nodiscard]] virtual Vec2 GetThumbstick(XrSide side) const = 0;

    [[nodiscard]] virtual Pose GetHeadPose() const = 0;
    /// The last known pose, also while the controller is not in use.
    [[nodiscard]] virtual Pose GetControllerPose(XrSide side) const = 0;
    [[nodiscard]] virtual bool IsControllerInUse(XrSide side) const = 0;

    /// The hand's pointing pose (forward is the pointing direction); empty while it is not valid.
    [[nodiscard]] virtual std::optional<Pose> GetHandPointerPose(XrSide side) const = 0;
    /// The index finger pinches.
    [[nodiscard]] virtual bool IsHandPinching(XrSide side) const = 0;
    /// Bone world poses in XrHandBone order; empty while the hand is not tracked.
    [[nodiscard]] virtual std::vector<Pose> GetHandBones(XrSide side) const = 0;

    /// Outline of the play area on its floor, world positions; empty when the device reports none.
    [[nodiscard]] virtual std::vector<Vec3> GetPlayAreaOutline() const = 0;
};

}  // namespace platform
