#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/math/Vec2.h"

namespace roomevac {

/// Points of the floor sorted into square cells, so that those near a point are found without looking at
/// all. Rebuilt for every crowd step; its buffers only grow, so a crowd of steady size allocates nothing.
class NeighbourGrid {
public:
    /// Sorts `points` into cells of `cellSize` metres. [Limit: cellSize > 0]
    void Build(std::span<const platform::Vec2> points, float cellSize);

    /// Calls `visit(index)` for every point within `radius` of `center` (and a few a little farther: the
    /// caller checks the distance), in index order within each cell.
    template <class Visit>
    void ForEachNear(platform::Vec2 center, float radius, Visit&& visit) const {
        if (cellsX == 0) {
            return;
        }
        const int x0 = CellOf(center.x - radius - origin.x, cellsX);
        const int x1 = CellOf(center.x + radius - origin.x, cellsX);
        const int y0 = CellOf(center.y - radius - origin.y, cellsY);
        const int y1 = CellOf(center.y + radius - origin.y, cellsY);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const int index = y * cellsX + x;
                const auto cell = static_cast<std::size_t>(index);
                for (int k = cellStart[cell]; k < cellStart[cell + 1]; ++k) {
                    visit(static_cast<std::size_t>(entries[static_cast<std::size_t>(k)]));
                }
            }
        }
    }

private:
    platform::Vec2 origin;
    float cell = 1.0F;
    int cellsX = 0;
    int cellsY = 0;
    std::vector<int> cellStart;  // first entry of each cell; one past the last at the end
    std::vector<int> entries;    // point indices, cell by cell
    std::vector<int> cellOf;     // cell of each point

    [[nodiscard]] int CellOf(float offset, int cells) const {
        const int c = static_cast<int>(std::floor(offset / cell));
        return c < 0 ? 0 : (c >= cells ? cells - 1 : c);
    }
};

}  // namespace roomevac
