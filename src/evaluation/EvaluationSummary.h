#pragma once

#include <string>
#include <vector>

#include "evaluation/EvaluatedRun.h"
#include "platform/storage/Json.h"

namespace roomevac {

/// The results of one or more runs of an environment as summary.json and people.csv. Exits and people
/// are numbered from 1, in the order of the environment's destinations and characters.
class EvaluationSummary {
public:
    EvaluationSummary() = delete;

    /// The evacuation time, the exits' counts and flows as mean, minimum and maximum over `runs`, the
    /// people of the first run, and one entry per run. `runs` is not empty.
    [[nodiscard]] static platform::Json ToJson(const std::string& environment,
                                               const std::vector<EvaluatedRun>& runs);
    /// The trapped people of a run: {"count": N, "ids": [...]}.
    [[nodiscard]] static platform::Json TrappedToJson(const EvacuationResults& results);
    /// One person's figures: id, start, exitTime, trapped, exit, pathLength, meanSpeed, maxSpeed,
    /// waitingTime.
    [[nodiscard]] static platform::Json PersonToJson(const PersonResult& person);
    /// One run: start, everyoneOut, evacuationTime, lastPersonOut, exits with counts and flows, the
    /// egress curve as [time, people out] pairs and the people.
    [[nodiscard]] static platform::Json ResultsToJson(const EvacuationResults& results);
    /// One line per person and run, with a header line.
    [[nodiscard]] static std::string PeopleCsv(const std::vector<EvaluatedRun>& runs);
};

}  // namespace roomevac
