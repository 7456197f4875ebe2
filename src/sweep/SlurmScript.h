#pragma once

#include <filesystem>
#include <string>

namespace roomevac {

/// The sbatch job-array script of a prepared sweep folder: array task K runs block K of the variants
/// through `roomevac sweep task`, the same per-variant run as `sweep run`.
class SlurmScript {
public:
    static constexpr const char* FILE = "sweep.sbatch";
    static constexpr const char* LOGS = "slurm";  ///< Folder of the tasks' logs, inside the sweep folder.
    /// Slurm's usual MaxArraySize is 1001: indices 0..1000.
    static constexpr int MAX_TASKS = 1000;

    struct Options {
        std::filesystem::path program;  ///< Absolute path of roomevac.
        std::filesystem::path folder;   ///< Absolute path of the sweep folder.
        int variants = 0;
        int perTask = 1;        ///< Variants per array task. [Limit: >= 1]
        int cpusPerTask = 1;    ///< Variants a task runs at a time. [Limit: >= 1]
        std::string partition;  ///< Empty: the cluster's default.
        std::string timeLimit;  ///< Slurm's time format; empty: the partition's default.
    };

    SlurmScript() = delete;

    /// The array tasks `variants` take at `perTask` each.
    [[nodiscard]] static int Tasks(int variants, int perTask);
    /// The fewest variants per task that keep the array within MAX_TASKS.
    [[nodiscard]] static int DefaultPerTask(int variants);
    /// The script. Throws SweepError for a path or option that cannot stand in an #SBATCH line.
    [[nodiscard]] static std::string Text(const Options& options);
    /// `text` quoted for the shell.
    [[nodiscard]] static std::string Quote(const std::string& text);
};

}  // namespace roomevac
