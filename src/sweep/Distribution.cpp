/*
 * Summarises a list of numbers by sorting it once on construction, so that each quantile is then
 * read straight from its rank. An empty list has no figures, which ToJson writes as null beside a
 * count of 0.
 */
#include "sweep/Distribution.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace roomevac {

Distribution::Distribution(std::vector<double> values) : sorted(std::move(values)) {
    std::sort(sorted.begin(), sorted.end());
}

std::optional<double> Distribution::Quantile(double share) const {
    if (sorted.empty()) {
        return std::nullopt;
    }
    // Four values at share 0.5 give rank 1.5, the midpoint of the second and third. The empty
    // check above matters here, as size() - 1 would wrap.
    const double rank = std::clamp(share, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    // At share 1 there is no next value, so the last one stands for both ends.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (rank - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

std::optional<double> Distribution::Mean() const {
    if (sorted.empty()) {
        return std::nullopt;
    }
    return std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
}

platform::Json Distribution::ToJson() const {
    const auto figure = [](std::optional<double> value) {
        return value.has_value() ? platform::Json(static_cast<float>(*value)) : platform::Json(nullptr);
    };
    return {{"count", sorted.size()},        {"min", figure(Quantile(0.0))}, {"p10", figure(Quantile(0.1))},
            {"p25", figure(Quantile(0.25))}, {"p50", figure(Quantile(0.5))}, {"p75", figure(Quantile(0.75))},
            {"p90", figure(Quantile(0.9))},  {"max", figure(Quantile(1.0))}, {"mean", figure(Mean())}};
}

}  // namespace roomevac
