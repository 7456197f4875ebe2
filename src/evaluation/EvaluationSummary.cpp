/*
 * Turns evaluated runs into the JSON tree of the summary and the text of the per-person table.
 * ToJson folds evacuation times, exit counts and flows of the runs into Statistics blocks, takes
 * fires, people, trapped and walkable area from the first run, and nests ResultsToJson for every
 * run. ResultsToJson in turn builds on TrappedToJson and PersonToJson, so a person looks the same
 * at both levels. Nothing here keeps state or touches a file. Missing values become null in the
 * JSON and empty fields in the table, and exit indices counted from 0 inside the program are
 * written counted from 1.
 */
#include "evaluation/EvaluationSummary.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "evaluation/WalkableArea.h"

namespace roomevac {
namespace {

platform::Json Optional(const std::optional<float>& value) {
    return value.has_value() ? platform::Json(*value) : platform::Json(nullptr);
}

/// Mean, minimum and maximum of the values that are there; null members when none is.
platform::Json Statistics(const std::vector<std::optional<float>>& values) {
    // Gaps are dropped before anything is computed, so they don't count as zero: 10, missing, 20
    // gives mean 15, min 10, max 20 and runs 2.
    std::vector<float> present;
    for (const std::optional<float>& value : values) {
        if (value.has_value()) {
            present.push_back(*value);
        }
    }
    // Without this return the mean would divide by zero and min_element would yield the end
    // iterator, which must not be dereferenced.
    if (present.empty()) {
        return {{"mean", nullptr}, {"min", nullptr}, {"max", nullptr}, {"runs", 0}};
    }
    // Summed in double so that many float values lose little to rounding; the mean is narrowed
    // again only at the end.
    double sum = 0.0;
    for (const float value : present) {
        sum += value;
    }
    // "runs" is the number of values present, which can be smaller than the number of runs
    // evaluated.
    return {{"mean", static_cast<float>(sum / static_cast<double>(present.size()))},
            {"min", *std::min_element(present.begin(), present.end())},
            {"max", *std::max_element(present.begin(), present.end())},
            {"runs", present.size()}};
}

}  // namespace

platform::Json EvaluationSummary::TrappedToJson(const EvacuationResults& results) {
    const std::vector<int> ids = results.TrappedIds();
    return {{"count", ids.size()}, {"ids", ids}};
}

// A negative exit index stands for no exit and becomes null; index 0 is written as exit 1.
platform::Json EvaluationSummary::PersonToJson(const PersonResult& person) {
    return {{"id", person.id},
            {"start", person.startTime},
            {"exitTime", Optional(person.exitTime)},
            {"trapped", person.trapped},
            {"exit", person.exit >= 0 ? platform::Json(person.exit + 1) : platform::Json(nullptr)},
            {"pathLength", person.pathLength},
            {"meanSpeed", person.meanSpeed},
            {"maxSpeed", person.maxSpeed},
            {"waitingTime", person.waitingTime}};
}

platform::Json EvaluationSummary::ResultsToJson(const EvacuationResults& results) {
    platform::Json exits = platform::Json::array();
    for (const ExitResult& exit : results.Exits()) {
        exits.push_back(
            {{"exit", exit.exit + 1},
             {"position", platform::Json::array({exit.position.x, exit.position.y, exit.position.z})},
             {"count", exit.count},
             {"flow", Optional(exit.flow)}});
    }
    platform::Json egress = platform::Json::array();
    for (const EgressPoint& point : results.EgressCurve()) {
        egress.push_back(platform::Json::array({point.time, point.out}));
    }
    platform::Json people = platform::Json::array();
    for (const PersonResult& person : results.people) {
        people.push_back(PersonToJson(person));
    }
    // Null when the results name no last person, hence the check before its id is read.
    const PersonResult* last = results.LastPersonOut();
    return {{"start", results.startTime},
            {"everyoneOut", results.EveryoneOut()},
            {"evacuationTime", Optional(results.EvacuationTime())},
            {"trapped", TrappedToJson(results)},
            {"lastPersonOut", last != nullptr ? platform::Json(last->id) : platform::Json(nullptr)},
            {"exits", exits},
            {"egressCurve", egress},
            {"people", people}};
}

namespace {

// Fixed three decimals, so 12.5 becomes 12.500. snprintf cuts text that exceeds the buffer and
// still terminates it, and the returned string is a copy that outlives the local array.
std::string Number(float value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.3f", static_cast<double>(value));
    return text.data();
}

}  // namespace

platform::Json EvaluationSummary::ToJson(const std::string& environment,
                                         const std::vector<EvaluatedRun>& runs) {
    // front() needs at least one run; the frame rate, time limit, fires and arrival radius written
    // below are read from this one and taken to hold for the others.
    const EvaluatedRun& first = runs.front();
    platform::Json fires = platform::Json::array();
    for (const platform::Vec2& fire : first.fires) {
        fires.push_back(platform::Json::array({fire.x, 0.0F, fire.y}));  // on the floor, world axes
    }

    std::vector<std::optional<float>> times;
    times.reserve(runs.size());
    for (const EvaluatedRun& run : runs) {
        // A run without an evacuation time adds a gap that Statistics skips, so the mean covers
        // just the runs that have one.
        times.push_back(run.results.EvacuationTime());
    }
    platform::Json exits = platform::Json::array();
    // The first run decides which exits are listed; an exit found only in a later run gets no
    // entry.
    const std::vector<ExitResult> firstExits = first.results.Exits();
    for (const ExitResult& exit : firstExits) {
        std::vector<std::optional<float>> counts;
        std::vector<std::optional<float>> flows;
        for (const EvaluatedRun& run : runs) {
            const std::vector<ExitResult> each = run.results.Exits();
            // The exit's own index picks its counterpart in the other runs, so their lists must be
            // ordered by that index.
            const auto k = static_cast<std::size_t>(exit.exit);
            // A run with too few exits adds a gap, not a count of 0 that would pull the mean down.
            // Counts are converted to float to share Statistics with the flows.
            counts.emplace_back(k < each.size() ? std::optional<float>(static_cast<float>(each[k].count))
                                                : std::nullopt);
            flows.push_back(k < each.size() ? each[k].flow : std::nullopt);
        }
        exits.push_back(
            {{"exit", exit.exit + 1},
             {"id", exit.exit + 1},
             {"position", platform::Json::array({exit.position.x, exit.position.y, exit.position.z})},
             {"arrivalRadius", first.arrivalRadius},
             {"count", Statistics(counts)},
             {"flow", Statistics(flows)}});
    }
    // True only if everyone got out in every run, whereas "trapped" below describes the first run
    // alone; the two can therefore differ in what they suggest.
    const bool everyoneOut = std::all_of(runs.begin(), runs.end(),
                                         [](const EvaluatedRun& run) { return run.results.EveryoneOut(); });
    platform::Json people = platform::Json::array();
    for (const PersonResult& person : first.results.people) {
        people.push_back(PersonToJson(person));
    }
    platform::Json runList = platform::Json::array();
    for (const EvaluatedRun& run : runs) {
        platform::Json entry = {{"seed", run.seed}};
        platform::Json results = ResultsToJson(run.results);
        results.erase("people");  // the first run's are above, every run's in people.csv
        // Merges the run's figures into the entry beside its seed, giving one flat object per run.
        entry.update(results);
        runList.push_back(entry);
    }
    const WalkableArea walkable = WalkableArea::Of(first);
    platform::Json pieces = platform::Json::array();
    for (const WalkableArea::Piece& piece : walkable.pieces) {
        pieces.push_back({{"area", piece.area}, {"people", piece.people}, {"exits", piece.exits}});
    }
    // A negative written index means that there is none and becomes null. The pieces and both
    // people counts come from the first run's floor.
    const platform::Json walkableArea = {
        {"pieces", pieces},
        {"written", walkable.written >= 0 ? platform::Json(walkable.written) : platform::Json(nullptr)},
        {"peopleWithoutExit", walkable.noExit},
        {"peopleOffFloor", walkable.offFloor}};
    // "people" is a head count here, while in ResultsToJson the same key holds the list of
    // persons; that list is called "personResults" at this level.
    return {{"environment", environment},
            {"runs", runs.size()},
            {"frameRate", first.frameRate},
            {"timeLimit", first.timeLimit},
            {"fires", fires},
            {"people", first.results.people.size()},
            {"everyoneOut", everyoneOut},
            {"evacuationTime", Statistics(times)},
            {"trapped", TrappedToJson(first.results)},
            {"exits", exits},
            {"walkableArea", walkableArea},
            {"personResults", people},
            {"runResults", runList}};
}

// Rows follow the order of the runs, then of the people in them, with runs counted from 1. Someone
// who left at 12.5 s through exit index 0 gets the fields 12.500 and 1; for someone without an
// exit time or exit those fields stay empty, but their commas remain so that the columns line up.
std::string EvaluationSummary::PeopleCsv(const std::vector<EvaluatedRun>& runs) {
    std::string csv =
        "run,seed,id,run_start_clock_s,exit_time_s,exit,trapped,path_length_m,mean_speed_m_s,max_speed_m_s,"
        "waiting_time_s\n";
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (const PersonResult& person : runs[r].results.people) {
            csv += std::to_string(r + 1) + "," + std::to_string(runs[r].seed) + "," +
                   std::to_string(person.id) + "," + Number(person.startTime) + "," +
                   (person.exitTime.has_value() ? Number(*person.exitTime) : std::string()) + "," +
                   (person.exit >= 0 ? std::to_string(person.exit + 1) : std::string()) + "," +
                   (person.trapped ? "1" : "0") + "," + Number(person.pathLength) + "," +
                   Number(person.meanSpeed) + "," + Number(person.maxSpeed) + "," +
                   Number(person.waitingTime) + "\n";
        }
    }
    return csv;
}

}  // namespace roomevac
