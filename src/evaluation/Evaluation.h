#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "evaluation/EvaluatedRun.h"
#include "platform/math/Vec2.h"

namespace roomevac {

/// `roomevac evaluate`: plays a saved environment headless one or more times and writes what happened
/// to a folder: summary.json, people.csv, trajectories.sqlite, egress.png and paths.png. The last
/// three show the first run.
class Evaluation {
public:
    /// Where the evaluation stands, for a progress bar.
    struct Progress {
        int run = 0;  ///< 1 for the first run.
        int runs = 0;
        float seconds = 0.0F;  ///< Game seconds since the start of this run.
        int out = 0;           ///< People out in this run.
        int people = 0;
    };

    struct Options {
        std::filesystem::path environment;      ///< The save file.
        std::vector<platform::Vec2> fires;      ///< Floor positions (x, z) of the fires, metres.
        std::filesystem::path outputDir = ".";  ///< Where the files go; made when missing.
        std::uint64_t seed = 1;                 ///< Seed of the first run; each further run adds 1.
        int runs = 1;                           ///< [Limit: >= 1]
        /// Scene settings by "Class.field" (e.g. "CrowdModel.timeGap"), applied to every run in order.
        std::vector<std::pair<std::string, nlohmann::json>> settings;
        std::function<void(const Progress&)> progress;  ///< May be empty.
        /// Told of what is noteworthy but not wrong, such as a fire outside the walkable floor; may be empty.
        std::function<void(const std::string&)> warning;
    };

    /// The names of the files written, in the order written; with several runs, each further run adds
    /// its own trajectory file (RunTrajectoryFile).
    static constexpr std::array<const char*, 5> FILES{"summary.json", "people.csv", "trajectories.sqlite",
                                                      "egress.png", "paths.png"};

    /// The trajectory file of run `run` (0 for the first): FILES[2] for the first, else
    /// "trajectories-seed<seed>.sqlite".
    [[nodiscard]] static std::string RunTrajectoryFile(std::size_t run, std::uint64_t seed);

    /// Plays the runs and writes the files; returns the runs. The fires are the options' or, when it
    /// has none, the environment's own. Throws EvaluationError, before anything is played, for a file
    /// that is not a valid environment and for an output folder that cannot be made or written; when a
    /// file cannot be written the output folder stays as it was. A fire beyond EnvironmentFile::MAX_REACH
    /// is refused; one outside the walkable floor is played (people still run away from it) and warned of.
    static std::vector<EvaluatedRun> Run(const Options& options);
};

}  // namespace roomevac
