#pragma once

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
    };

    /// The names of the files written, in the order written.
    static constexpr std::array<const char*, 5> FILES{"summary.json", "people.csv", "trajectories.sqlite",
                                                      "egress.png", "paths.png"};

    /// Plays the runs and writes the files; returns the runs. Throws EvaluationError, before anything is
    /// written, for a file that is not a valid environment, and when the files cannot be written.
    static std::vector<EvaluatedRun> Run(const Options& options);
};

}  // namespace roomevac
