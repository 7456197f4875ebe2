#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sweep/SweepFolder.h"
#include "sweep/SweepPlan.h"

namespace roomevac {

/// What one variant's summary.json says, in the room's own exit numbering.
struct VariantResult {
    enum class State { done, failed, missing };

    int id = 0;
    State state = State::missing;
    int people = 0;
    int out = 0;      ///< People who reached an exit.
    int trapped = 0;  ///< The summary's trapped count where it gives one; else the people not out.
    std::optional<float> evacuationTime;      ///< Seconds; none unless the summary gives one.
    std::vector<std::optional<int>> exitOut;  ///< People out per room exit; none for a closed one.

    /// "done", "failed" or "missing".
    [[nodiscard]] std::string StateName() const;
    /// Whether it has figures and nobody was left behind.
    [[nodiscard]] bool EveryoneOut() const { return state == State::done && trapped == 0 && out == people; }
};

/// Reads every variant's results from a sweep folder.
class SweepResults {
public:
    SweepResults() = delete;

    [[nodiscard]] static std::vector<VariantResult> Read(const SweepFolder& folder, const SweepPlan& plan);
    /// One variant's figures from its summary.json.
    [[nodiscard]] static VariantResult FromSummary(const platform::Json& summary,
                                                   const PlannedVariant& variant, std::size_t roomExits);
};

}  // namespace roomevac
