#pragma once

#include "platform/anchors/AnchorPose.h"
#include "platform/math/Vec3.h"

namespace platform {

/// Where one start of the application puts its world origin in the room: a tracking system picks a
/// new origin at every start, while the room stays put. room = position + Turn(yawDegrees) * world.
struct TrackingOrigin {
    Vec3 position;            ///< The world origin in room coordinates, metres.
    float yawDegrees = 0.0F;  ///< Turn of the world axes about the vertical (+y) in the room, degrees.

    [[nodiscard]] AnchorPose WorldToRoom(const AnchorPose& world) const;
    [[nodiscard]] AnchorPose RoomToWorld(const AnchorPose& room) const;
};

}  // namespace platform
