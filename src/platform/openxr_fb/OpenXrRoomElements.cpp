/*
 * Converts what the runtime tells about one part of the room, its label text, pose and bounding
 * box, into the room model's terms. Both element builders mirror the pose with FromXr(), turn the
 * resulting frame to the facing the model expects, and restate the box in the turned frame so that
 * it still covers the same place. They keep no state and call no runtime function.
 */
#include "platform/openxr_fb/OpenXrRoomElements.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "platform/openxr/OpenXrPose.h"

namespace platform {
namespace {

// Several names may share a label, as TABLE and DESK do. Names must match exactly, including case.
constexpr std::array<std::pair<std::string_view, RoomElementLabel>, 13> LABELS{{
    {"WALL_FACE", RoomElementLabel::wall},
    {"FLOOR", RoomElementLabel::floor},
    {"CEILING", RoomElementLabel::ceiling},
    {"DOOR_FRAME", RoomElementLabel::doorFrame},
    {"WINDOW_FRAME", RoomElementLabel::windowFrame},
    {"TABLE", RoomElementLabel::table},
    {"DESK", RoomElementLabel::table},
    {"COUCH", RoomElementLabel::couch},
    {"STORAGE", RoomElementLabel::storage},
    {"BED", RoomElementLabel::bed},
    {"SCREEN", RoomElementLabel::screen},
    {"OTHER", RoomElementLabel::other},
    {"LAMP", RoomElementLabel::other},
}};

Vec3 Min(const Vec3& a, const Vec3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 Abs(const Vec3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

// List order decides, not table order. For "SHELF,DESK", "SHELF" matches nothing, start moves to 6
// and "DESK" gives table. An empty text gives other.
RoomElementLabel RoomLabelOf(std::string_view semanticLabels) {
    std::size_t start = 0;
    while (start <= semanticLabels.size()) {
        // After the last comma find() returns npos, which is cut to the text's size so that the
        // last label is read as well.
        const std::size_t comma = std::min(semanticLabels.find(',', start), semanticLabels.size());
        const std::string_view label = semanticLabels.substr(start, comma - start);
        for (const auto& [name, value] : LABELS) {
            if (label == name) {
                return value;
            }
        }
        start = comma + 1;
    }
    return RoomElementLabel::other;
}

RoomElement PlaneElement(RoomElementLabel label, const XrPosef& pose, const XrRect2Df& rect) {
    // The mirror into the scene turns the plane's facing side to -z; half a turn about its y brings it
    // back to +z and runs x the other way.
    const Pose mirrored = FromXr(pose);
    RoomElement element;
    element.label = label;
    element.pose = {mirrored.position,
                    (mirrored.rotation * Quat::AngleAxis(180.0F, Vec3::Up())).Normalized()};
    // With x reversed, the old right edge becomes the new left one: offset -1 and width 3 span -1
    // to 2, which turns into -2 to 1, so the new offset is -2. The y axis is the turning axis and
    // keeps its values.
    element.rect = RoomElement::Rect{{-(rect.offset.x + rect.extent.width), rect.offset.y},
                                     {rect.extent.width, rect.extent.height}};
    return element;
}

RoomElement VolumeElement(RoomElementLabel label, const XrPosef& pose, const XrRect3DfFB& box) {
    const Pose mirrored = FromXr(pose);
    // Corners in the mirrored frame: z changes sign.
    const Vec3 low{box.offset.x, box.offset.y, -box.offset.z};
    const Vec3 high{box.offset.x + box.extent.width, box.offset.y + box.extent.height,
                    -(box.offset.z + box.extent.depth)};
    // One turn for each of the six directions the box's axes can point, so that any of them can
    // become +y.
    const std::array<Quat, 6> turns{Quat::Identity(),
                                    Quat::AngleAxis(90.0F, Vec3::Right()),
                                    Quat::AngleAxis(-90.0F, Vec3::Right()),
                                    Quat::AngleAxis(180.0F, Vec3::Right()),
                                    Quat::AngleAxis(90.0F, Vec3::Forward()),
                                    Quat::AngleAxis(-90.0F, Vec3::Forward())};
    // The winner is the turn whose +y rises highest. The strict comparison keeps the earlier entry
    // on a tie, so an upright box stays unturned.
    const Quat* best = &turns[0];
    for (const Quat& turn : turns) {
        if (Vec3::Dot((mirrored.rotation * turn).Up(), Vec3::Up()) >
            Vec3::Dot((mirrored.rotation * *best).Up(), Vec3::Up())) {
            best = &turn;
        }
    }
    // The pose gains the turn, so the corners need its inverse to stay where they are in the room.
    const Quat back = best->Inverse();
    const Vec3 a = back * low;
    const Vec3 b = back * high;
    RoomElement element;
    element.label = label;
    element.pose = {mirrored.position, (mirrored.rotation * *best).Normalized()};
    // The mirror and the turn can swap the corners along an axis, so the box is sorted again.
    // Unturned, a z offset of -1 and depth of 3 give corners at 1 and -2, hence a minimum of -2
    // and a size of 3. Two corners suffice because quarter turns keep the edges along the axes.
    element.box = RoomElement::Box{Min(a, b), Abs(b - a)};
    return element;
}

}  // namespace platform
