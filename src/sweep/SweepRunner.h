#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sweep/SweepFolder.h"
#include "sweep/SweepPlan.h"

namespace roomevac {

/// Runs variants of a prepared sweep folder, each as its own `evaluate` process in its own folder,
/// a number of them at a time. A variant that fails (or crashes) loses only itself.
class SweepRunner {
public:
    /// Where the run stands, after each variant that ends.
    struct Progress {
        int total = 0;  ///< Variants to run in this call (complete ones not counted).
        int done = 0;
        int failed = 0;
        int running = 0;
        double seconds = 0.0;               ///< Wall-clock time since the start.
        std::optional<double> secondsLeft;  ///< None until a variant has ended.
    };
    struct Failure {
        int id = 0;
        std::string reason;
        std::filesystem::path log;
    };
    struct Options {
        std::filesystem::path program;                  ///< The roomevac program that evaluates each variant.
        int jobs = 1;                                   ///< [Limit: >= 1]
        std::function<void(const Progress&)> progress;  ///< May be empty.
        std::function<void(const Failure&)> failed;     ///< May be empty.
        std::function<bool()> stopRequested;            ///< May be empty; when true, no more start.
    };
    struct Outcome {
        int complete = 0;  ///< Already complete before this call, skipped.
        int done = 0;
        int failed = 0;
        int notRun = 0;  ///< Left, or stopped while running, when a stop was asked for.
        double seconds = 0.0;
        std::vector<Failure> failures;
    };

    SweepRunner() = delete;

    /// Runs the variants `ids` of `plan` that are not complete yet. Throws SweepError when a process
    /// cannot be started at all.
    static Outcome Run(const SweepFolder& folder, const SweepPlan& plan, const std::vector<int>& ids,
                       const Options& options);

    /// The arguments `evaluate` gets for a variant, run in the variant's folder.
    [[nodiscard]] static std::vector<std::string> EvaluateCommand(const PlannedVariant& variant);
};

}  // namespace roomevac
