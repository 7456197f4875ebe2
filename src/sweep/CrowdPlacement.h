#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math/Vec2.h"
#include "sweep/RoomLayout.h"
#include "sweep/SweepAxes.h"

namespace roomevac {

/// Places a crowd at random on the free floor of an area: clear of the obstacles, of each other and of
/// the exits, the same places for the same seed on every machine.
class CrowdPlacement {
public:
    static constexpr float BODY_RADIUS = 0.25F;         ///< metres
    static constexpr float SPACING = 0.6F;              ///< Least distance between two people, metres.
    static constexpr float OBSTACLE_CLEARANCE = 0.35F;  ///< Least distance to an obstacle, metres.
    static constexpr float EXIT_CLEARANCE = 1.0F;       ///< Least distance to an exit, metres.
    static constexpr int TRIES_PER_PERSON = 200;

    CrowdPlacement() = delete;

    /// `count` positions in `area` (clipped to the floor) of `room`, or none when that many do not fit
    /// within the tries.
    [[nodiscard]] static std::optional<std::vector<platform::Vec2>> Place(const RoomLayout& room,
                                                                          const FloorArea& area, int count,
                                                                          std::uint64_t seed);
};

}  // namespace roomevac
