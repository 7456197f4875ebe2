#pragma once

#include <optional>
#include <vector>

#include "platform/storage/Json.h"

namespace roomevac {

/// Order statistics of a list of values.
class Distribution {
public:
    explicit Distribution(std::vector<double> values);

    [[nodiscard]] bool Empty() const { return sorted.empty(); }
    [[nodiscard]] std::size_t Size() const { return sorted.size(); }
    /// The `share` (0..1) quantile, interpolated between the closest ranks; none when empty.
    [[nodiscard]] std::optional<double> Quantile(double share) const;
    [[nodiscard]] std::optional<double> Mean() const;

    /// {"count", "min", "p10", "p25", "p50", "p75", "p90", "max", "mean"}; null figures when empty.
    [[nodiscard]] platform::Json ToJson() const;

private:
    std::vector<double> sorted;
};

}  // namespace roomevac
