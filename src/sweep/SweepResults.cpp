/*
 * Turns the status and summary of each variant into one result, in plan order, so results and
 * variants can be matched by position. Read decides whether a variant is done, failed or missing,
 * and FromSummary extracts the figures of a finished one. Exit counts are translated from the
 * variant's own numbering to the room's, which makes variants with different closures comparable.
 */
#include "sweep/SweepResults.h"

namespace roomevac {
namespace {

using platform::Json;

// Null or text gives no value, which keeps an absent time distinct from a time of zero.
std::optional<float> NumberOf(const Json& json) {
    if (json.is_number()) {
        return json.get<float>();
    }
    return std::nullopt;
}

/// A trapped member as a count: a number, a list of ids, or an object with a count.
std::optional<int> TrappedCount(const Json& json) {
    if (json.is_number_integer()) {
        return json.get<int>();
    }
    // An empty list is a known count of 0, unlike the nullopt below, which lets the caller try
    // another source.
    if (json.is_array()) {
        return static_cast<int>(json.size());
    }
    if (json.is_object() && json.contains("count") && json["count"].is_number_integer()) {
        return json["count"].get<int>();
    }
    return std::nullopt;
}

}  // namespace

std::string VariantResult::StateName() const {
    switch (state) {
        case State::done:
            return "done";
        case State::failed:
            return "failed";
        default:
            return "missing";
    }
}

VariantResult SweepResults::FromSummary(const Json& summary, const PlannedVariant& variant,
                                        std::size_t roomExits) {
    VariantResult result;
    result.id = variant.id;
    result.state = VariantResult::State::done;
    // An exit that is closed or not listed stays without a value, while one listed with a count of
    // 0 gets 0.
    result.exitOut.assign(roomExits, std::nullopt);
    if (summary.contains("people") && summary["people"].is_number_integer()) {
        result.people = summary["people"].get<int>();
    }
    // Only the first run is used. The empty object stands in when there is none, so the lookups
    // below simply find nothing.
    const Json run =
        summary.contains("runResults") && summary["runResults"].is_array() && !summary["runResults"].empty()
            ? summary["runResults"][0]
            : Json::object();
    if (run.contains("exits") && run["exits"].is_array()) {
        for (const Json& exit : run["exits"]) {
            const int number = exit.value("exit", 0);
            const int count =
                exit.contains("count") && exit["count"].is_number_integer() ? exit["count"].get<int>() : 0;
            // Added before the exit is matched, so people leaving by an exit with an unknown
            // number still count as out.
            result.out += count;
            // The variant's exits are the room's open ones, in order.
            if (number >= 1 && number <= static_cast<int>(variant.openExits.size())) {
                // With open exits 1 and 3, a count of 14 at exit 2 belongs to room exit 3 and
                // lands in exitOut[2].
                const int roomExit = variant.openExits[static_cast<std::size_t>(number - 1)];
                if (roomExit >= 1 && roomExit <= static_cast<int>(roomExits)) {
                    result.exitOut[static_cast<std::size_t>(roomExit - 1)] = count;
                }
            }
        }
    }
    result.evacuationTime = run.contains("evacuationTime") ? NumberOf(run["evacuationTime"]) : std::nullopt;
    std::optional<int> trapped;
    // The run is asked before the summary, and the first readable count wins.
    for (const Json* holder : {&run, &summary}) {
        if (!trapped.has_value() && holder->contains("trapped")) {
            trapped = TrappedCount((*holder)["trapped"]);
        }
    }
    // Without a count, whoever did not get out is trapped: 20 people and 17 out give 3. The floor
    // of 0 matters when the number of people is absent and stays below the number out.
    result.trapped = trapped.value_or(std::max(0, result.people - result.out));
    return result;
}

std::vector<VariantResult> SweepResults::Read(const SweepFolder& folder, const SweepPlan& plan) {
    std::vector<VariantResult> results;
    for (const PlannedVariant& variant : plan.variants) {
        const std::optional<VariantStatus> status = folder.ReadStatus(variant.id);
        // The summary is read only for a done status. A done variant without a summary therefore
        // ends up as failed below, and one without any status as missing.
        const std::optional<Json> summary =
            status.has_value() && status->done ? folder.ReadSummary(variant.id) : std::nullopt;
        if (summary.has_value()) {
            results.push_back(FromSummary(*summary, variant, plan.room.exits.size()));
            continue;
        }
        VariantResult absent;
        absent.id = variant.id;
        absent.state = status.has_value() ? VariantResult::State::failed : VariantResult::State::missing;
        // Sized like a finished result, so exitOut can be indexed by room exit whatever the state.
        absent.exitOut.assign(plan.room.exits.size(), std::nullopt);
        results.push_back(absent);
    }
    return results;
}

}  // namespace roomevac
