#pragma once

#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/xr/XrInput.h"

namespace platform {

/// Makes the XR state visible in the scene: moves the head, controller and hand nodes to their
/// tracked world poses. It does nothing in its own frame step; the device that owns the input calls
/// RefreshFrame in its frame step and RefreshFixed in its fixed step, so that the input is refreshed
/// and the nodes follow in one place, before the device's readers use them.
class XrRig : public Component {
public:
    std::shared_ptr<XrInput> input;  ///< The XR input the nodes follow; nothing moves while unset.
    NodeHandle head;                 ///< Follows the head pose.
    NodeHandle leftController;       ///< Follows the left controller; active only while it is in use.
    NodeHandle rightController;      ///< Follows the right controller; active only while it is in use.
    NodeHandle leftHand;             ///< Follows the left wrist; active only while the hand is tracked.
    NodeHandle rightHand;            ///< Follows the right wrist; active only while the hand is tracked.

    /// Refreshes the input for this frame, then ApplyPoses.
    void RefreshFrame();
    /// Refreshes the input for this fixed step, then ApplyPoses.
    void RefreshFixed();
    /// Moves the nodes to the input's current poses and sets the controller and hand nodes' activity.
    /// A hand is tracked while it has bones or a valid pointer pose; its node follows bone 0 (the
    /// wrist), else the pointer pose. An untracked hand's node keeps its last pose.
    void ApplyPoses();
};

}  // namespace platform
