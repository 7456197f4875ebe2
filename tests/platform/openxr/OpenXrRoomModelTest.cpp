#include "platform/openxr_fb/OpenXrRoomModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/openxr/HeadlessXr.h"

namespace platform {
namespace {

using testing::HeadlessXr;

class OpenXrRoomModelTest : public ::testing::Test {
protected:
    void SetUp() override { ROOMEVAC_REQUIRE_OPENXR_RUNTIME(); }
    testing::LayerFiles files;

    /// The model's answer to one request; none when it failed or never came.
    static std::optional<std::vector<RoomElement>> Ask(HeadlessXr& xr, OpenXrRoomModel& model) {
        std::optional<std::vector<RoomElement>> answer;
        // Kept apart from the answer because a failed query also completes, with an empty
        // optional; the answer alone could not tell "failed" from "not yet".
        bool answered = false;
        EXPECT_TRUE(model.Request([&](auto elements) {
            answer = std::move(elements);
            answered = true;
        }));
        // Completion must wait for DeliverCompletions, so callers can rely on the callback not
        // running while Request is still on the stack.
        EXPECT_FALSE(answered) << "answered inside the call";
        EXPECT_TRUE(xr.FramesUntil([&] {
            model.DeliverCompletions();
            return answered;
        }));
        return answer;
    }
};

// The element must have a rect, as the optional is read unchecked. The rect lies in the pose's z =
// 0 plane and its offset is a corner, so half the extent is added to reach the middle.
Vec3 RectCentre(const RoomElement& element) {
    const auto& rect = *element.rect;
    return element.pose.TransformPoint(
        {rect.offset.x + rect.extent.x / 2, rect.offset.y + rect.extent.y / 2, 0});
}

// The element must have a box; its offset is the lowest corner on each axis, not the centre.
Vec3 BoxCentre(const RoomElement& element) {
    const auto& box = *element.box;
    return element.pose.TransformPoint(box.offset + box.extent * 0.5F);
}

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4F);
    EXPECT_NEAR(actual.y, expected.y, 1e-4F);
    EXPECT_NEAR(actual.z, expected.z, 1e-4F);
}

TEST_F(OpenXrRoomModelTest, ServedRoomComesBackInSceneCoordinates) {
    HeadlessXr xr;
    ASSERT_TRUE(xr.IsReady());
    OpenXrRoomModel model(xr.context);
    ASSERT_TRUE(model.IsAvailable());
    const auto elements = Ask(xr, model);
    ASSERT_TRUE(elements.has_value());
    // The checks below account for all eight: four walls, one door frame, one floor, one table and
    // one couch.
    ASSERT_EQ(elements->size(), 8U);
    const auto count = [&](RoomElementLabel label) {
        return std::count_if(elements->begin(), elements->end(),
                             [&](const auto& e) { return e.label == label; });
    };
    EXPECT_EQ(count(RoomElementLabel::wall), 4);
    EXPECT_EQ(count(RoomElementLabel::doorFrame), 1);
    EXPECT_EQ(count(RoomElementLabel::floor), 1);

    // The room spans x -3..3 and, in the scene's +z-forward axes, z -1..4.
    const Vec3 roomCentre{0.0F, 1.25F, 1.5F};
    for (const auto& element : *elements) {
        if (element.label == RoomElementLabel::wall) {
            ASSERT_TRUE(element.rect.has_value());
            // A positive dot product means the wall's forward axis points into the room. A wall
            // centred at (-3, 1.25, 1.5) and facing +x gives (1, 0, 0) · (3, 0, 0) = 3; facing
            // outwards it would give -3.
            EXPECT_GT(Vec3::Dot(element.pose.Forward(), roomCentre - RectCentre(element)), 0.0F)
                << "faces the room";
            EXPECT_NEAR(element.rect->extent.y, 2.5F, 1e-5F);
        }
        if (element.label == RoomElementLabel::doorFrame) {
            // The door's plane sits 1 cm inside the far wall at z = 4.
            ExpectNear(RectCentre(element), {1.5F, 1.0F, 3.99F});
            EXPECT_NEAR(element.rect->extent.x, 0.9F, 1e-5F);
        }
        if (element.label == RoomElementLabel::floor) {
            EXPECT_GT(element.pose.Forward().y, 0.99F) << "the floor faces up";
        }
    }
    const auto table = std::find_if(elements->begin(), elements->end(),
                                    [](const auto& e) { return e.label == RoomElementLabel::table; });
    ASSERT_NE(table, elements->end());
    ASSERT_TRUE(table->box.has_value());
    EXPECT_GT(table->pose.Up().y, 0.99F) << "the volume's frame stands upright";
    // A centre at 0.375 with the height of 0.75 checked next puts the table's underside at y = 0,
    // on the floor.
    ExpectNear(BoxCentre(*table), {0.5F, 0.375F, 2.0F});
    EXPECT_NEAR(table->box->extent.y, 0.75F, 1e-4F);
    const auto couch = std::find_if(elements->begin(), elements->end(),
                                    [](const auto& e) { return e.label == RoomElementLabel::couch; });
    ASSERT_NE(couch, elements->end());
    ExpectNear(BoxCentre(*couch), {-2.0F, 0.4F, 0.5F});
}

