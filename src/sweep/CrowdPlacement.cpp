/*
 * Scatters a crowd by rejection: random points are drawn over the area clipped to the room's
 * floor, and a point is kept only when it is clear of the exits, the people already kept and the
 * obstacles. Place draws each coordinate with Unit, tests the point against the grid in
 * Neighbourhood and adds it there once accepted, so later points see it. The number of tries is
 * capped, and falling short of the count gives no crowd at all rather than a partial one.
 */
#include "sweep/CrowdPlacement.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace roomevac {
namespace {

using platform::Vec2;

/// The people placed so far, in square cells of SPACING so that a new one is checked against its
/// neighbours only.
class Neighbourhood {
public:
    explicit Neighbourhood(const FloorArea& area)
        : origin(area.min),
          columns(
              std::max(1, static_cast<int>(std::ceil((area.max.x - area.min.x) / CrowdPlacement::SPACING)))),
          rows(std::max(1, static_cast<int>(std::ceil((area.max.y - area.min.y) / CrowdPlacement::SPACING)))),
          cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {}

    // Looks at the cell of `p` and those around it, nine at most. A cell is as wide as SPACING, so
    // anyone two cells away is at least that far off and need not be checked. Exactly SPACING
    // apart is allowed.
    [[nodiscard]] bool Crowded(Vec2 p) const {
        const auto [column, row] = CellOf(p);
        for (int c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c) {
            for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r) {
                for (const Vec2& other : cells[Index(c, r)]) {
                    if ((other - p).Length() < CrowdPlacement::SPACING) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    void Add(Vec2 p) {
        const auto [column, row] = CellOf(p);
        cells[Index(column, row)].push_back(p);
    }

private:
    [[nodiscard]] std::pair<int, int> CellOf(Vec2 p) const {
        const int column = static_cast<int>((p.x - origin.x) / CrowdPlacement::SPACING);
        const int row = static_cast<int>((p.y - origin.y) / CrowdPlacement::SPACING);
        // A point on the far edge can fall one past the last cell, so it is clamped into the grid.
        return {std::clamp(column, 0, columns - 1), std::clamp(row, 0, rows - 1)};
    }
    [[nodiscard]] std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(column);
    }

    Vec2 origin;
    int columns;
    int rows;
    std::vector<std::vector<Vec2>> cells;
};

/// A number in [0, 1) from the generator's top 24 bits: the same on every standard library.
float Unit(std::mt19937_64& random) {
    // The shift by 40 leaves 24 bits, which a float holds exactly, so the largest result is
    // 16777215/16777216 and never rounds up to 1.
    constexpr float SCALE = 1.0F / 16777216.0F;
    return static_cast<float>(random() >> 40U) * SCALE;
}

}  // namespace

std::optional<std::vector<Vec2>> CrowdPlacement::Place(const RoomLayout& room, const FloorArea& area,
                                                       int count, std::uint64_t seed) {
    const FloorArea clipped{{std::max(area.min.x, room.floor.min.x), std::max(area.min.y, room.floor.min.y)},
                            {std::min(area.max.x, room.floor.max.x), std::min(area.max.y, room.floor.max.y)}};
    if (count < 0 || clipped.min.x >= clipped.max.x || clipped.min.y >= clipped.max.y) {
        return std::nullopt;
    }
    std::mt19937_64 random(seed);
    Neighbourhood placed(clipped);
    std::vector<Vec2> people;
    // Three people get 600 tries. A count of 0 gets none and returns an empty list, not a failure.
    const long tries = static_cast<long>(count) * TRIES_PER_PERSON;
    for (long t = 0; t < tries && static_cast<int>(people.size()) < count; ++t) {
        // Each try draws x and then z, also when the point is refused; another order or number of
        // draws would change the crowd a seed gives.
        const Vec2 p{clipped.min.x + Unit(random) * (clipped.max.x - clipped.min.x),
                     clipped.min.y + Unit(random) * (clipped.max.y - clipped.min.y)};
        const bool nearExit = std::any_of(room.exits.begin(), room.exits.end(),
                                          [p](Vec2 exit) { return (exit - p).Length() < EXIT_CLEARANCE; });
        if (nearExit || placed.Crowded(p) || room.NearObstacle(p, OBSTACLE_CLEARANCE)) {
            continue;
        }
        placed.Add(p);
        people.push_back(p);
    }
    if (static_cast<int>(people.size()) < count) {
        return std::nullopt;
    }
    return people;
}

}  // namespace roomevac
