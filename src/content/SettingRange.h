#pragma once

#include <limits>
#include <string>

namespace roomevac {

/// The values a number setting takes: a lower and an upper bound, each one included or not. Declared
/// with the setting, so that a value outside it is refused before the scene starts rather than
/// breaking a run later.
struct SettingRange {
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    bool lowestIncluded = true;
    bool highestIncluded = true;

    /// [lowest, highest].
    static constexpr SettingRange Between(double lowest, double highest) {
        return {lowest, highest, true, true};
    }
    /// (lowest, highest]: for a quantity that must not be zero, such as an interval or a speed.
    static constexpr SettingRange AboveUpTo(double lowest, double highest) {
        return {lowest, highest, false, true};
    }
    /// Every finite value (a seed).
    static constexpr SettingRange Any() { return {}; }

    [[nodiscard]] bool Contains(double value) const;
    [[nodiscard]] bool IsBounded() const;
    /// "in [0, 60]", "in (0, 10]"; "any finite value" for Any(). For messages and listings.
    [[nodiscard]] std::string Text() const;
};

}  // namespace roomevac
