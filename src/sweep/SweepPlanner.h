#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/Vec2.h"
#include "sweep/SweepEnvironment.h"
#include "sweep/SweepPlan.h"

namespace roomevac {

/// Turns a sweep file into its plan and writes each variant's environment.
class SweepPlanner {
public:
    /// A plan with what its variants are made of.
    // NOLINTNEXTLINE(bugprone-exception-escape): its implicit move is as noexcept as its members' moves
    struct Planned {
        SweepPlan plan;
        SweepEnvironment environment;
        std::vector<std::vector<platform::Vec2>> crowds;  ///< Per people value; empty for "saved".
    };

    SweepPlanner() = delete;

    /// Reads the sweep file and its environment, places the crowds and lists every variant. Throws
    /// SweepError naming the file and member of the first thing that is wrong.
    [[nodiscard]] static Planned Plan(const std::filesystem::path& sweepFile);

    /// The save file a variant plays: the environment with the variant's exits closed, its crowd in
    /// place of the saved characters and, unless it keeps the saved fires, none of them.
    [[nodiscard]] static std::string VariantEnvironment(const Planned& planned,
                                                        const PlannedVariant& variant);
};

}  // namespace roomevac
