#pragma once

#include <string>
#include <vector>

#include "platform/storage/Json.h"
#include "sweep/SweepFolder.h"
#include "sweep/SweepPlan.h"
#include "sweep/SweepResults.h"

namespace roomevac {

/// Merges the variants' results of a sweep folder into sweep.csv, sweep.json and sweep.png.
class SweepMerge {
public:
    static constexpr std::array<const char*, 3> FILES{"sweep.csv", "sweep.json", "sweep.png"};

    /// What a merge found.
    struct Outcome {
        int variants = 0;
        int done = 0;
        int failed = 0;
        int missing = 0;
    };

    SweepMerge() = delete;

    /// Reads every variant's results and writes the three files into the folder. Throws SweepError
    /// when the folder holds no sweep or a file cannot be written.
    static Outcome Write(const SweepFolder& folder);

    /// One line per variant: its axes, its people, who got out, the trapped, the evacuation time and
    /// the people out per exit of the room; with a header line.
    [[nodiscard]] static std::string Csv(const SweepPlan& plan, const std::vector<VariantResult>& results);
    /// The evacuation time's distribution over all variants and per value of each axis, and the
    /// variants that came out worst.
    [[nodiscard]] static platform::Json Distributions(const SweepPlan& plan,
                                                      const std::vector<VariantResult>& results);
};

}  // namespace roomevac
