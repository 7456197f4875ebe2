#pragma once

#include <array>

#include "platform/navigation/NavigationWorld.h"

class dtTileCache;
struct dtTileCacheCompressor;

namespace platform {

/// The tile grid of a flat floor's navigation mesh, and the floor rasterised into it with Recast.
class FloorTiles {
public:
    /// With at most 8 x 8 tiles the tile cache can always queue every touched tile.
    static constexpr int MAX_TILES_PER_SIDE = 8;
    /// Largest tile edge in cells (a tile layer, border included, holds at most 255).
    static constexpr int MAX_TILE_CELLS = 250;

    /// The grid in cells and tiles that the settings give.
    struct Grid {
        int walkableHeight = 0;  ///< Agent height, cells.
        int walkableClimb = 0;   ///< Agent climb, cells.
        int walkableRadius = 0;  ///< Agent radius, cells.
        int border = 0;     ///< Cells rasterised around each tile so that its rim matches its neighbours.
        int tileCells = 0;  ///< Tile edge, cells.
        int tilesX = 0;     ///< Tiles along world x.
        int tilesZ = 0;     ///< Tiles along world z.
        float tileWorld = 0.0F;         ///< Tile edge, metres.
        std::array<float, 3> origin{};  ///< World corner of tile (0, 0), just below the floor.

        static Grid Of(const NavigationWorld::Settings& s);
    };

    /// Rasterises the floor into every tile, adds the layers to `cache` and builds the mesh tiles of `mesh`.
    /// Tiles away from the floor's rim are alike, so each kind is rasterised once and copied. Throws
    /// std::runtime_error naming the tile that could not be built.
    static void AddTo(const NavigationWorld::Settings& s, const Grid& g, dtTileCacheCompressor& compressor,
                      dtTileCache& cache, dtNavMesh& mesh);
};

}  // namespace platform
