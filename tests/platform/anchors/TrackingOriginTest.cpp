/*
 * Checks that a tracking origin maps a pose from the world into the room and back again. The table
 * covers no offset, a shift, a turn and both together, and each row looks at the position and at
 * the forward direction.
 */
#include "platform/anchors/TrackingOrigin.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, const char* label) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5F) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-5F) << label;
    EXPECT_NEAR(actual.z, expected.z, 1e-5F) << label;
}

TEST(TrackingOrigin, MapsWorldPosesIntoTheRoomAndBack) {
    const struct {
        const char* label;
        TrackingOrigin origin;
        Vec3 world;
        Vec3 room;
        Vec3 roomForward;  ///< Where the world's +z points in the room.
    } cases[] = {
        {"identity", {{0, 0, 0}, 0}, {1, 2, 3}, {1, 2, 3}, {0, 0, 1}},
        {"shifted only", {{0.4F, 0, -0.2F}, 0}, {1, 1, 1}, {1.4F, 1, 0.8F}, {0, 0, 1}},
        // A quarter turn takes world +z to room +x and world +x to room -z.
        {"quarter turn and shift", {{1, 0, 2}, 90}, {0, 0.5F, 2}, {3, 0.5F, 2}, {1, 0, 0}},
        {"half turn", {{0, 0, 0}, 180}, {1, 0, 2}, {-1, 0, -2}, {0, 0, -1}},
    };
    for (const auto& each : cases) {
        // The turn comes before the shift. In the quarter turn row, world (0, 0.5, 2) turns to (2,
        // 0.5, 0), and adding the origin (1, 0, 2) gives (3, 0.5, 2).
        const AnchorPose room = each.origin.WorldToRoom({each.world, Quat::Identity()});
        ExpectNear(room.position, each.room, each.label);
        ExpectNear(room.rotation * Vec3::Forward(), each.roomForward, each.label);

        // The way back starts from the computed room pose, so both steps together must give the
        // world pose again, forward direction included.
        const AnchorPose world = each.origin.RoomToWorld(room);
        ExpectNear(world.position, each.world, each.label);
        ExpectNear(world.rotation * Vec3::Forward(), Vec3::Forward(), each.label);
    }
}

}  // namespace
}  // namespace platform
