#pragma once

namespace roomevac {

/// The layer numbers of the default scene and the masks made from them. Nothing outside the scene
/// content knows these numbers: managers get their masks as settings.
class Layers {
public:
    Layers() = delete;

    static constexpr int DEFAULT = 0;
    static constexpr int UI = 5;                         ///< Panels, menu and tooltips.
    static constexpr int FLOOR = 8;                      ///< The virtual floor's collider.
    static constexpr int OBSTACLE = 9;                   ///< Obstacle bodies (picking).
    static constexpr int OBSTACLE_TOP = 10;              ///< Obstacle tops (fires keep the pointed height).
    static constexpr int OBSTACLE_HEIGHT_CUBE = 11;      ///< The height cube of the obstacle height step.
    static constexpr int CHARACTER = 12;                 ///< Character bodies (picking).
    static constexpr int CHARACTER_HEIGHT_CAPSULE = 13;  ///< The height capsule of the character height step.
    static constexpr int REWIND_TRAIL = 14;              ///< Trail tubes around recorded paths.
    static constexpr int ROOM = 15;                      ///< The passthrough stand-in room; visual only.
    static constexpr int HEAD_MODEL = 16;  ///< The user's head as others see it; the head camera does not.

    // Masks (bit n: layer n), as the managers' int masks take them.

    static constexpr int UI_MASK = 1 << UI;
    static constexpr int FLOOR_MASK = 1 << FLOOR;
    static constexpr int OBSTACLE_MASK = 1 << OBSTACLE;
    static constexpr int OBSTACLE_TOP_MASK = 1 << OBSTACLE_TOP;
    static constexpr int OBSTACLE_HEIGHT_CUBE_MASK = 1 << OBSTACLE_HEIGHT_CUBE;
    static constexpr int CHARACTER_MASK = 1 << CHARACTER;
    static constexpr int CHARACTER_HEIGHT_CAPSULE_MASK = 1 << CHARACTER_HEIGHT_CAPSULE;
    static constexpr int REWIND_TRAIL_MASK = 1 << REWIND_TRAIL;
    static constexpr int ROOM_MASK = 1 << ROOM;
    static constexpr int HEAD_MODEL_MASK = 1 << HEAD_MODEL;
    /// Fires stand on the floor or on obstacles: a hit on an obstacle's side puts the fire on the floor
    /// below it, a hit on its top keeps the top's height.
    static constexpr int FIRE_SPAWN_MASK = FLOOR_MASK | OBSTACLE_MASK | OBSTACLE_TOP_MASK;
};

}  // namespace roomevac
