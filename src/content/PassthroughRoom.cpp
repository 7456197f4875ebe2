#include "content/PassthroughRoom.h"

#include <string>

#include "content/Layers.h"
#include "content/Shapes.h"
#include "platform/anchors/AnchorPose.h"
#include "platform/math/Quat.h"

namespace roomevac {

using platform::Node;
using platform::Quat;
using platform::Vec3;

namespace {

constexpr float WALL = 0.1F;  // wall thickness, metres
// Middle and size of the window in the front wall, metres.
constexpr float WINDOW_X = -1.2F;
constexpr float WINDOW_Y = 1.5F;
constexpr float WINDOW_WIDTH = 1.4F;
constexpr float WINDOW_HEIGHT = 1.0F;

using platform::RoomElement;
using platform::RoomElementLabel;

/// A plane whose frame stands at `center` (the middle of its lower edge) and faces `inward`.
RoomElement Plane(RoomElementLabel label, const Vec3& center, const Vec3& inward, float width, float height) {
    RoomElement element;
    element.label = label;
    element.pose = {center, Quat::LookRotation(inward, Vec3::Up())};
    element.rect = RoomElement::Rect{{-width / 2.0F, 0.0F}, {width, height}};
    return element;
}

void SetRoomLayer(Node& root) {
    root.VisitHierarchy([](Node& node) { node.SetLayer(Layers::ROOM); });
}

/// Four legs under a rectangle of `width` x `depth`, `height` tall, centred on `center` (floor level).
void AddLegs(Node& parent, const Vec3& center, float width, float depth, float height, float thickness,
             const Materials::MaterialPtr& material) {
    const float dx = width / 2.0F - thickness;
    const float dz = depth / 2.0F - thickness;
    for (const float sx : {-1.0F, 1.0F}) {
        for (const float sz : {-1.0F, 1.0F}) {
            Shapes::AddBox(parent, "Leg", center + Vec3{sx * dx, height / 2.0F, sz * dz},
                           {thickness, height, thickness}, material);
        }
    }
}

Node& AddFurniture(Node& room, const std::string& name, platform::RoomElementLabel label) {
    Node& piece = room.GetScene().CreateNode(name, &room);
    piece.AddComponent<RoomFurniture>().label = label;
    return piece;
}

void AddChair(Node& parent, const Vec3& position, float yawDegrees, const Materials& m) {
    Node& chair = AddFurniture(parent, "Chair", platform::RoomElementLabel::other);
    chair.SetLocalPosition(position);
    chair.SetLocalRotation(Quat::Euler(0.0F, yawDegrees, 0.0F));
    AddLegs(chair, Vec3::Zero(), 0.45F, 0.45F, 0.45F, 0.04F, m.wood);
    Shapes::AddBox(chair, "Seat", {0.0F, 0.47F, 0.0F}, {0.45F, 0.04F, 0.45F}, m.wood);
    // The back stands on the chair's -z side; the sitter faces +z.
    Shapes::AddBox(chair, "Back", {0.0F, 0.72F, -0.205F}, {0.45F, 0.46F, 0.04F}, m.wood);
}

}  // namespace

Node& PassthroughRoom::Build(platform::Scene& scene, const platform::TrackingOrigin& origin,
                             const Materials& m) {
    Node& room = scene.CreateNode("PassthroughRoom");
    const platform::AnchorPose pose = origin.RoomToWorld({Vec3::Zero(), Quat::Identity()});
    room.SetPositionAndRotation(pose.position, pose.rotation);

    const float cx = MIN_X + WIDTH / 2.0F;
    const float cz = MIN_Z + DEPTH / 2.0F;
    const float maxX = MIN_X + WIDTH;
    const float maxZ = MIN_Z + DEPTH;
    // Just below the virtual floor at height 0, so the two never fight while both are drawn.
    Shapes::AddBox(room, "RoomFloor", {cx, -0.006F, cz}, {WIDTH, 0.01F, DEPTH}, m.roomFloor);
    Shapes::AddBox(room, "WallBack", {cx, HEIGHT / 2.0F, MIN_Z - WALL / 2.0F},
                   {WIDTH + 2 * WALL, HEIGHT, WALL}, m.roomWall);
    Shapes::AddBox(room, "WallFront", {cx, HEIGHT / 2.0F, maxZ + WALL / 2.0F},
                   {WIDTH + 2 * WALL, HEIGHT, WALL}, m.roomWall);
    Shapes::AddBox(room, "WallLeft", {MIN_X - WALL / 2.0F, HEIGHT / 2.0F, cz}, {WALL, HEIGHT, DEPTH},
                   m.roomWall);
    Shapes::AddBox(room, "WallRight", {maxX + WALL / 2.0F, HEIGHT / 2.0F, cz}, {WALL, HEIGHT, DEPTH},
                   m.roomWall);
    // Two doors, in the left and the right wall, and a window in the front wall, on the walls' inner faces.
    const Vec3 door{0.02F, DOOR_HEIGHT, DOOR_WIDTH};
    Shapes::AddBox(room, "DoorLeft", {MIN_X + 0.01F, DOOR_HEIGHT / 2.0F, LEFT_DOOR_Z}, door, m.wood);
    Shapes::AddBox(room, "DoorRight", {maxX - 0.01F, DOOR_HEIGHT / 2.0F, RIGHT_DOOR_Z}, door, m.wood);
    Shapes::AddBox(room, "Window", {WINDOW_X, WINDOW_Y, maxZ - 0.01F}, {WINDOW_WIDTH, WINDOW_HEIGHT, 0.02F},
                   m.fabric);

    // A table with four chairs, in the room's middle ahead of the origin.
    Node& table = AddFurniture(room, "Table", platform::RoomElementLabel::table);
    table.SetLocalPosition({0.0F, 0.0F, 1.6F});
    AddLegs(table, Vec3::Zero(), 1.6F, 0.9F, 0.72F, 0.06F, m.wood);
    Shapes::AddBox(table, "Top", {0.0F, 0.74F, 0.0F}, {1.6F, 0.04F, 0.9F}, m.wood);
    AddChair(room, {-0.45F, 0.0F, 0.95F}, 0.0F, m);
    AddChair(room, {0.45F, 0.0F, 0.95F}, 0.0F, m);
    AddChair(room, {-0.45F, 0.0F, 2.25F}, 180.0F, m);
    AddChair(room, {0.45F, 0.0F, 2.25F}, 180.0F, m);

    // A sofa along the left wall, short of its door, facing into the room (+x).
    Node& sofa = AddFurniture(room, "Sofa", platform::RoomElementLabel::couch);
    sofa.SetLocalPosition({MIN_X + 0.45F, 0.0F, 0.9F});
    sofa.SetLocalRotation(Quat::Euler(0.0F, 90.0F, 0.0F));
    Shapes::AddBox(sofa, "Base", {0.0F, 0.22F, 0.0F}, {2.0F, 0.44F, 0.85F}, m.fabric);
    Shapes::AddBox(sofa, "Back", {0.0F, 0.6F, -0.33F}, {2.0F, 0.4F, 0.2F}, m.fabric);
    Shapes::AddBox(sofa, "ArmLeft", {-0.92F, 0.5F, 0.0F}, {0.16F, 0.3F, 0.85F}, m.fabric);
    Shapes::AddBox(sofa, "ArmRight", {0.92F, 0.5F, 0.0F}, {0.16F, 0.3F, 0.85F}, m.fabric);

    // A shelf against the back wall, right of the middle.
    Node& shelf = AddFurniture(room, "Shelf", platform::RoomElementLabel::storage);
    shelf.SetLocalPosition({1.8F, 0.0F, MIN_Z + 0.2F});
    Shapes::AddBox(shelf, "SideLeft", {-0.48F, 0.9F, 0.0F}, {0.03F, 1.8F, 0.35F}, m.metal);
    Shapes::AddBox(shelf, "SideRight", {0.48F, 0.9F, 0.0F}, {0.03F, 1.8F, 0.35F}, m.metal);
    for (int i = 0; i < 5; ++i) {
        Shapes::AddBox(shelf, "Board", {0.0F, 0.05F + 0.42F * static_cast<float>(i), 0.0F},
                       {0.93F, 0.03F, 0.35F}, m.wood);
    }

    SetRoomLayer(room);
    return room;
}

std::vector<RoomElement> PassthroughRoom::Planes() {
    const float cx = MIN_X + WIDTH / 2.0F;
    const float cz = MIN_Z + DEPTH / 2.0F;
    const float maxX = MIN_X + WIDTH;
    const float maxZ = MIN_Z + DEPTH;
    RoomElement floor;
    floor.label = RoomElementLabel::floor;
    // The floor faces up, into the room; its rectangle lies in its frame's x/y plane.
    floor.pose = {{cx, 0.0F, cz}, Quat::LookRotation(Vec3::Up(), Vec3::Forward())};
    floor.rect = RoomElement::Rect{{-WIDTH / 2.0F, -DEPTH / 2.0F}, {WIDTH, DEPTH}};
    return {
        floor,
        Plane(RoomElementLabel::wall, {cx, 0.0F, MIN_Z}, Vec3::Forward(), WIDTH, HEIGHT),
        Plane(RoomElementLabel::wall, {cx, 0.0F, maxZ}, Vec3{0.0F, 0.0F, -1.0F}, WIDTH, HEIGHT),
        Plane(RoomElementLabel::wall, {MIN_X, 0.0F, cz}, Vec3::Right(), DEPTH, HEIGHT),
        Plane(RoomElementLabel::wall, {maxX, 0.0F, cz}, Vec3{-1.0F, 0.0F, 0.0F}, DEPTH, HEIGHT),
        Plane(RoomElementLabel::doorFrame, {MIN_X, 0.0F, LEFT_DOOR_Z}, Vec3::Right(), DOOR_WIDTH,
              DOOR_HEIGHT),
        Plane(RoomElementLabel::doorFrame, {maxX, 0.0F, RIGHT_DOOR_Z}, Vec3{-1.0F, 0.0F, 0.0F}, DOOR_WIDTH,
              DOOR_HEIGHT),
        Plane(RoomElementLabel::windowFrame, {WINDOW_X, WINDOW_Y - WINDOW_HEIGHT / 2.0F, maxZ},
              Vec3{0.0F, 0.0F, -1.0F}, WINDOW_WIDTH, WINDOW_HEIGHT),
    };
}

Node& PassthroughRoom::BuildModel(platform::Scene& scene, const Materials& m) {
    Node& model = scene.CreateNode("RoomModel");
    // The room's twelve edges; the model's axes are the room's, its origin the room's corner.
    constexpr float BAR = 0.03F;
    for (const float y : {0.0F, HEIGHT}) {
        for (const float z : {0.0F, DEPTH}) {
            Shapes::AddBox(model, "Edge", {WIDTH / 2.0F, y, z}, {WIDTH, BAR, BAR}, m.roomModel);
        }
        for (const float x : {0.0F, WIDTH}) {
            Shapes::AddBox(model, "Edge", {x, y, DEPTH / 2.0F}, {BAR, BAR, DEPTH}, m.roomModel);
        }
    }
    for (const float x : {0.0F, WIDTH}) {
        for (const float z : {0.0F, DEPTH}) {
            Shapes::AddBox(model, "Edge", {x, HEIGHT / 2.0F, z}, {BAR, HEIGHT, BAR}, m.roomModel);
        }
    }
    SetRoomLayer(model);
    return model;
}

}  // namespace roomevac
