#pragma once

#include <vector>

#include "content/Materials.h"
#include "platform/anchors/TrackingOrigin.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/xr/RoomModel.h"

namespace roomevac {

/// Marks a piece of furniture of the stand-in room with what a headset's room model would call it; the
/// piece's bounding box is that of everything drawn below its node.
class RoomFurniture : public platform::Component {
public:
    platform::RoomElementLabel label = platform::RoomElementLabel::other;
};

/// The real room as the headset's passthrough would show it, drawn where a desktop view needs it: a
/// furnished room of 6 m x 5 m with walls 2.6 m high, a door in each side wall, a table with four
/// chairs in the middle, a sofa and a shelf. It is fixed in room coordinates; each start of
/// the application sees it through its own tracking origin. Visual only: nothing hits it, nothing
/// walks on it and the navigation mesh does not know it, until "Obstacles from the room" makes
/// obstacles from its model (Planes and the RoomFurniture pieces, read by PassthroughRoomModel).
class PassthroughRoom {
public:
    static constexpr float WIDTH = 6.0F;   ///< Along room x, metres.
    static constexpr float DEPTH = 5.0F;   ///< Along room z, metres.
    static constexpr float HEIGHT = 2.6F;  ///< Wall height, metres.
    /// Room coordinates of the corner at the room's -x and -z walls; the room spans WIDTH along +x and
    /// DEPTH along +z from here, so the room's origin stands 1.5 m from the -z wall in its middle.
    static constexpr float MIN_X = -3.0F;
    static constexpr float MIN_Z = -1.5F;
    /// Room z of the middles of the doors in the left (-x) and the right (+x) wall, metres.
    static constexpr float LEFT_DOOR_Z = 2.9F;
    static constexpr float RIGHT_DOOR_Z = 0.3F;
    static constexpr float DOOR_WIDTH = 0.9F;   ///< Metres.
    static constexpr float DOOR_HEIGHT = 2.0F;  ///< Metres.

    PassthroughRoom() = delete;

    /// The room as a root node "PassthroughRoom" on the room layer, placed through `origin`.
    static platform::Node& Build(platform::Scene& scene, const platform::TrackingOrigin& origin,
                                 const Materials& materials);
    /// The room's planes as a headset's room model lists them, in room coordinates: the floor, the
    /// four walls' inner faces, the two door frames and the window frame, each facing into the room.
    [[nodiscard]] static std::vector<platform::RoomElement> Planes();
    /// A translucent outline of the same room in its own frame: origin at the room's corner (MIN_X, 0,
    /// MIN_Z), +z along the -x wall and +x along the -z wall. Touching that corner and then a point
    /// along the -x wall as the second and third alignment points lays it over the room.
    static platform::Node& BuildModel(platform::Scene& scene, const Materials& materials);
};

}  // namespace roomevac
