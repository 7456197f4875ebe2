/*
 * Checks how WebXR planes and meshes become room elements, and how a request for them is
 * completed. The geometry tests compare points placed by RoomElementOf with the same points placed
 * by SceneOf, which mirrors the z axis on its own, so a pose and its offsets are checked together.
 * The request tests lead WebXrRoomModel through Request, Answer and DeliverCompletions; the
 * callback belongs to the delivery, and not to the answer that supplies its data.
 */
#include "platform/webxr/WebXrRoomModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-4F;

void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, TOLERANCE);
    EXPECT_NEAR(a.y, b.y, TOLERANCE);
    EXPECT_NEAR(a.z, b.z, TOLERANCE);
}

/// A WebXR point in a WebXR pose's space, in the scene's world.
Vec3 SceneOf(const WebXrPoseData& pose, const Vec3& local) {
    // Mirroring z reverses turns about x and y but not those about z, so qx and qy change sign
    // while qz and qw stay. The local point is mirrored as well: under an identity pose (1, 2, 3)
    // becomes (1, 2, -3).
    const Pose mirrored{{pose.px, pose.py, -pose.pz}, {-pose.qx, -pose.qy, pose.qz, pose.qw}};
    return mirrored.TransformPoint({local.x, local.y, -local.z});
}

TEST(WebXrRoomModel, SemanticLabelsNameTheRoomElements) {
    // The word "wall" alone cannot decide: WALL_FACE counts as a wall, whatever its case, and wall
    // art does not. Unknown and empty labels fall back to other.
    const struct {
        const char* label;
        RoomElementLabel expected;
    } rows[] = {
        {"wall", RoomElementLabel::wall},
        {"WALL_FACE", RoomElementLabel::wall},
        {"floor", RoomElementLabel::floor},
        {"ceiling", RoomElementLabel::ceiling},
        {"door", RoomElementLabel::doorFrame},
        {"door frame", RoomElementLabel::doorFrame},
        {"window", RoomElementLabel::windowFrame},
        {"table", RoomElementLabel::table},
        {"desk", RoomElementLabel::table},
        {"couch", RoomElementLabel::couch},
        {"shelf", RoomElementLabel::storage},
        {"bed", RoomElementLabel::bed},
        {"screen", RoomElementLabel::screen},
        {"wall art", RoomElementLabel::other},  // a picture, not a wall
        {"lamp", RoomElementLabel::other},
        {"", RoomElementLabel::other},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RoomElementLabelOf(row.label), row.expected) << row.label;
    }
}

TEST(WebXrRoomModel, APlaneKeepsItsPolygonWhereTheSessionSawIt) {
    // The sine and cosine of 45 degrees, half the turn, as a quaternion for 90 degrees needs them.
    const float half = std::sqrt(0.5F);
    // Each row: a plane pose (WebXR), where its normal points in the scene.
    const struct {
        WebXrPoseData pose;
        Vec3 normal;
    } rows[] = {
        {{0.5F, 0.0F, -1.0F, 0.0F, 0.0F, 0.0F, 1.0F}, {0.0F, 1.0F, 0.0F}},   // floor
        {{0.0F, 1.5F, -2.0F, half, 0.0F, 0.0F, half}, {0.0F, 0.0F, -1.0F}},  // wall ahead, facing the user
        {{-1.0F, 1.5F, 0.0F, 0.0F, 0.0F, -half, half}, {1.0F, 0.0F, 0.0F}},  // wall on the left
    };
    for (const auto& row : rows) {
        // The bounds run from -1 to 2 in x and from -0.5 to 1.5 in z. Being off centre and of
        // unequal length, they show up a swapped or mirrored axis, and they give the extents 3 and
        // 2 below.
        const WebXrDetectedPlane plane{"wall", row.pose, -1.0F, -0.5F, 2.0F, 1.5F};
        const RoomElement element = RoomElementOf(plane);
        ASSERT_TRUE(element.rect.has_value());
        // A WebXR plane has its normal along its own +y, a room element along its forward. In the
        // second row the quarter turn about x takes +y to WebXR's +z, which is -z in the scene.
        ExpectNear(element.pose.Forward(), row.normal);
        // The rectangle's corners are the polygon's bounds' corners.
        const RoomElement::Rect& rect = *element.rect;
        // The rectangle's first axis follows the plane's local x and its second the local z. Two
        // opposite corners together fix the offset and the direction of both axes.
        for (const auto& [u, v] : {std::pair{rect.offset.x, rect.offset.y},
                                   std::pair{rect.offset.x + rect.extent.x, rect.offset.y + rect.extent.y}}) {
            ExpectNear(element.pose.TransformPoint({u, v, 0.0F}), SceneOf(row.pose, {u, 0.0F, v}));
        }
        EXPECT_FLOAT_EQ(rect.extent.x, 3.0F);
        EXPECT_FLOAT_EQ(rect.extent.y, 2.0F);
    }
}

