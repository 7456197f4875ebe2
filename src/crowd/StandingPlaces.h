#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "crowd/NeighbourGrid.h"
#include "platform/math/Vec2.h"

namespace roomevac {

/// Where someone who has stopped (out at an exit) may stand without standing in those who stopped before:
/// the free place nearest to where it stopped, a little more readily ahead than back the way it came.
class StandingPlaces {
public:
    /// A body already standing: its place on the floor (x, z) and its radius, metres.
    struct Taken {
        platform::Vec2 place;
        float radius = 0.0F;
    };

    /// Room kept between two bodies, metres. [Limit: >= 0]
    float gap = 0.05F;
    /// Farthest a place may lie from where one stopped, metres. [Limit: > 0]
    float reach = 3.0F;
    /// Extra cost of a metre back the way one came, beside the metre itself. [Limit: >= 0]
    float backWeight = 1.0F;

    /// The free place for a body of `radius` that stopped at `from` heading along `heading` (a unit
    /// vector, or zero): no closer to any of `taken` than both radii and the gap, and `standable` (it may
    /// stand there and get there straight from `from`). None when no such place lies within `reach`.
    [[nodiscard]] std::optional<platform::Vec2> Find(platform::Vec2 from, platform::Vec2 heading,
                                                     float radius, std::span<const Taken> taken,
                                                     const std::function<bool(platform::Vec2)>& standable);

private:
    std::vector<platform::Vec2> takenPlaces;  // kept to spare allocations
    NeighbourGrid grid;

    [[nodiscard]] bool IsFree(platform::Vec2 place, float radius, std::span<const Taken> taken,
                              float widest) const;
};

}  // namespace roomevac
