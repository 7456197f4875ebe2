/*
 * Tests numbers against a range and words that range for messages, treating an infinite bound as
 * no bound.
 */
#include "content/SettingRange.h"

#include <cmath>
#include <sstream>

namespace roomevac {
namespace {

// Stream formatting drops trailing zeros: 60 gives "60" and 0.5 gives "0.5".
std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

bool SettingRange::Contains(double value) const {
    // Needed because an open end is an included infinity by default, which an infinite value would
    // otherwise satisfy.
    if (!std::isfinite(value)) {
        return false;
    }
    const bool aboveLowest = lowestIncluded ? value >= lowest : value > lowest;
    const bool belowHighest = highestIncluded ? value <= highest : value < highest;
    return aboveLowest && belowHighest;
}

bool SettingRange::IsBounded() const {
    return std::isfinite(lowest) || std::isfinite(highest);
}

std::string SettingRange::Text() const {
    if (!IsBounded()) {
        return "any finite value";
    }
    const std::string low = std::isfinite(lowest) ? Number(lowest) : "-inf";
    const std::string high = std::isfinite(highest) ? Number(highest) : "inf";
    // An infinite end gets a round bracket whatever its flag says: from 0 upwards reads "in [0,
    // inf)".
    return "in " + std::string(lowestIncluded && std::isfinite(lowest) ? "[" : "(") + low + ", " + high +
           (highestIncluded && std::isfinite(highest) ? "]" : ")");
}

}  // namespace roomevac
