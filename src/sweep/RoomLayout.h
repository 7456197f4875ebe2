#pragma once

#include <array>
#include <vector>

#include "persistence/SaveData.h"
#include "platform/math/Vec2.h"
#include "platform/storage/Json.h"
#include "sweep/SweepAxes.h"

namespace roomevac {

/// The floor plan of a saved environment in the file's own frame, the frame `evaluate` plays it in:
/// floor (x, z) in metres.
struct RoomLayout {
    using Footprint = std::array<platform::Vec2, 4>;  ///< Corners in order around an obstacle.

    std::vector<Footprint> obstacles;
    std::vector<platform::Vec2> exits;   ///< In the order of the file's destinations.
    std::vector<platform::Vec2> people;  ///< Where the saved characters stand.
    FloorArea floor;                     ///< The walkable floor of a headless run.

    /// The plan of `data`.
    [[nodiscard]] static RoomLayout Of(const SaveData& data);

    /// Whether `point` lies inside an obstacle's footprint or closer to one than `clearance` metres.
    [[nodiscard]] bool NearObstacle(platform::Vec2 point, float clearance) const;
    /// The rectangle around everything on the plan.
    [[nodiscard]] FloorArea Extent() const;

    [[nodiscard]] platform::Json ToJson() const;
    /// Throws platform::JsonError for a member that is missing or not as ToJson writes it.
    [[nodiscard]] static RoomLayout FromJson(const platform::Json& json);
};

}  // namespace roomevac
