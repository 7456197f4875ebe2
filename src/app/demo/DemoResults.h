#pragma once

#include <string>
#include <vector>

#include "app/runner/RunReport.h"
#include "characters/EvacuationResults.h"
#include "platform/storage/Json.h"

namespace roomevac {

/// What the demo's evacuation came to, as the terminal, the closing panel and the results file show
/// it: people out, evacuation time, last person out, each exit's count and flow, each person's time.
class DemoResults {
public:
    DemoResults() = delete;

    /// File name of the results in the demo's folder.
    static constexpr const char* FILE = "results.json";

    /// The demo's evacuation: the first run of the report; none when the demo never started one.
    [[nodiscard]] static const EvacuationResults* RunOf(const RunReport& report);
    /// The parts of the one-line summary: the people, the time and who was last, then one per exit.
    [[nodiscard]] static std::vector<std::string> SummaryParts(const EvacuationResults& run);
    /// The parts joined into one line.
    [[nodiscard]] static std::string SummaryLine(const EvacuationResults& run);
    /// One line per person: when and through which exit it got out.
    [[nodiscard]] static std::vector<std::string> PersonLines(const EvacuationResults& run);
    /// The run's figures as the run report's `runs` entries have them, with the session's name and
    /// the number of runs the demo made.
    [[nodiscard]] static platform::Json ToJson(const RunReport& report, const EvacuationResults& run);
};

}  // namespace roomevac
