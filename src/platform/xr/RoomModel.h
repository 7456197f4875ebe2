#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/xr/Pose.h"

namespace platform {

/// What the device knows a part of the room to be.
enum class RoomElementLabel {
    wall,
    floor,
    ceiling,
    doorFrame,
    windowFrame,
    table,
    couch,
    storage,
    bed,
    screen,
    other
};

/// One labelled part of the room's model, in world space.
struct RoomElement {
    RoomElementLabel label = RoomElementLabel::other;
    /// World pose of the element's own frame.
    Pose pose;
    /// Planes (walls, door and window frames, floor): a rectangle in the frame's x/y plane, given by its
    /// lower-left corner and its size in metres; +x runs along the plane, +y up it, +z faces into the room.
    struct Rect {
        Vec2 offset;
        Vec2 extent;
    };
    std::optional<Rect> rect;
    /// Volumes (furniture): a box in the frame's axes, given by its lowest corner and its size in metres.
    struct Box {
        Vec3 offset;
        Vec3 extent;
    };
    std::optional<Box> box;
};

/// Completion of a room-model request: the elements, or none when the request failed.
using RoomModelCompletion = std::function<void(std::optional<std::vector<RoomElement>> elements)>;

/// The room model a device keeps of the user's room (its walls, door frames and furniture).
/// Completions are delivered on the main thread in a later frame, never inside the call.
class RoomModel {
public:
    RoomModel() = default;
    virtual ~RoomModel() = default;
    RoomModel(const RoomModel&) = delete;
    RoomModel& operator=(const RoomModel&) = delete;

    /// Whether this device offers a room model at all.
    [[nodiscard]] virtual bool IsAvailable() const = 0;
    /// Asks for the whole model; returns whether the request was accepted (only then the completion follows).
    virtual bool Request(RoomModelCompletion completion) = 0;
    /// Calls the completions of requests made in earlier frames; called once per frame.
    virtual void DeliverCompletions() = 0;
};

}  // namespace platform
