#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sweep/SweepPlan.h"
#include "sweep/SweepPlanner.h"

namespace roomevac {

/// How one variant's run ended, as kept in its folder's status.json.
struct VariantStatus {
    bool done = false;     ///< `evaluate` ended well and wrote its summary.
    int exitCode = -1;     ///< -1 when it did not exit by itself.
    int signal = 0;        ///< The signal that ended it, 0 when none did.
    double seconds = 0.0;  ///< Wall-clock time of the run.
    std::string reason;    ///< Why it failed; empty when done.
};

/// The folder of a sweep:
///   plan.json                  every variant and what it varies
///   variants/0001/environment.json, log.txt, status.json, results/ (what `evaluate` writes)
///   sweep.csv, sweep.json, sweep.png   the merged results
class SweepFolder {
public:
    static constexpr const char* PLAN = "plan.json";
    static constexpr const char* ENVIRONMENT = "environment.json";
    static constexpr const char* LOG = "log.txt";
    static constexpr const char* STATUS = "status.json";
    static constexpr const char* RESULTS = "results";
    static constexpr const char* SUMMARY = "summary.json";

    explicit SweepFolder(std::filesystem::path root);

    [[nodiscard]] const std::filesystem::path& Root() const { return root; }
    [[nodiscard]] std::filesystem::path VariantDir(int id) const;

    /// Makes the folder for `planned` and writes its plan and every variant's environment. A folder
    /// that already holds a sweep is used only when `resume` is set and its plan is the same; any other
    /// folder must be empty or missing. Throws SweepError saying why the folder cannot be used.
    void Prepare(const SweepPlanner::Planned& planned, bool resume) const;
    /// The plan kept in the folder. Throws SweepError when there is none or it is unreadable.
    [[nodiscard]] SweepPlan ReadPlan() const;

    /// Whether the variant ended well and its summary is there and reads as JSON.
    [[nodiscard]] bool IsComplete(int id) const;
    /// Removes what an earlier, unfinished run of the variant left, before it runs again.
    void ClearResults(int id) const;
    void WriteStatus(int id, const VariantStatus& status) const;
    [[nodiscard]] std::optional<VariantStatus> ReadStatus(int id) const;
    /// The variant's summary.json, or none when it is missing or does not read as JSON.
    [[nodiscard]] std::optional<platform::Json> ReadSummary(int id) const;

private:
    std::filesystem::path root;
};

}  // namespace roomevac
