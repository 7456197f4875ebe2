#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "evaluation/EvaluatedRun.h"
#include "persistence/SaveData.h"
#include "platform/math/Vec2.h"

namespace roomevac {

/// Plays one evacuation of a saved environment headless on the default scene, as fast as the machine
/// allows: the environment is rebuilt in its file's own frame, the fires are lit, everyone flees, and
/// the run ends when everyone has arrived or the time limit has passed. The walkable floor is the default
/// one, grown with a margin to hold every obstacle, person and exit beyond it, so that a room of any size
/// (up to what the navigation mesh takes, about 100 m a side) can be evaluated.
class HeadlessEvacuation {
public:
    /// Where a run stands: seconds since its start and how many people are out.
    using Progress = std::function<void(float seconds, int out, int people)>;

    struct Setup {
        std::vector<platform::Vec2> fires;  ///< Floor positions (x, z) of the fires, metres.
        std::uint64_t seed = 0;             ///< Seed of the scene's random choices.
        float frameRate = 72.0F;            ///< Frames per second of game time. [Limit: > 0]
        float timeLimit = 600.0F;           ///< Seconds of game time before the run is given up. [> 0]
        Progress progress;                  ///< Told about once a second of game time; may be empty.
        /// Scene settings by "Class.field", applied in order before the scene starts.
        std::vector<std::pair<std::string, nlohmann::json>> settings;
    };

    /// Metres of floor kept around what the environment holds beyond the default floor.
    static constexpr float FLOOR_MARGIN = 2.0F;

    /// Plays the run. Throws platform::StorageError when no temporary directory can be made, and
    /// EvaluationError for a setting that does not apply.
    [[nodiscard]] static EvaluatedRun Run(const SaveData& environment, const Setup& setup);
};

}  // namespace roomevac
