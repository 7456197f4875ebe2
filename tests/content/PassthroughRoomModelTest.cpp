#include "content/PassthroughRoomModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "content/PassthroughRoom.h"
#include "platform/anchors/TrackingOrigin.h"
#include "platform/math/Quat.h"

namespace roomevac {
namespace {

using platform::RoomElement;
using platform::RoomElementLabel;
using platform::Vec3;

constexpr float FRAME = 1.0F / 72.0F;

/// The stand-in room placed by a turned and shifted tracking origin, and its model.
class PassthroughRoomModelTest : public ::testing::Test {
protected:
    platform::Scene scene;
    const platform::TrackingOrigin origin{{0.4F, 0.0F, -0.2F}, 30.0F};
    // Member order matters here: Build needs the scene and the origin, and the model needs the
    // room, so each is declared after what it is made from.
    platform::Node& room = PassthroughRoom::Build(scene, origin, Materials::Create());
    PassthroughRoomModel model{scene, room};

    [[nodiscard]] Vec3 World(const Vec3& roomPoint) const {
        return origin.RoomToWorld({roomPoint, platform::Quat::Identity()}).position;
    }

    // The pointers aim into the given vector, so it must outlive the result and stay unchanged
    // meanwhile; the elements' order is kept.
    [[nodiscard]] static std::vector<const RoomElement*> Labelled(const std::vector<RoomElement>& elements,
                                                                  RoomElementLabel label) {
        std::vector<const RoomElement*> found;
        for (const RoomElement& element : elements) {
            if (element.label == label) {
                found.push_back(&element);
            }
        }
        return found;
    }
};

TEST_F(PassthroughRoomModelTest, AnswersInALaterFrameNeverInsideTheRequest) {
    std::optional<std::vector<RoomElement>> answer;
    int answers = 0;
    ASSERT_TRUE(model.IsAvailable());
    ASSERT_TRUE(model.Request([&](std::optional<std::vector<RoomElement>> elements) {
        answer = std::move(elements);
        ++answers;
    }));
    // No tick has passed yet, so this delivery must find nothing to hand over.
    model.DeliverCompletions();
    EXPECT_EQ(answers, 0);

    scene.Tick(FRAME);
    model.DeliverCompletions();
    // A second delivery in the same frame must not call the callback again.
    model.DeliverCompletions();
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(Labelled(*answer, RoomElementLabel::wall).size(), 4U);
    EXPECT_EQ(Labelled(*answer, RoomElementLabel::doorFrame).size(), 2U);
    EXPECT_EQ(Labelled(*answer, RoomElementLabel::windowFrame).size(), 1U);
    EXPECT_EQ(Labelled(*answer, RoomElementLabel::table).size(), 1U);
    EXPECT_EQ(Labelled(*answer, RoomElementLabel::couch).size(), 1U);
    EXPECT_EQ(Labelled(*answer, RoomElementLabel::storage).size(), 1U);
    EXPECT_EQ(Labelled(*answer, RoomElementLabel::other).size(), 4U);  // the chairs
}

TEST_F(PassthroughRoomModelTest, PlanesAndBoxesStandWhereTheRoomIsInTheWorld) {
    const std::vector<RoomElement> elements = model.ReadElements();

    // The left door frame: its lower edge's middle on the left wall at the door, facing into the room.
    const std::vector<const RoomElement*> doors = Labelled(elements, RoomElementLabel::doorFrame);
    ASSERT_FALSE(doors.empty());
    const RoomElement& door = *doors.front();
    ASSERT_TRUE(door.rect.has_value());
    // The offset is the rectangle's lower corner, so half the width is added along x while y stays
    // at the offset.
    const Vec3 doorMiddle = door.pose.TransformPoint(
        {door.rect->offset.x + door.rect->extent.x / 2.0F, door.rect->offset.y, 0.0F});
    EXPECT_LT(Vec3::Distance(doorMiddle, World({PassthroughRoom::MIN_X, 0.0F, PassthroughRoom::LEFT_DOOR_Z})),
              1e-4F);
    // Subtracting the world image of the room's zero point removes the origin's shift and leaves
    // only its turn applied to the +x direction.
    EXPECT_LT(Vec3::Distance(door.pose.Forward(), World(Vec3::Right()) - World(Vec3::Zero())), 1e-4F);
    EXPECT_NEAR(door.rect->extent.x, PassthroughRoom::DOOR_WIDTH, 1e-5F);

    // The table's box: 1.6 m x 0.9 m about its place in the room, from the floor up to its top.
    const std::vector<const RoomElement*> tables = Labelled(elements, RoomElementLabel::table);
    ASSERT_EQ(tables.size(), 1U);
    const RoomElement& table = *tables.front();
    ASSERT_TRUE(table.box.has_value());
    EXPECT_NEAR(table.box->extent.x, 1.6F, 1e-4F);
    EXPECT_NEAR(table.box->extent.y, 0.76F, 1e-4F);
    EXPECT_NEAR(table.box->extent.z, 0.9F, 1e-4F);
    // Offset plus half the extent is the box's middle: 0.76 m high from the floor puts it at y =
    // 0.38.
    const Vec3 centre = table.pose.TransformPoint(table.box->offset + table.box->extent * 0.5F);
    EXPECT_LT(Vec3::Distance(centre, World({0.0F, 0.38F, 1.6F})), 1e-4F);
}

TEST_F(PassthroughRoomModelTest, WithoutTheRoomThereIsNoModel) {
    int answers = 0;
    // Starts out holding an empty list, so the final check passes only if the callback really
    // stored an empty optional.
    std::optional<std::vector<RoomElement>> answer{std::vector<RoomElement>{}};
    ASSERT_TRUE(model.Request([&](std::optional<std::vector<RoomElement>> elements) {
        answer = std::move(elements);
        ++answers;
    }));
    scene.Destroy(room);
    scene.Tick(FRAME);
    model.DeliverCompletions();

    EXPECT_FALSE(model.IsAvailable());
    EXPECT_FALSE(model.Request([](const auto&) {}));
    // The request made while the room stood is answered, with nothing.
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer.has_value());
}

}  // namespace
}  // namespace roomevac
