#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "characters/EvacuationResults.h"
#include "platform/math/Vec2.h"

namespace roomevac {

/// One evacuation played headless, with the room it was played in. Floor coordinates: x and z of the
/// world, in metres, stored as (x, y) pairs.
struct EvaluatedRun {
    /// The floor area an obstacle stands on: its four corners in order around it.
    using Footprint = std::array<platform::Vec2, 4>;

    std::uint64_t seed = 0;
    float frameRate = 0.0F;  ///< Frames per second of game time; one trajectory sample each.
    float timeLimit = 0.0F;  ///< Seconds after which the run was given up.
    /// A person is out once this close to its exit along a complete path, metres: its stopping distance.
    float arrivalRadius = 0.0F;
    EvacuationResults results;
    std::vector<Footprint> obstacles;   ///< Footprints of the obstacles.
    std::vector<platform::Vec2> fires;  ///< Where the fires burn.
    float floorHeight = 0.0F;           ///< World y of the floor, metres.
    platform::Vec2 walkableMin;         ///< Lower corner of the walkable floor.
    platform::Vec2 walkableMax;         ///< Upper corner of the walkable floor.
};

}  // namespace roomevac
