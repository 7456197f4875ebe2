#include "environment/RoomObstacleLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace roomevac {

using platform::RoomElement;
using platform::RoomElementLabel;
using platform::Vec3;

namespace {

/// Below this a horizontal direction counts as none.
constexpr float MIN_HORIZONTAL = 1e-3F;
/// A door frame opens a wall only when it faces the same way, within about 25 degrees.
constexpr float MIN_DOOR_FACING = 0.9F;

/// The horizontal part of `v`, made unit; none when it is (nearly) vertical.
std::optional<Vec3> Horizontal(const Vec3& v) {
    const Vec3 flat{v.x, 0.0F, v.z};
    const float length = flat.Length();
    if (length < MIN_HORIZONTAL) {
        return std::nullopt;
    }
    return flat * (1.0F / length);
}

float Dot(const Vec3& a, const Vec3& b) {
    return Vec3::Dot(a, b);
}

/// Horizontal axes of a box whose side edges run along `depth`: the obstacle's +x and +z.
struct Axes {
    Vec3 across;  // +x of the obstacle
    Vec3 depth;   // +z of the obstacle
    platform::Quat rotation;

    explicit Axes(const Vec3& depthDirection) : depth(depthDirection) {
        const float yaw = std::atan2(depth.x, depth.z) * 180.0F / std::numbers::pi_v<float>;
        rotation = platform::Quat::Euler(0.0F, yaw, 0.0F);
        across = rotation * Vec3::Right();
    }
};

struct Range {
    float low = 0.0F;
    float high = 0.0F;
    [[nodiscard]] float Length() const { return high - low; }
    [[nodiscard]] Range Grown(float by) const { return {low - by, high + by}; }
};

template <std::size_t N>
Range Along(const std::array<Vec3, N>& points, const Vec3& axis) {
    Range range{Dot(points[0], axis), Dot(points[0], axis)};
    for (const Vec3& point : points) {
        range.low = std::min(range.low, Dot(point, axis));
        range.high = std::max(range.high, Dot(point, axis));
    }
    return range;
}

/// The placement's box over the floor rectangle `across` x `depth` (coordinates along the axes), rising
/// from `floorHeight` to `top`. The origin is the corner at the far end of `across`, the near end of
/// `depth`, where the unit box of the template starts.
RoomObstacleLayout::Box MakeBox(const Axes& axes, Range across, Range depth, float floorHeight, float top) {
    Vec3 corner = axes.across * across.high + axes.depth * depth.low;
    corner.y = floorHeight;
    return {corner, axes.rotation, {across.Length(), top - floorHeight, depth.Length()}};
}

std::array<Vec3, 4> RectCorners(const RoomElement& element) {
    const RoomElement::Rect& rect = *element.rect;
    const platform::Pose& pose = element.pose;
    const float x0 = rect.offset.x;
    const float y0 = rect.offset.y;
    const float x1 = x0 + rect.extent.x;
    const float y1 = y0 + rect.extent.y;
    return {pose.TransformPoint({x0, y0, 0.0F}), pose.TransformPoint({x1, y0, 0.0F}),
            pose.TransformPoint({x1, y1, 0.0F}), pose.TransformPoint({x0, y1, 0.0F})};
}

std::array<Vec3, 8> BoxCorners(const RoomElement& element) {
    const RoomElement::Box& box = *element.box;
    std::array<Vec3, 8> corners{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec3 unit{(i & 1U) != 0U ? 1.0F : 0.0F, (i & 2U) != 0U ? 1.0F : 0.0F,
                        (i & 4U) != 0U ? 1.0F : 0.0F};
        corners[i] = element.pose.TransformPoint(
            box.offset + Vec3{box.extent.x * unit.x, box.extent.y * unit.y, box.extent.z * unit.z});
    }
    return corners;
}

float Top(const auto& corners) {
    float top = corners[0].y;
    for (const Vec3& corner : corners) {
        top = std::max(top, corner.y);
    }
    return top;
}

/// `whole` less every range of `holes`, in order along the axis.
std::vector<Range> Subtract(Range whole, std::vector<Range> holes) {
    std::sort(holes.begin(), holes.end(), [](const Range& a, const Range& b) { return a.low < b.low; });
    std::vector<Range> pieces;
    float from = whole.low;
    for (const Range& hole : holes) {
        if (hole.low > from) {
            pieces.push_back({from, std::min(hole.low, whole.high)});
        }
        from = std::max(from, hole.high);
        if (from >= whole.high) {
            break;
        }
    }
    if (from < whole.high) {
        pieces.push_back({from, whole.high});
    }
    return pieces;
}

bool IsPlaneOf(const RoomElement& element, RoomElementLabel label) {
    return element.label == label && element.rect.has_value();
}

void AddWall(const RoomElement& wall, const std::vector<RoomElement>& elements,
             const RoomObstacleLayout::Settings& settings, RoomObstacleLayout& layout) {
    const std::optional<Vec3> inward = Horizontal(wall.pose.Forward());
    if (!inward.has_value()) {
        return;
    }
    // The box lies behind the plane, outside the room, so the room keeps all of its floor.
    const Axes axes(*inward * -1.0F);
    const std::array<Vec3, 4> corners = RectCorners(wall);
    const float plane = Dot(corners[0], axes.depth);
    std::vector<Range> doors;
    for (const RoomElement& door : elements) {
        const std::optional<Vec3> facing =
            IsPlaneOf(door, RoomElementLabel::doorFrame) ? Horizontal(door.pose.Forward()) : std::nullopt;
        if (!facing.has_value() || std::fabs(Dot(*facing, *inward)) < MIN_DOOR_FACING) {
            continue;
        }
        const std::array<Vec3, 4> frame = RectCorners(door);
        const Range offPlane = Along(frame, axes.depth);
        if (offPlane.low < plane - settings.doorPlaneTolerance ||
            offPlane.high > plane + settings.doorPlaneTolerance) {
            continue;
        }
        doors.push_back(Along(frame, axes.across));
    }
    const float top = Top(corners);
    if (top <= settings.floorHeight) {
        return;
    }
    for (const Range& piece : Subtract(Along(corners, axes.across), doors)) {
        if (piece.Length() >= settings.minWallPiece) {
            layout.obstacles.push_back(
                MakeBox(axes, piece, Range{plane, plane + settings.wallThickness}.Grown(settings.clearance),
                        settings.floorHeight, top + settings.clearance));
        }
    }
}

void AddFurniture(const RoomElement& piece, const RoomObstacleLayout::Settings& settings,
                  RoomObstacleLayout& layout) {
    // A box turned onto its side still stands on the floor with its footprint along its own axes.
    std::optional<Vec3> depth = Horizontal(piece.pose.Forward());
    if (!depth.has_value()) {
        depth = Horizontal(piece.pose.Up());
    }
    const Axes axes(depth.value_or(Vec3::Forward()));
    const std::array<Vec3, 8> corners = BoxCorners(piece);
    const float top = Top(corners);
    if (top <= settings.floorHeight) {
        return;
    }
    layout.obstacles.push_back(MakeBox(axes, Along(corners, axes.across).Grown(settings.clearance),
                                       Along(corners, axes.depth).Grown(settings.clearance),
                                       settings.floorHeight, top + settings.clearance));
}

void AddExit(const RoomElement& door, const RoomObstacleLayout::Settings& settings,
             RoomObstacleLayout& layout) {
    const std::optional<Vec3> inward = Horizontal(door.pose.Forward());
    if (!inward.has_value()) {
        return;
    }
    const std::array<Vec3, 4> corners = RectCorners(door);
    Vec3 exit = (corners[0] + corners[1]) * 0.5F - *inward * settings.exitDistance;
    exit.y = settings.floorHeight;
    layout.exits.push_back(exit);
}

}  // namespace

bool RoomObstacleLayout::IsFurniture(const RoomElement& element) {
    switch (element.label) {
        case RoomElementLabel::wall:
        case RoomElementLabel::floor:
        case RoomElementLabel::ceiling:
        case RoomElementLabel::doorFrame:
        case RoomElementLabel::windowFrame:
            return false;
        default:
            return element.box.has_value();
    }
}

RoomObstacleLayout RoomObstacleLayout::FromElements(const std::vector<RoomElement>& elements,
                                                    const Settings& settings) {
    RoomObstacleLayout layout;
    for (const RoomElement& element : elements) {
        if (IsPlaneOf(element, RoomElementLabel::wall)) {
            AddWall(element, elements, settings, layout);
        } else if (IsFurniture(element)) {
            AddFurniture(element, settings, layout);
        } else if (IsPlaneOf(element, RoomElementLabel::doorFrame)) {
            AddExit(element, settings, layout);
        }
    }
    return layout;
}

}  // namespace roomevac
