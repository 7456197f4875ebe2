#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/Json.h"
#include "sweep/RoomLayout.h"
#include "sweep/SweepAxes.h"

namespace roomevac {

/// One run of a sweep: a value of each axis, and how `evaluate` is called for it.
struct PlannedVariant {
    int id = 0;             ///< From 1, in plan order; names the variant's folder.
    std::size_t fires = 0;  ///< Index into SweepPlan::fires.
    std::size_t closedExits = 0;
    std::size_t people = 0;
    std::uint64_t seed = 1;
    std::vector<std::string> arguments;  ///< `evaluate` options besides the file and --out.
    std::vector<int> openExits;          ///< The room's exit ids (from 1) that the variant keeps, in order.

    bool operator==(const PlannedVariant&) const = default;
};

/// Every variant of a sweep and what they vary, as kept in the sweep folder's plan.json: enough to run
/// any variant (its environment is already in its folder) and to merge the results without the sweep
/// file or the environment.
struct SweepPlan {
    std::string environment;      ///< The save file as named.
    std::string environmentHash;  ///< Of its bytes.
    RoomLayout room;
    std::vector<FireSetting> fires;
    std::vector<ExitClosure> closedExits;
    std::vector<PeopleSetting> people;
    std::vector<std::uint64_t> seeds;
    std::vector<PlannedVariant> variants;

    [[nodiscard]] platform::Json ToJson() const;
    /// Throws SweepError, starting with `where`, for a plan that is not as ToJson writes it.
    [[nodiscard]] static SweepPlan FromJson(const platform::Json& json, const std::string& where);
};

}  // namespace roomevac
