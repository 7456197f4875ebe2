#include "platform/openxr/OpenXrPose.h"

#include <cmath>

#include <gtest/gtest.h>

namespace platform {
namespace {

/// A right-handed yaw about OpenXR's +y and a position.
struct Yaw {
    float degrees;
    XrVector3f position;

    [[nodiscard]] XrPosef ToPose() const {
        const float half = degrees * 3.14159265F / 360.0F;
        return {{0.0F, std::sin(half), 0.0F, std::cos(half)}, position};
    }
    /// `point` given in this pose's axes, worked out by hand.
    [[nodiscard]] XrVector3f Apply(const XrVector3f& point) const {
        const float a = degrees * 3.14159265F / 180.0F;
        return {std::cos(a) * point.x + std::sin(a) * point.z + position.x, point.y + position.y,
                -std::sin(a) * point.x + std::cos(a) * point.z + position.z};
    }
    /// A point of the outer space in this pose's axes, by hand.
    [[nodiscard]] XrVector3f Undo(const XrVector3f& point) const {
        const XrVector3f p{point.x - position.x, point.y - position.y, point.z - position.z};
        const float a = -degrees * 3.14159265F / 180.0F;
        return {std::cos(a) * p.x + std::sin(a) * p.z, p.y, -std::sin(a) * p.x + std::cos(a) * p.z};
    }
};

struct RecentringCase {
    const char* name;
    Yaw offset;     ///< Where the application's base space was made in the runtime's space.
    Yaw newOrigin;  ///< The runtime space's new origin, in its previous one.
};

TEST(OpenXrPoseTest, ARecentredBaseSpaceKeepsEveryPlaceOfTheRoomAtItsCoordinates) {
    const RecentringCase cases[] = {
        // The user stepped aside and recentred: the origin moved, not turned.
        {"moved", {0.0F, {0, 0, 0}}, {0.0F, {0.8F, 0.0F, -1.2F}}},
        // Turned a quarter to the left where the user stands.
        {"turned", {0.0F, {0, 0, 0}}, {90.0F, {0.3F, 0.0F, 0.4F}}},
        // A second recentring on top of a first one.
        {"again", {-30.0F, {1.0F, 0.0F, 2.0F}}, {45.0F, {-0.5F, 0.0F, 0.7F}}},
    };
    const XrVector3f roomPlaces[] = {{0.0F, 0.0F, 0.0F}, {2.0F, 1.0F, -3.0F}, {-1.5F, 0.2F, 0.5F}};
    for (const RecentringCase& c : cases) {
        const XrPosef recentred = RecentredOffset(c.offset.ToPose(), c.newOrigin.ToPose());
        for (const XrVector3f& place : roomPlaces) {
            // The same place of the room, in the runtime's space after its move.
            const XrVector3f expected = c.newOrigin.Undo(c.offset.Apply(place));
            const XrVector3f seen = Compose(recentred, XrPosef{{0.0F, 0.0F, 0.0F, 1.0F}, place}).position;
            EXPECT_NEAR(seen.x, expected.x, 1e-4F) << c.name;
            EXPECT_NEAR(seen.y, expected.y, 1e-4F) << c.name;
            EXPECT_NEAR(seen.z, expected.z, 1e-4F) << c.name;
        }
    }
}

}  // namespace
}  // namespace platform
