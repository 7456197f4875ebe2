#pragma once

#include <memory>
#include <optional>

#include "platform/scene/Component.h"
#include "platform/xr/Pose.h"
#include "platform/xr/XrInput.h"

namespace platform {

/// One tracked hand as the XR input reports it in this frame: pointer pose and pinch.
class XrHand : public Component {
public:
    std::shared_ptr<XrInput> input;  ///< Source of the hand data; an unset input reports no hand.
    XrSide side = XrSide::left;      ///< Which hand.

    [[nodiscard]] bool IsPointerPoseValid() const { return GetPointerPose().has_value(); }
    /// World pointer pose (forward is the pointing direction); empty while not valid.
    [[nodiscard]] std::optional<Pose> GetPointerPose() const;
    /// The index finger pinches.
    [[nodiscard]] bool IsPinching() const;
};

}  // namespace platform
