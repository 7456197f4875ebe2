#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

/// Position and rotation of a spatial anchor in one frame of reference (world or room).
struct AnchorPose {
    Vec3 position;  ///< Metres.
    Quat rotation;

    bool operator==(const AnchorPose&) const = default;
};

}  // namespace platform
