/*
 * Turns a flat rectangular floor into navigation mesh tiles. Grid::Of converts the settings from
 * metres to cells and picks the tile size; AddTo needs that grid and walks over its tiles. For the
 * first tile of each kind Recast rasterises the floor into compressed layers, and these are then
 * copied, with a shifted header, into the tile cache for each tile of that kind. The mesh tile is
 * built from the cache straight after its layers are added, and the first failure ends the walk
 * with an exception.
 */
#include "platform/navigation/FloorTiles.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

// Recast's objects have to go back through its own free functions; as unique_ptr deleters these
// three also run on every early return of the build.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct LayerSetFree {
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

using LayerBlob = std::vector<unsigned char>;  // a compressed tile layer, its header first

/// Rasterises the floor rectangle for one tile into compressed layers.
bool BuildFloorTileLayers(const NavigationWorld::Settings& s, const FloorTiles::Grid& g, int tx, int tz,
                          dtTileCacheCompressor& compressor, std::vector<LayerBlob>& blobs) {
    // The border is added on both sides: 48 cells with a border of 5 make a heightfield 58 cells
    // wide, which is why bmin also moves back by the border.
    const int width = g.tileCells + 2 * g.border;
    const float borderWorld = static_cast<float>(g.border) * s.cellSize;
    const std::array<float, 3> bmin{g.origin[0] + static_cast<float>(tx) * g.tileWorld - borderWorld,
                                    g.origin[1],
                                    g.origin[2] + static_cast<float>(tz) * g.tileWorld - borderWorld};
    const std::array<float, 3> bmax{bmin[0] + static_cast<float>(width) * s.cellSize,
                                    s.floorHeight + s.agentHeight + 1.0F,
                                    bmin[2] + static_cast<float>(width) * s.cellSize};

    const float x0 = s.areaCenter.x - 0.5F * s.areaSize.x;
    const float x1 = s.areaCenter.x + 0.5F * s.areaSize.x;
    const float z0 = s.areaCenter.y - 0.5F * s.areaSize.y;
    const float z1 = s.areaCenter.y + 0.5F * s.areaSize.y;
    const float y = s.floorHeight;
    // The whole floor is passed for each tile, and Recast clips it to the heightfield's bounds.
    // Both triangles are already marked walkable, so no slope test is run.
    const std::array<float, 12> verts{x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
    const std::array<int, 6> tris{0, 1, 2, 0, 2, 3};
    const std::array<unsigned char, 2> areas{RC_WALKABLE_AREA, RC_WALKABLE_AREA};

    rcContext context(false);
    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, width, width, bmin.data(), bmax.data(), s.cellSize,
                                       s.cellHeight)) {
        return false;
    }
    if (!rcRasterizeTriangles(&context, verts.data(), 4, tris.data(), areas.data(), 2, *solid,
                              g.walkableClimb)) {
        return false;
    }
    rcFilterLowHangingWalkableObstacles(&context, g.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, g.walkableHeight, g.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, g.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&context, g.walkableHeight, g.walkableClimb, *solid, *compact)) {
        return false;
    }
    // Pulls the walkable area in by the agent's radius, so that a path for the agent's centre
    // keeps its body over the floor.
    if (!rcErodeWalkableArea(&context, g.walkableRadius, *compact)) {
        return false;
    }
    std::unique_ptr<rcHeightfieldLayerSet, LayerSetFree> layers(rcAllocHeightfieldLayerSet());
    if (!layers || !rcBuildHeightfieldLayers(&context, *compact, g.border, g.walkableHeight, *layers)) {
        return false;
    }
    for (int i = 0; i < layers->nlayers; ++i) {
        const rcHeightfieldLayer& layer = layers->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // Detour calls the second tile axis y; it runs along world z.
        header.ty = tz;
        header.tlayer = i;
        std::copy(layer.bmin, layer.bmin + 3, header.bmin);
        std::copy(layer.bmax, layer.bmax + 3, header.bmax);
        // The header keeps these sizes in single bytes, so a layer edge has to stay within 255
        // cells; 256 would become 0.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int dataSize = 0;
        if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons,
                                                 &data, &dataSize))) {
            return false;
        }
        // The blob is kept as the source for further copies, while Detour's own buffer goes back
        // to its allocator.
        blobs.emplace_back(data, data + dataSize);
        dtFree(data);
    }
    return true;
}

