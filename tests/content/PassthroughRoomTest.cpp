#include "content/PassthroughRoom.h"

#include <gtest/gtest.h>

#include "platform/math/Quat.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"

namespace roomevac {
namespace {

TEST(PassthroughRoomTest, StandsWhereTheTrackingOriginPutsTheRoom) {
    platform::Scene scene;
    // Both the shift and the turn are non-zero, so a room that ignored either one would miss the
    // expected point.
    const platform::TrackingOrigin origin{{0.4F, 0.0F, -0.2F}, 30.0F};

    const platform::Node& room = PassthroughRoom::Build(scene, origin, Materials::Create());

    // A point of the room maps to the world point that the tracking origin says.
    const platform::Vec3 roomPoint{PassthroughRoom::MIN_X, 0.0F, PassthroughRoom::MIN_Z};
    const platform::AnchorPose expected = origin.RoomToWorld({roomPoint, platform::Quat::Identity()});
    // The same corner of the room goes through the node's own transform, which must agree with the
    // origin's arithmetic.
    const platform::Vec3 placed = room.TransformPoint(roomPoint);
    EXPECT_NEAR(placed.x, expected.position.x, 1e-5F);
    EXPECT_NEAR(placed.y, expected.position.y, 1e-5F);
    EXPECT_NEAR(placed.z, expected.position.z, 1e-5F);
}

TEST(PassthroughRoomTest, RoomAndModelAreVisualOnly) {
    platform::Scene scene;
    const Materials materials = Materials::Create();
    platform::Node& room = PassthroughRoom::Build(scene, {}, materials);
    platform::Node& model = PassthroughRoom::BuildModel(scene, materials);

    ASSERT_GT(room.GetChildCount(), 10U);  // furnished, so the check below is not empty-handed
    EXPECT_TRUE(room.GetComponentsInChildren<platform::Collider>(true).empty());
    EXPECT_TRUE(model.GetComponentsInChildren<platform::Collider>(true).empty());
}

}  // namespace
}  // namespace roomevac
