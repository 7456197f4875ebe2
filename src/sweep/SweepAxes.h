#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/Vec2.h"

namespace roomevac {

/// A rectangle of the floor, (x, z) in metres in the environment file's frame.
struct FloorArea {
    platform::Vec2 min;
    platform::Vec2 max;

    [[nodiscard]] bool Contains(platform::Vec2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    bool operator==(const FloorArea&) const = default;
};

/// One value of the fire axis: what burns in a variant.
struct FireSetting {
    enum class Kind {
        none,   ///< No fire, whatever the file holds.
        saved,  ///< The fires saved with the environment, if any.
        placed  ///< The fires at `positions`.
    };
    Kind kind = Kind::none;
    std::vector<platform::Vec2> positions;  ///< Floor (x, z) of each fire, metres; `placed` only.

    /// "none", "saved", or the positions as "(x, z)", one after the other.
    [[nodiscard]] std::string Label() const;
};

/// One value of the closed-exits axis.
struct ExitClosure {
    std::string name;         ///< A set's own name; empty for none or a plain list.
    std::vector<int> closed;  ///< Ids of the closed exits, from 1, ascending.

    /// The name, or "none", "exit 2", "exits 1+3".
    [[nodiscard]] std::string Label() const;
};

/// One value of the people axis: the people as saved, or a crowd placed on the free floor.
struct PeopleSetting {
    bool saved = true;
    int count = 0;           ///< People placed. [Limit: 1..SaveData::MAX_CHARACTERS]
    std::uint64_t seed = 1;  ///< Seed of the placement.
    FloorArea area;          ///< Where they are placed, clipped to the floor.

    /// "saved" or "60 people (seed 1)".
    [[nodiscard]] std::string Label() const;
};

/// What a sweep file asks for: an environment and the values of each axis. Every variant takes one
/// value of each axis; the sweep plays every combination.
struct SweepDefinition {
    std::filesystem::path environment;  ///< The save file, as found from the sweep file's folder.
    std::vector<FireSetting> fires;
    std::vector<ExitClosure> closedExits;
    std::vector<PeopleSetting> people;
    std::vector<std::uint64_t> seeds;
};

}  // namespace roomevac
