/*
 * Converts poses between world and room coordinates; each method undoes the other.
 */
#include "platform/anchors/TrackingOrigin.h"

namespace platform {

AnchorPose TrackingOrigin::WorldToRoom(const AnchorPose& world) const {
    const Quat turn = Quat::AngleAxis(yawDegrees, Vec3::Up());
    return {position + turn * world.position, (turn * world.rotation).Normalized()};
}

AnchorPose TrackingOrigin::RoomToWorld(const AnchorPose& room) const {
    const Quat back = Quat::AngleAxis(-yawDegrees, Vec3::Up());
    // Inverse order: the offset comes off first, then the turn is undone.
    return {back * (room.position - position), (back * room.rotation).Normalized()};
}

}  // namespace platform
