/*
 * Works out the figures of a run from its recorded people on request. Nothing is cached, so an
 * answer given during a run reflects the arrivals so far. A person counts as arrived once exitTime
 * holds a value, and the queries rest on that or on the trapped flag. EvacuationTime combines
 * Settled with LastPersonOut, and Exits calls EgressCurve once per destination.
 */
#include "characters/EvacuationResults.h"

#include <algorithm>

namespace roomevac {

bool EvacuationResults::EveryoneOut() const {
    return std::all_of(people.begin(), people.end(),
                       [](const PersonResult& person) { return person.exitTime.has_value(); });
}

bool EvacuationResults::Settled() const {
    return std::all_of(people.begin(), people.end(), [](const PersonResult& person) {
        return person.exitTime.has_value() || person.trapped;
    });
}

std::optional<float> EvacuationResults::EvacuationTime() const {
    const PersonResult* last = LastPersonOut();
    // Settled is true for an empty list, since all_of finds nobody to object, and last is null
    // when everyone is trapped.
    if (people.empty() || !Settled() || last == nullptr) {
        return std::nullopt;
    }
    return last->exitTime;
}

std::vector<int> EvacuationResults::TrappedIds() const {
    std::vector<int> ids;
    for (const PersonResult& person : people) {
        if (person.trapped) {
            ids.push_back(person.id);
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

const PersonResult* EvacuationResults::LastPersonOut() const {
    const PersonResult* last = nullptr;
    for (const PersonResult& person : people) {
        // With equal times the later person in the list wins, because of the >=.
        if (person.exitTime.has_value() && (last == nullptr || *person.exitTime >= *last->exitTime)) {
            last = &person;
        }
    }
    return last;
}

std::vector<EgressPoint> EvacuationResults::EgressCurve(std::optional<int> exit) const {
    std::vector<float> times;
    for (const PersonResult& person : people) {
        if (person.exitTime.has_value() && (!exit.has_value() || person.exit == *exit)) {
            times.push_back(*person.exitTime);
        }
    }
    std::sort(times.begin(), times.end());
    std::vector<EgressPoint> curve;
    curve.reserve(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        curve.push_back({times[i], static_cast<int>(i + 1)});
    }
    return curve;
}

std::vector<ExitResult> EvacuationResults::Exits() const {
    std::vector<ExitResult> result;
    for (std::size_t k = 0; k < exits.size(); ++k) {
        ExitResult entry;
        entry.exit = static_cast<int>(k);
        entry.position = exits[k];
        for (const EgressPoint& point : EgressCurve(entry.exit)) {
            entry.exitTimes.push_back(point.time);
        }
        entry.count = static_cast<int>(entry.exitTimes.size());
        if (entry.count >= 2) {
            // The time gaps between the arrivals: the first arrival opens the span, it does not count in it.
            const float span = entry.exitTimes.back() - entry.exitTimes.front();
            // Arrivals at the same moment leave a span of 0, and flow then stays empty instead of
            // dividing by it. Arrivals at 4, 6 and 9 s give 2 / 5 = 0.4 persons/s.
            if (span > 0.0F) {
                entry.flow = static_cast<float>(entry.count - 1) / span;
            }
        }
        result.push_back(std::move(entry));
    }
    return result;
}

}  // namespace roomevac
