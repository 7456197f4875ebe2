#include "crowd/NeighbourGrid.h"

#include <algorithm>
#include <limits>

namespace roomevac {
namespace {

// A crowd spread wider than this many cells a side shares cells rather than growing the table.
constexpr int MAX_CELLS_PER_SIDE = 512;

}  // namespace

void NeighbourGrid::Build(std::span<const platform::Vec2> points, float cellSize) {
    cellsX = 0;
    cellsY = 0;
    if (points.empty() || !(cellSize > 0.0F)) {
        return;
    }
    platform::Vec2 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    platform::Vec2 high{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const platform::Vec2& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    origin = low;
    cell = std::max({cellSize, (high.x - low.x) / MAX_CELLS_PER_SIDE, (high.y - low.y) / MAX_CELLS_PER_SIDE});
    cellsX = static_cast<int>((high.x - low.x) / cell) + 1;
    cellsY = static_cast<int>((high.y - low.y) / cell) + 1;
    const auto cells = static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsY);
    if (cellStart.capacity() < cells + 1) {
        cellStart.reserve(2 * (cells + 1));  // a crowd spreading out grows the table a few times only
    }
    cellStart.assign(cells + 1, 0);
    cellOf.resize(points.size());
    entries.resize(points.size());
    // Counting sort: cell sizes, their starts, then the points in index order.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int c =
            CellOf(points[i].y - origin.y, cellsY) * cellsX + CellOf(points[i].x - origin.x, cellsX);
        cellOf[i] = c;
        ++cellStart[static_cast<std::size_t>(c) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) {
        cellStart[c + 1] += cellStart[c];
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto c = static_cast<std::size_t>(cellOf[i]);
        entries[static_cast<std::size_t>(cellStart[c])] = static_cast<int>(i);
        ++cellStart[c];
    }
    // The loop above moved every start to its cell's end: shift back.
    for (std::size_t c = cells; c > 0; --c) {
        cellStart[c] = cellStart[c - 1];
    }
    cellStart[0] = 0;
}

}  // namespace roomevac
