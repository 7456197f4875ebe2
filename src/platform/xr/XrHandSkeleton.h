#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/xr/Pose.h"
#include "platform/xr/XrHandBone.h"
#include "platform/xr/XrInput.h"

namespace platform {

/// The skeleton of one tracked hand as the XR input reports it in this frame.
class XrHandSkeleton : public Component {
public:
    std::shared_ptr<XrInput> input;  ///< Source of the bones; an unset input reports no bones.
    XrSide side = XrSide::left;      ///< Which hand.

    /// Bone world poses in XrHandBone order (index 8 the index finger's last joint, 20 its tip);
    /// empty while the hand is not tracked.
    [[nodiscard]] std::vector<Pose> GetBones() const;
    /// One bone's world pose; empty when the skeleton does not have it.
    [[nodiscard]] std::optional<Pose> GetBone(XrHandBone bone) const;
};

}  // namespace platform
