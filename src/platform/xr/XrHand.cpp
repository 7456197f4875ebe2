/*
 * Looks up one hand's pointer pose and pinch afresh on each call, caching nothing.
 */
#include "platform/xr/XrHand.h"

namespace platform {

std::optional<Pose> XrHand::GetPointerPose() const {
    return input != nullptr ? input->GetHandPointerPose(side) : std::nullopt;
}

bool XrHand::IsPinching() const {
    return input != nullptr && input->IsHandPinching(side);
}

}  // namespace platform
