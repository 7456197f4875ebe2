/*
 * Turns the first run of a report into display text and JSON. SummaryParts builds the overall
 * sentence and a part for each exit, SummaryLine joins these, and PersonLines gives a line for
 * each person. Missing times are put into words or left out, not printed as numbers.
 */
#include "app/demo/DemoResults.h"

#include <array>
#include <cstdio>

#include "evaluation/EvaluationSummary.h"

namespace roomevac {
namespace {

std::string Fixed(float value, const char* unit) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.2f %s", static_cast<double>(value), unit);
    return text.data();
}

std::string People(int count) {
    return std::to_string(count) + (count == 1 ? " person" : " people");
}

// Exits are numbered from 0 in the results and from 1 in the text, so index 0 reads "exit 1". The
// flow is left out when there is none.
std::string ExitPart(const ExitResult& exit) {
    std::string part = "exit " + std::to_string(exit.exit + 1) + ": " + People(exit.count);
    if (exit.flow.has_value()) {
        part += ", " + Fixed(*exit.flow, "persons/s");
    }
    return part;
}

}  // namespace

// The pointer refers into the report and is valid only while its runs stay in place; null means
// there are none.
const EvacuationResults* DemoResults::RunOf(const RunReport& report) {
    return report.runs.empty() ? nullptr : &report.runs.front();
}

std::vector<std::string> DemoResults::SummaryParts(const EvacuationResults& run) {
    int out = 0;
    for (const PersonResult& person : run.people) {
        out += person.exitTime.has_value() ? 1 : 0;
    }
    std::string people = "Results: " + std::to_string(out) + " of " +
                         People(static_cast<int>(run.people.size())) + " out, evacuation time ";
    const std::optional<float> time = run.EvacuationTime();
    people += time.has_value() ? Fixed(*time, "s") : std::string("none (not everyone got out)");
    // Null when there is nobody to name, and this piece is then left out.
    if (const PersonResult* last = run.LastPersonOut()) {
        people += ", last person out: " + std::to_string(last->id) + " at " + Fixed(*last->exitTime, "s");
    }
    std::vector<std::string> parts{people};
    for (const ExitResult& exit : run.Exits()) {
        parts.push_back(ExitPart(exit));
    }
    return parts;
}

std::string DemoResults::SummaryLine(const EvacuationResults& run) {
    std::string line;
    // The separator goes before each part but the first.
    for (const std::string& part : SummaryParts(run)) {
        line += (line.empty() ? "" : "; ") + part;
    }
    return line;
}

std::vector<std::string> DemoResults::PersonLines(const EvacuationResults& run) {
    std::vector<std::string> lines;
    for (const PersonResult& person : run.people) {
        std::string line = "Person " + std::to_string(person.id) + ": ";
        if (person.exitTime.has_value()) {
            line += "out at " + Fixed(*person.exitTime, "s") + " through exit " +
                    std::to_string(person.exit + 1) + ", " + Fixed(person.pathLength, "m") + " walked";
        } else {
            line += "not out";
        }
        lines.push_back(line);
    }
    return lines;
}

// The run count covers the whole report, while the results merged in at the same level are those
// of one run.
platform::Json DemoResults::ToJson(const RunReport& report, const EvacuationResults& run) {
    platform::Json results = {{"session", report.session}, {"runs", report.runs.size()}};
    results.update(EvaluationSummary::ResultsToJson(run));
    return results;
}

}  // namespace roomevac