TEST_F(OpenXrRoomModelTest, TheStandInRoomServedAsAHeadsetSceneMatchesTheSimulatorsRoom) {
    // The simulator's stand-in room: x -3..3, z -1.5..3.5, doors in the side walls at z 2.9 and 0.3.
    ::setenv("ROOMEVAC_FB_LAYER_SCENE", ROOMEVAC_FB_STANDIN_ROOM, 1);
    HeadlessXr xr;
    ASSERT_TRUE(xr.IsReady());
    OpenXrRoomModel model(xr.context);
    const auto elements = Ask(xr, model);
    ASSERT_TRUE(elements.has_value());
    std::vector<Vec3> doors;
    int furniture = 0;
    for (const auto& element : *elements) {
        if (element.label == RoomElementLabel::doorFrame)
            doors.push_back(RectCentre(element));
        if (element.box.has_value()) {
            ++furniture;
            const Vec3 centre = BoxCentre(element);
            EXPECT_TRUE(centre.x > -3 && centre.x < 3 && centre.z > -1.5F && centre.z < 3.5F) << centre;
            // The offset corner is the box's lowest point when the frame is upright, so its height
            // in the scene must be that of the floor.
            EXPECT_NEAR(element.pose.TransformPoint(element.box->offset).y, 0.0F, 1e-4F)
                << "stands on the floor";
        }
    }
    EXPECT_EQ(furniture, 7);
    ASSERT_EQ(doors.size(), 2U);
    // The doors are compared by index, so this also relies on the model returning them in this
    // order. Both lie 1 cm inside the side walls at x = -3 and 3.
    ExpectNear(doors[0], {-2.99F, 1.0F, 2.9F});
    ExpectNear(doors[1], {2.99F, 1.0F, 0.3F});
}

TEST_F(OpenXrRoomModelTest, AFailedQueryAnswersNone) {
    HeadlessXr xr;
    ASSERT_TRUE(xr.IsReady());
    OpenXrRoomModel model(xr.context);
    // This failure comes late: Ask still expects the request to be accepted and its callback to
    // run, but with no elements.
    files.Fail("query=fail");
    EXPECT_FALSE(Ask(xr, model).has_value());
    // Here the request itself returns false, and its callback must not be called.
    files.Fail("query=refuse");
    EXPECT_FALSE(model.Request([](auto) { ADD_FAILURE() << "a refused request never completes"; }));
}

TEST_F(OpenXrRoomModelTest, WithoutTheSceneExtensionsThereIsNoRoomModel) {
    // Entities and their queries are enabled but not the scene extension, which shows that those
    // two alone do not make the model available.
    HeadlessXr xr({XR_FB_SPATIAL_ENTITY_EXTENSION_NAME, XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME});
    ASSERT_TRUE(xr.IsReady());
    OpenXrRoomModel model(xr.context);
    EXPECT_FALSE(model.IsAvailable());
    EXPECT_FALSE(model.Request([](auto) { ADD_FAILURE(); }));
}

}  // namespace
}  // namespace platform