/// Adds a copy of a layer built for tile (fromX, fromZ) as the layer of tile (tx, tz).
bool AddLayerCopy(dtTileCache& cache, const LayerBlob& blob, const FloorTiles::Grid& g, int fromX, int fromZ,
                  int tx, int tz) {
    // The cache takes over this buffer through DT_COMPRESSEDTILE_FREE_DATA and releases it with
    // dtFree, so it has to come from dtAlloc.
    auto* data = static_cast<unsigned char*>(dtAlloc(blob.size(), DT_ALLOC_PERM));
    if (data == nullptr) {
        return false;
    }
    std::memcpy(data, blob.data(), blob.size());
    dtTileCacheLayerHeader header{};
    std::memcpy(&header, data, sizeof(header));
    // The compressed cells carry no world position, so moving the header is enough. From tile 1 to
    // tile 3 with 8 m tiles the bounds shift by 16 m; y stays, as the floor is level.
    const float dx = static_cast<float>(tx - fromX) * g.tileWorld;
    const float dz = static_cast<float>(tz - fromZ) * g.tileWorld;
    header.tx = tx;
    header.ty = tz;
    header.bmin[0] += dx;
    header.bmax[0] += dx;
    header.bmin[2] += dz;
    header.bmax[2] += dz;
    std::memcpy(data, &header, sizeof(header));
    if (dtStatusFailed(
            cache.addTile(data, static_cast<int>(blob.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
        // The cache owns the buffer only after a successful addTile, so a refused one is freed
        // here.
        dtFree(data);
        return false;
    }
    return true;
}

/// Tiles whose heightfield (border included) does not reach the rim of the floor along an axis are alike
/// along that axis; -1 names them, otherwise the tile index does.
int RimKey(int tile, const FloorTiles::Grid& g, float areaCells) {
    // Range in cells from the floor's low edge, widened by one cell at each end. With 48-cell
    // tiles and a border of 5, tile 1 spans 42 to 102; on a floor of 200 cells that meets neither
    // 0 nor 200, so its key is -1.
    const float start = static_cast<float>(tile * g.tileCells - g.border) - 1.0F;
    const float end = static_cast<float>(tile * g.tileCells + g.tileCells + g.border) + 1.0F;
    const bool nearLow = start <= 0.0F && 0.0F <= end;
    const bool nearHigh = start <= areaCells && areaCells <= end;
    return nearLow || nearHigh ? tile : -1;
}

}  // namespace

FloorTiles::Grid FloorTiles::Grid::Of(const NavigationWorld::Settings& s) {
    Grid g;
    // Height and radius round up and climb rounds down, so that the mesh does not allow more than
    // the agent can do. Three cells is the least height Recast accepts.
    g.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)));
    g.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    // The small subtraction keeps a quotient such as 3.0001 at 3 cells instead of 4.
    g.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 1e-3F));
    // Erosion also eats inwards from the heightfield's outer edge; a border wider than the radius
    // keeps that loss outside the tile.
    g.border = g.walkableRadius + 3;
    const int cellsX = static_cast<int>(std::ceil(s.areaSize.x / s.cellSize));
    const int cellsZ = static_cast<int>(std::ceil(s.areaSize.y / s.cellSize));
    // Rounded up: 1000 cells need (1000 + 7) / 8 = 125 cells per tile to fit in eight tiles, which
    // then overrides a smaller tileSize. The longer side decides for both axes.
    const int needed = (std::max(cellsX, cellsZ) + MAX_TILES_PER_SIDE - 1) / MAX_TILES_PER_SIDE;
    g.tileCells = std::max(s.tileSize, needed);
    // A partly covered last tile counts too: 200 cells in tiles of 48 give 5.
    g.tilesX = (cellsX + g.tileCells - 1) / g.tileCells;
    g.tilesZ = (cellsZ + g.tileCells - 1) / g.tileCells;
    g.tileWorld = static_cast<float>(g.tileCells) * s.cellSize;
    // Just under two cells below the floor, so that the floor rasterises to a cell top a hair above its
    // height.
    g.origin = {s.areaCenter.x - 0.5F * s.areaSize.x, s.floorHeight - 1.99F * s.cellHeight,
                s.areaCenter.y - 0.5F * s.areaSize.y};
    return g;
}

void FloorTiles::AddTo(const NavigationWorld::Settings& s, const Grid& g, dtTileCacheCompressor& compressor,
                       dtTileCache& cache, dtNavMesh& mesh) {
    // The floor is flat: tiles away from its rim are alike, so each kind is rasterised once.
    struct BuiltKind {
        int keyX;
        int keyZ;
        // The tile the blobs were rasterised for, from which AddLayerCopy measures its shift.
        int fromX;
        int fromZ;
        std::vector<LayerBlob> blobs;
    };
    std::vector<BuiltKind> kinds;
    // Not rounded up as in Grid::Of, so that RimKey compares against the floor's true edge.
    const float cellsX = s.areaSize.x / s.cellSize;
    const float cellsZ = s.areaSize.y / s.cellSize;
    for (int tz = 0; tz < g.tilesZ; ++tz) {
        for (int tx = 0; tx < g.tilesX; ++tx) {
            const int keyX = RimKey(tx, g, cellsX);
            const int keyZ = RimKey(tz, g, cellsZ);
            auto kind = std::find_if(kinds.begin(), kinds.end(),
                                     [&](const BuiltKind& k) { return k.keyX == keyX && k.keyZ == keyZ; });
            bool ok = true;
            if (kind == kinds.end()) {
                kinds.push_back({keyX, keyZ, tx, tz, {}});
                // Adding an element may move the vector's storage, so the iterator is taken anew.
                kind = kinds.end() - 1;
                ok = BuildFloorTileLayers(s, g, tx, tz, compressor, kind->blobs);
            }
            // The tile that was just rasterised goes through the same copy, with a shift of zero.
            for (const LayerBlob& blob : kind->blobs) {
                ok = ok && AddLayerCopy(cache, blob, g, kind->fromX, kind->fromZ, tx, tz);
            }
            if (!ok || dtStatusFailed(cache.buildNavMeshTilesAt(tx, tz, &mesh))) {
                throw std::runtime_error("could not build the floor tile (" + std::to_string(tx) + ", " +
                                         std::to_string(tz) + ")");
            }
        }
    }
}

}  // namespace platform
