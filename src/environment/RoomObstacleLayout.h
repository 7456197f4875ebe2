#pragma once

#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/xr/RoomModel.h"

namespace roomevac {

/// The obstacles and exits that a room model stands for: a box behind every stretch of wall between
/// its door frames, a box around every piece of furniture, and an exit a little outside each door
/// frame. Every box stands on the floor and is shaped as an obstacle of the three-corner placement.
struct RoomObstacleLayout {
    struct Settings {
        float floorHeight = 0.0F;    ///< World y the boxes stand on and the exits lie at, metres.
        float wallThickness = 0.1F;  ///< Depth of a wall's box behind its plane, metres. [Limit: > 0]
        float exitDistance = 2.0F;   ///< How far outside its door frame an exit lies, metres. [Limit: >= 0]
        /// Farthest a door frame may stand off its wall's plane and still open it, metres.
        float doorPlaneTolerance = 0.3F;
        float minWallPiece = 0.05F;  ///< Shorter stretches of wall beside a door are left out, metres.
        /// How far each box stands clear of the surfaces it stands for, on every side but the floor,
        /// metres: a box drawn over the room's own wall or furniture must not share its faces.
        float clearance = 0.0F;
    };

    /// An obstacle's root as the placement leaves it: its origin at the front right corner on the
    /// floor, turned about the vertical only, local scale (front edge, height, side edge).
    struct Box {
        platform::Vec3 position;
        platform::Quat rotation;
        platform::Vec3 scale;
    };

    std::vector<Box> obstacles;
    std::vector<platform::Vec3> exits;

    /// Walls (with their door frames), furniture boxes and door frames of `elements`; floor, ceiling
    /// and window frames make nothing.
    [[nodiscard]] static RoomObstacleLayout FromElements(const std::vector<platform::RoomElement>& elements,
                                                         const Settings& settings);
    /// Whether the element is a piece of furniture: it has a box and is no part of the room's shell.
    [[nodiscard]] static bool IsFurniture(const platform::RoomElement& element);
};

}  // namespace roomevac