TEST(WebXrRoomModel, AMeshBecomesTheBoxOfItsVertices) {
    const float half = std::sqrt(0.5F);
    const WebXrDetectedMesh mesh{
        "table", {1.0F, 0.4F, -0.5F, 0.0F, half, 0.0F, half}, {-0.6F, -0.4F, -0.3F}, {0.6F, 0.35F, 0.2F}};
    const RoomElement element = RoomElementOf(mesh);
    ASSERT_TRUE(element.box.has_value());
    EXPECT_EQ(element.label, RoomElementLabel::table);
    const RoomElement::Box& box = *element.box;
    // Largest minus smallest along the mesh's own axes: 0.6 + 0.6, 0.35 + 0.4 and 0.2 + 0.3. The
    // pose's quarter turn must not swap or widen them.
    ExpectNear(box.extent, {1.2F, 0.75F, 0.5F});
    // The box's lowest corner and its opposite are two corners of the vertices' bounds.
    ExpectNear(element.pose.TransformPoint(box.offset), SceneOf(mesh.pose, {-0.6F, -0.4F, 0.2F}));
    // Mirroring swaps the two ends of z: the box's low corner is at WebXR's 0.2, which becomes
    // -0.2, and its high corner at -0.3, which becomes 0.3.
    ExpectNear(element.pose.TransformPoint(box.offset + box.extent),
               SceneOf(mesh.pose, {0.6F, 0.35F, -0.3F}));
}

TEST(WebXrRoomModel, AnswersArriveAtTheNextDeliveryWithoutTheGlobalMesh) {
    int asked = 0;
    WebXrRoomModel model(true, [&asked] { ++asked; });
    std::optional<std::vector<RoomElement>> got;
    int calls = 0;
    ASSERT_TRUE(model.Request([&](std::optional<std::vector<RoomElement>> elements) {
        got = std::move(elements);
        ++calls;
    }));
    // The page is asked from within Request, without waiting for a delivery.
    EXPECT_EQ(asked, 1);
    const WebXrPoseData identity;
    model.Answer({{"floor", identity, -1.0F, -1.0F, 1.0F, 1.0F}},
                 {{"couch", identity, {0.0F, 0.0F, 0.0F}, {1.0F, 0.5F, 1.0F}},
                  {"global mesh", identity, {-3.0F, 0.0F, -3.0F}, {3.0F, 3.0F, 3.0F}}},
                 false);
    EXPECT_EQ(calls, 0);  // never inside the answer
    model.DeliverCompletions();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got.has_value());
    // Three entries went in. The global mesh is dropped, and the plane stays ahead of the
    // remaining mesh.
    ASSERT_EQ(got->size(), 2U);
    EXPECT_EQ((*got)[0].label, RoomElementLabel::floor);
    EXPECT_EQ((*got)[1].label, RoomElementLabel::couch);
    // The request was used up by the first delivery, so a second one must not call back again.
    model.DeliverCompletions();
    EXPECT_EQ(calls, 1);
}

TEST(WebXrRoomModel, AFailedAnswerCompletesEmptyAndNoDetectionRefusesTheRequest) {
    WebXrRoomModel model(true, [] {});
    bool empty = false;
    ASSERT_TRUE(model.Request(
        [&](std::optional<std::vector<RoomElement>> elements) { empty = !elements.has_value(); }));
    model.DeliverCompletions();  // not answered yet: nothing
    EXPECT_FALSE(empty);
    // The last argument marks the answer as failed. The callback then gets no list at all, which a
    // caller can tell from a list without elements, a room where nothing was found.
    model.Answer({}, {}, true);
    model.DeliverCompletions();
    EXPECT_TRUE(empty);

    // Both callbacks fail the test when run: without detection the refusal is told by the return
    // value alone, and the page is left in peace.
    WebXrRoomModel without(false, [] { ADD_FAILURE() << "a session without detection is never asked"; });
    EXPECT_FALSE(without.IsAvailable());
    EXPECT_FALSE(without.Request([](std::optional<std::vector<RoomElement>>) { ADD_FAILURE(); }));
}

}  // namespace
}  // namespace platform
