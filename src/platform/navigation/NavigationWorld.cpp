#include "platform/navigation/NavigationWorld.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/math/Quat.h"
#include "platform/navigation/FloorTiles.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr unsigned short WALK_FLAG = 0x01;
constexpr int LAYERS_PER_TILE = 1;  // the floor is one flat surface
constexpr int QUERY_NODES = 4096;
constexpr int MAX_PATH_POLYS = 256;
constexpr int MAX_STRAIGHT_PATH = 128;
constexpr int MAX_WALK_POLYS = 64;         // polygons a straight walk over the mesh may cross
constexpr float FOLLOW_TOLERANCE = 1e-4F;  // node moved from outside by more than this: place the agent again
constexpr float STRAIGHT_LINE_MARGIN = 1e-4F;  // relative, for lower bounds of path lengths
constexpr float ARRIVE_EPSILON = 0.01F;        // this close to the end the agent is put onto it
constexpr float PATH_END_TOLERANCE = 0.05F;  // a path ending this close to the destination's point reaches it
constexpr float TURN_MIN_SPEED = 0.05F;      // slower than this the node keeps its facing
// Largest obstacle piece half size per tile edge: a piece's bounds then touch at most 2 x 2 tiles.
constexpr float SPLIT_FRACTION = 1.0F / 3.0F;
constexpr int REBUILD_GUARD = 10000;
// Points this close to the mesh (metres, each way) find it among the few polygons around them.
constexpr float NEAR_MESH = 0.1F;
constexpr int NEAR_POLYS = 32;
// How far a start on a polygon's edge is moved into the polygon, metres.
constexpr float INSIDE_NUDGE = 0.005F;
// A model step that gets less than this share of its way along the mesh goes along the path instead.
constexpr float BLOCKED_SHARE = 0.5F;
// How far inside the ends of the way into the next polygon a blocked step aims, metres.
constexpr float PORTAL_MARGIN = 0.01F;
// Stops compilation when the crowd's neighbour array and the agent's public limit drift apart.
static_assert(NavMeshAgent::MAX_NEIGHBOURS == DT_CROWDAGENT_MAX_NEIGHBOURS);

using Float3 = std::array<float, 3>;

Float3 ToFloat3(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 ToVec3(const float* v) {
    return {v[0], v[1], v[2]};
}
bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
/// A field that is not a finite number counts as `fallback`.
float FiniteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

/// The obstacle's corners; a pose that is not finite gives eight no-hit points, which carve nothing.
std::array<Vec3, 8> CornersOf(const NavMeshObstacle& obstacle) {
    std::array<Vec3, 8> corners = obstacle.GetWorldCorners();
    // NaN never equals itself, so raw corners holding one would differ from the applied ones on
    // every frame and be sent to the tile cache again and again.
    if (!std::all_of(corners.begin(), corners.end(), IsFinite)) {
        corners.fill(Vec3::NoHit());
    }
    return corners;
}

/// Tile layers are small and live in memory: stored as they are.
class PassThroughCompressor final : public dtTileCacheCompressor {
public:
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }

    // A buffer that is too small is reported as a failure before anything is copied, so a layer is
    // stored whole or not at all.
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) {
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        }
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }

    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) {
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        }
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

/// Every walkable polygon gets the walk flag, which the default query filter asks for.
class WalkableFlags final : public dtTileCacheMeshProcess {
public:
    // Runs for every tile the cache builds, the first time and after each carve, so the flags are
    // set anew in each version of a tile.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) {
                polyAreas[i] = 0;
                polyFlags[i] = WALK_FLAG;
            }
        }
    }
};

// Detour's objects come from its own allocator, so they must go back through the matching free
// function and not through delete.
struct NavMeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct TileCacheFree {
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
struct QueryFree {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdFree {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

// Rounds up: 100 gives 128, and 128 stays 128. Values of 1 or less give 1.
int NextPowerOfTwo(int value) {
    int result = 1;
    while (result < value) {
        result <<= 1;
    }
    return result;
}

// Expects a power of two: 128 gives 7, as 1 << 7 is the first shift that reaches it.
int Log2(int powerOfTwo) {
    int bits = 0;
    while ((1 << bits) < powerOfTwo) {
        ++bits;
    }
    return bits;
}

std::string Describe(const Vec2& v) {
    std::ostringstream out;
    out << v.x << ", " << v.y;
    return out.str();
}

void Require(bool ok, const std::string& what) {
    if (!ok) {
        throw std::invalid_argument("NavigationWorld settings: " + what);
    }
}

// Covers the time between asking for a target and having its path. MoveAgent also uses it to find
// searches that must be started again in a new crowd.
bool IsPending(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

/// The Detour objects of one build, destroyed in reverse order (crowd and query before the mesh).
struct NavigationWorld::Detour {
    // The tile cache keeps plain pointers to the compressor, the mesh process and the allocator.
    // These three are declared first so that they outlive it, and the struct must stay at one
    // address once the cache is initialised.
    PassThroughCompressor compressor;
    WalkableFlags meshProcess;
    dtTileCacheAlloc allocator;
    std::unique_ptr<dtNavMesh, NavMeshFree> navMesh;
    std::unique_ptr<dtTileCache, TileCacheFree> tileCache;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    std::unique_ptr<dtCrowd, CrowdFree> crowd;
    dtQueryFilter filter;
    FloorTiles::Grid grid;

    /// Nearest polygon within `halfExtents` of `point`: its reference (0 when none) and the nearest point.
    dtPolyRef Nearest(const Vec3& point, const Vec3& halfExtents, Vec3& nearest) const {
        if (!IsFinite(point) || !IsFinite(halfExtents)) {
            return 0;
        }
        // Detour's own search may take a polygon that the point lies on the edge of (a tile's edge) and
        // answer a point far along it: near the mesh, the polygons around are measured one by one.
        const Vec3 close{std::min(halfExtents.x, NEAR_MESH), halfExtents.y,
                         std::min(halfExtents.z, NEAR_MESH)};
        if (const dtPolyRef ref = NearestAround(point, close, nearest); ref != 0) {
            return ref;
        }
        const Float3 center = ToFloat3(point);
        const Float3 extents = ToFloat3(halfExtents);
        Float3 found{};
        dtPolyRef ref = 0;
        if (dtStatusFailed(
                query->findNearestPoly(center.data(), extents.data(), &filter, &ref, found.data()))) {
            return 0;
        }
        nearest = ToVec3(found.data());
        return ref;
    }

    /// The polygon within `halfExtents` of `point` whose closest point is nearest to it; 0 when none.
    dtPolyRef NearestAround(const Vec3& point, const Vec3& halfExtents, Vec3& nearest) const {
        const Float3 center = ToFloat3(point);
        const Float3 extents = ToFloat3(halfExtents);
        std::array<dtPolyRef, NEAR_POLYS> refs{};
        int count = 0;
        if (dtStatusFailed(query->queryPolygons(center.data(), extents.data(), &filter, refs.data(), &count,
                                                NEAR_POLYS))) {
            return 0;
        }
        dtPolyRef best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        bool bestOver = false;
        for (int i = 0; i < count; ++i) {
            const dtPolyRef ref = refs[static_cast<std::size_t>(i)];
            Float3 closest{};
            bool over = false;
            if (dtStatusFailed(query->closestPointOnPoly(ref, center.data(), closest.data(), &over))) {
                continue;
            }
            // On a shared edge, the polygon Detour counts the point inside: walks start from there.
            const float distance = (ToVec3(closest.data()) - point).SqrLength();
            const bool tie = std::abs(distance - bestDistance) <= 1e-8F;
            if ((distance < bestDistance && !tie) || (tie && over && !bestOver)) {
                bestDistance = std::min(distance, bestDistance);
                bestOver = over;
                best = ref;
                nearest = ToVec3(closest.data());
            }
        }
        return best;
    }

    /// The edge by which polygon `from` leads into its neighbour `to` (only the shared part at a tile's
    /// edge), ends (x, z) in `a` and `b`; false when they do not touch.
    bool SharedEdge(dtPolyRef from, dtPolyRef to, Vec2& a, Vec2& b) const {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(navMesh->getTileAndPolyByRef(from, &tile, &poly))) {
            return false;
        }
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
            const dtLink& link = tile->links[i];
            if (link.ref != to) {
                continue;
            }
            const float* v0 = &tile->verts[static_cast<std::size_t>(poly->verts[link.edge]) * 3];
            const float* v1 =
                &tile->verts[static_cast<std::size_t>(poly->verts[(link.edge + 1) % poly->vertCount]) * 3];
            const Vec2 start{v0[0], v0[2]};
            const Vec2 along{v1[0] - v0[0], v1[2] - v0[2]};
            const float low = link.side != 0xff ? static_cast<float>(link.bmin) / 255.0F : 0.0F;
            const float high = link.side != 0xff ? static_cast<float>(link.bmax) / 255.0F : 1.0F;
            a = start + along * low;
            b = start + along * high;
            return true;
        }
        return false;
    }

    /// `point` on polygon `ref`, or a hair inside it when Detour, walking from there, would not count it on
    /// the polygon (a point on an edge between tiles): a walk from such a point ends at the nearest wall.
    Vec3 Inside(dtPolyRef ref, const Vec3& point) const {
        const Float3 at = ToFloat3(point);
        Float3 reached{};
        std::array<dtPolyRef, 4> visited{};
        int count = 0;
        if (dtStatusSucceed(query->moveAlongSurface(ref, at.data(), at.data(), &filter, reached.data(),
                                                    visited.data(), &count,
                                                    static_cast<int>(visited.size()))) &&
            (ToVec3(reached.data()) - point).SqrLength() < INSIDE_NUDGE * INSIDE_NUDGE) {
            return point;
        }
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(navMesh->getTileAndPolyByRef(ref, &tile, &poly))) {
            return point;
        }
        Vec3 centre;
        for (int i = 0; i < poly->vertCount; ++i) {
            centre = centre + ToVec3(&tile->verts[static_cast<std::size_t>(poly->verts[i]) * 3]);
        }
        centre = centre / static_cast<float>(poly->vertCount);
        const Vec3 toward = centre - point;
        const float length = toward.Length();
        if (length < INSIDE_NUDGE) {
            return point;
        }
        const Float3 nudged = ToFloat3(point + toward * (INSIDE_NUDGE / length));
        Float3 onPoly{};
        if (dtStatusFailed(query->closestPointOnPoly(ref, nudged.data(), onPoly.data(), nullptr))) {
            return point;
        }
        return ToVec3(onPoly.data());
    }

    /// When `targetRef` cannot be reached from `fromRef`, moves the target to the nearest point that can.
    /// False when the search was cut short and decided nothing.
    bool ConstrainToReachable(dtPolyRef fromRef, const Vec3& from, float searchRadius, dtPolyRef& targetRef,
                              Vec3& target) const {
        std::vector<dtPolyRef> reachable(QUERY_NODES);
        int count = 0;
        const Float3 center = ToFloat3(from);
        const dtStatus status =
            query->findPolysAroundCircle(fromRef, center.data(), searchRadius, &filter, reachable.data(),
                                         nullptr, nullptr, &count, QUERY_NODES);
        // A search cut short proves nothing: leave the target to the crowd's own planning.
        if (dtStatusFailed(status) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL) ||
            dtStatusDetail(status, DT_OUT_OF_NODES) || count <= 0) {
            return false;
        }
        reachable.resize(static_cast<std::size_t>(count));
        if (std::find(reachable.begin(), reachable.end(), targetRef) != reachable.end()) {
            return true;
        }
        const Float3 wanted = ToFloat3(target);
        float best = std::numeric_limits<float>::max();
        for (const dtPolyRef ref : reachable) {
            Float3 closest{};
            if (dtStatusFailed(query->closestPointOnPoly(ref, wanted.data(), closest.data(), nullptr))) {
                continue;
            }
            const float distance = (ToVec3(closest.data()) - target).SqrLength();
            if (distance < best) {
                best = distance;
                targetRef = ref;
                target = ToVec3(closest.data());
            }
        }
        return true;
    }
};

NavigationWorld::NavigationWorld() = default;

// A bad value throws out of the constructor, so no world comes to exist with settings that fail
// Validate.
NavigationWorld::NavigationWorld(const Settings& value) : settings(value) {
    Validate(value);
}

NavigationWorld::~NavigationWorld() = default;

// Each rule is written as a condition that must hold, so a NaN in a float field fails it too. The
// first broken rule throws and decides the message.
void NavigationWorld::Validate(const Settings& s) {
    Require(s.areaSize.x > 0.0F && s.areaSize.y > 0.0F && std::isfinite(s.areaSize.x) &&
                std::isfinite(s.areaSize.y),
            "areaSize must be positive (got " + Describe(s.areaSize) + ")");
    Require(std::isfinite(s.areaCenter.x) && std::isfinite(s.areaCenter.y), "areaCenter must be finite");
    Require(std::isfinite(s.floorHeight), "floorHeight must be finite");
    Require(s.agentRadius > 0.0F && s.agentRadius < 10.0F, "agentRadius must be in (0, 10) metres");
    Require(s.agentHeight > 0.0F && s.agentHeight < 100.0F, "agentHeight must be in (0, 100) metres");
    Require(s.agentClimb >= 0.0F && s.agentClimb < s.agentHeight, "agentClimb must be in [0, agentHeight)");
    Require(s.cellSize >= 0.01F && s.cellSize <= 0.5F, "cellSize must be in [0.01, 0.5] metres");
    Require(s.cellHeight >= 0.01F && s.cellHeight <= 0.5F, "cellHeight must be in [0.01, 0.5] metres");
    Require(s.tileSize >= 16 && s.tileSize <= 200, "tileSize must be in [16, 200] cells");
    Require(s.maxTileRebuildsPerFrame >= 1, "maxTileRebuildsPerFrame must be at least 1");
    // The tile cache packs an obstacle's index into the low 16 bits of its reference, which sets
    // the upper limit.
    Require(s.maxObstaclePieces >= 1 && s.maxObstaclePieces <= 65535,
            "maxObstaclePieces must be in [1, 65535]");
    Require(s.maxAgents >= 1, "maxAgents must be at least 1");
    Require(s.maxAgentRadius > 0.0F, "maxAgentRadius must be positive");
    Require(s.maxCrowdStep > 0.0F, "maxCrowdStep must be positive");
    Require(s.attachSearchDistance > 0.0F, "attachSearchDistance must be positive");
    Require(s.bodyOverlapTolerance >= 0.0F && s.bodyOverlapTolerance <= 1.0F,
            "bodyOverlapTolerance must be in [0, 1]");
    Require(s.bodySeparationIterations >= 0, "bodySeparationIterations must not be negative");
    // Comes last because the grid is worked out from values that the rules above have bounded. A
    // tile layer's header stores width and height in one byte each, hence the 255 for the cells
    // plus a border on both sides: 200 cells with a border of 4 make 208.
    const FloorTiles::Grid g = FloorTiles::Grid::Of(s);
    Require(g.tileCells <= FloorTiles::MAX_TILE_CELLS && g.tileCells + 2 * g.border <= 255,
            "areaSize " + Describe(s.areaSize) + " is too large for cellSize " + std::to_string(s.cellSize) +
                " (at most " + std::to_string(FloorTiles::MAX_TILES_PER_SIDE * FloorTiles::MAX_TILE_CELLS) +
                " cells per side)");
}

// Validates before it changes anything, so a throw leaves the old settings and mesh in use.
// Clearing buildFailed lets EnsureBuilt try again when there is no mesh.
void NavigationWorld::SetSettings(const Settings& value) {
    Validate(value);
    settings = value;
    buildFailed = false;
    if (IsBuilt()) {
        Rebuild();
    }
}

// A height that is not finite, or one that the current mesh already has, is ignored. The
// comparison is exact, so any other height, however close, rebuilds the whole mesh.
void NavigationWorld::BuildAt(float floorHeight) {
    if (!std::isfinite(floorHeight) || (IsBuilt() && floorHeight == settings.floorHeight)) {
        return;
    }
    settings.floorHeight = floorHeight;
    Rebuild();
}

// Builds on first need, from the first frame or the first attached agent. After a failure
// buildFailed keeps this method from building and logging again on each call.
void NavigationWorld::EnsureBuilt() {
    if (!IsBuilt() && !buildFailed) {
        Rebuild();
    }
}

// The two halves need this order: BuildMesh makes an uncarved mesh with an empty crowd, then
// PlaceObstaclesAndAgents carves it and brings the agents back.
void NavigationWorld::Rebuild() {
    try {
        BuildMesh();
        buildFailed = false;
    } catch (const std::exception& error) {
        // Frames go on without a mesh (agents stay off it) until the settings or the floor height change.
        detour.reset();
        buildFailed = true;
        Log::Error(std::string("Navigation: ") + error.what());
        return;
    }
    PlaceObstaclesAndAgents();
}

// Builds into a local object and hands it to detour only at the end, so a throw on the way
// destroys the half-made objects and leaves no mesh. The old mesh is dropped first, so the two are
// not held in memory together.
void NavigationWorld::BuildMesh() {
    // The crowd goes with the old mesh; agents are placed again below, with their destinations.
    for (NavMeshAgent* agent : agents) {
        // An index kept from the old crowd could name a different agent in the new one; -1 means
        // not in the crowd.
        agent->state.crowdIndex = -1;
        agent->state.arrived = false;
    }
    detour.reset();
    // A new tile cache has no requests or tile updates waiting, so SyncObstacles may fill it at
    // once.
    cacheIdle = true;

    auto next = std::make_unique<Detour>();
    Detour& d = *next;
    d.grid = FloorTiles::Grid::Of(settings);
    const FloorTiles::Grid& g = d.grid;
    const int tileCount = g.tilesX * g.tilesZ * LAYERS_PER_TILE;

    dtTileCacheParams cacheParams{};
    std::copy(g.origin.begin(), g.origin.end(), cacheParams.orig);
    cacheParams.cs = settings.cellSize;
    cacheParams.ch = settings.cellHeight;
    cacheParams.width = g.tileCells;
    cacheParams.height = g.tileCells;
    // The tile cache takes these three sizes in metres and not in cells, unlike Recast's own build
    // configuration.
    cacheParams.walkableHeight = settings.agentHeight;
    cacheParams.walkableRadius = settings.agentRadius;
    cacheParams.walkableClimb = settings.agentClimb;
    // Counted in cells: a simplified outline may stray this far from the carved cells, which is
    // 0.13 m at a cell size of 0.1 m.
    cacheParams.maxSimplificationError = 1.3F;
    cacheParams.maxTiles = tileCount;
    cacheParams.maxObstacles = settings.maxObstaclePieces;

    // A polygon reference has 32 bits by default, shared by tile, polygon and salt. Spending 22 on
    // the first two leaves 10 for the salt, the least Detour accepts. With 100 tiles, 7 bits go to
    // tiles (128) and 15 to polygons (32768 per tile).
    const int tileBits = std::min(Log2(NextPowerOfTwo(tileCount)), 14);
    dtNavMeshParams meshParams{};
    std::copy(g.origin.begin(), g.origin.end(), meshParams.orig);
    meshParams.tileWidth = g.tileWorld;
    meshParams.tileHeight = g.tileWorld;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << (22 - tileBits);

    d.navMesh.reset(dtAllocNavMesh());
    d.tileCache.reset(dtAllocTileCache());
    d.query.reset(dtAllocNavMeshQuery());
    d.crowd.reset(dtAllocCrowd());
    // The order matters: null checks first, then the mesh, as the query and the crowd are
    // initialised on it. The crowd gets room for the agents already attached even when they
    // outnumber maxAgents, which GrowCrowd allows.
    if (!d.navMesh || !d.tileCache || !d.query || !d.crowd || dtStatusFailed(d.navMesh->init(&meshParams)) ||
        dtStatusFailed(d.tileCache->init(&cacheParams, &d.allocator, &d.compressor, &d.meshProcess)) ||
        dtStatusFailed(d.query->init(d.navMesh.get(), QUERY_NODES)) ||
        !d.crowd->init(std::max(settings.maxAgents, static_cast<int>(agents.size())), settings.maxAgentRadius,
                       d.navMesh.get())) {
        throw std::runtime_error("out of memory creating the navigation mesh");
    }
    FloorTiles::AddTo(settings, g, d.compressor, *d.tileCache, *d.navMesh);
    // Starts from a copy of slot 0, so the fields not set here keep Detour's defaults. MakeParams
    // gives agents avoidance type 0, which is this slot.
    dtObstacleAvoidanceParams avoidance = *d.crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5F;
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 3;
    d.crowd->setObstacleAvoidanceParams(0, &avoidance);
    detour = std::move(next);
}

void NavigationWorld::PlaceObstaclesAndAgents() {
    // Obstacles go in at once, so that the new mesh starts complete.
    orphanRefs.clear();
    for (ObstacleRecord& record : obstacles) {
        record.refs.clear();
        record.shaped = false;  // the pieces depend on the floor
        record.applied = false;
    }
    for (int guard = 0; guard < REBUILD_GUARD && !IsUpToDate(); ++guard) {
        SyncObstacles();
        UpdateTiles(std::numeric_limits<int>::max());
    }

    for (NavMeshAgent* agent : agents) {
        Vec3 position = agent->GetNode().GetPosition();
        position.y = settings.floorHeight;
        if (PlaceAgent(*agent, position) && agent->state.hasDestination) {
            RequestDestination(*agent, agent->state.requested);
        }
    }
}

// Compares the corners as they are now with those last carved, so an obstacle that has moved since
// the last sync counts as out of date.
bool NavigationWorld::IsUpToDate() const {
    if (!detour || !cacheIdle || !orphanRefs.empty()) {
        return false;
    }
    return std::all_of(obstacles.begin(), obstacles.end(), [](const ObstacleRecord& record) {
        return record.applied && record.appliedCorners == CornersOf(*record.owner);
    });
}

Vec3 NavigationWorld::FindNearestPoint(const Vec3& point, const Vec3& halfExtents) const {
    if (!detour) {
        return Vec3::NoHit();
    }
    Vec3 nearest;
    return detour->Nearest(point, halfExtents, nearest) != 0 ? nearest : Vec3::NoHit();
}

// The search box reaches agentHeight up and down, but the final test is on x and z only. It also
// trims the corners of the square box: with a tolerance of 0.1, a nearest point 0.09 off on both
// axes is 0.127 away and fails.
bool NavigationWorld::IsWalkable(const Vec3& point, float tolerance) const {
    const Vec3 nearest = FindNearestPoint(point, {tolerance, settings.agentHeight, tolerance});
    if (nearest.IsNoHit()) {
        return false;
    }
    const float dx = nearest.x - point.x;
    const float dz = nearest.z - point.z;
    return dx * dx + dz * dz <= tolerance * tolerance;
}

int NavigationWorld::PlanCorners(const Vec3& from, const Vec3& to, std::span<float> corners, Vec3& start,
                                 Vec3& end) const {
    if (!detour) {
        return -1;
    }
    const Vec3 extents{settings.attachSearchDistance, settings.agentHeight, settings.attachSearchDistance};
    const dtPolyRef startRef = detour->Nearest(from, extents, start);
    const dtPolyRef endRef = detour->Nearest(to, extents, end);
    if (startRef == 0 || endRef == 0) {
        return -1;
    }
    const Float3 a = ToFloat3(start);
    const Float3 b = ToFloat3(end);
    std::array<dtPolyRef, MAX_PATH_POLYS> path{};
    int count = 0;
    if (dtStatusFailed(detour->query->findPath(startRef, endRef, a.data(), b.data(), &detour->filter,
                                               path.data(), &count, MAX_PATH_POLYS)) ||
        count == 0 || path[static_cast<std::size_t>(count - 1)] != endRef) {
        return -1;
    }
    int cornerCount = 0;
    if (dtStatusFailed(detour->query->findStraightPath(a.data(), b.data(), path.data(), count, corners.data(),
                                                       nullptr, nullptr, &cornerCount,
                                                       static_cast<int>(corners.size() / 3)))) {
        return -1;
    }
    return cornerCount;
}

float NavigationWorld::PathLength(const Vec3& from, const Vec3& to) const {
    std::array<float, MAX_STRAIGHT_PATH * 3> corners{};
    Vec3 start;
    Vec3 end;
    const int cornerCount = PlanCorners(from, to, corners, start, end);
    if (cornerCount < 0) {
        return std::numeric_limits<float>::infinity();
    }
    float length = 0.0F;
    Vec3 previous = start;
    for (int i = 0; i < cornerCount; ++i) {
        const Vec3 corner = ToVec3(&corners[static_cast<std::size_t>(i) * 3]);
        length += Vec3::Distance(previous, corner);
        previous = corner;
    }
    return length + Vec3::Distance(previous, end);
}

void NavigationWorld::FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& way) const {
    std::array<float, MAX_STRAIGHT_PATH * 3> corners{};
    Vec3 start;
    Vec3 end;
    const int cornerCount = PlanCorners(from, to, corners, start, end);
    way.clear();
    for (int i = 0; i < cornerCount; ++i) {
        way.push_back(ToVec3(&corners[static_cast<std::size_t>(i) * 3]));
    }
    if (cornerCount >= 0 && (way.empty() || Vec3::Distance(way.back(), end) > ARRIVE_EPSILON)) {
        way.push_back(end);
    }
}

Vec3 NavigationWorld::WalkStraight(const Vec3& from, const Vec3& to) const {
    if (!detour || !IsFinite(to)) {
        return from;
    }
    Vec3 nearest;
    const dtPolyRef ref = detour->Nearest(from, {NEAR_MESH, settings.agentHeight, NEAR_MESH}, nearest);
    if (ref == 0) {
        return from;
    }
    const Float3 start = ToFloat3(detour->Inside(ref, nearest));
    const Float3 target{to.x, start[1], to.z};
    Float3 reached{};
    std::array<dtPolyRef, MAX_WALK_POLYS> visited{};
    int count = 0;
    if (dtStatusFailed(detour->query->moveAlongSurface(ref, start.data(), target.data(), &detour->filter,
                                                       reached.data(), visited.data(), &count,
                                                       static_cast<int>(visited.size())))) {
        return from;
    }
    return {reached[0], from.y, reached[2]};
}

// Without a mesh the value is derived from the settings in the same way as the build does it.
float NavigationWorld::GetTileWorldSize() const {
    return detour ? detour->grid.tileWorld : FloorTiles::Grid::Of(settings).tileWorld;
}

// The mesh belongs to this world and is destroyed by the next rebuild, so a caller must not keep
// the pointer.
dtNavMesh* NavigationWorld::GetDetourNavMesh() const {
    return detour ? detour->navMesh.get() : nullptr;
}

// This pointer can go stale sooner than the mesh pointer, as GrowCrowd replaces the crowd without
// a rebuild.
dtCrowd* NavigationWorld::GetDetourCrowd() const {
    return detour ? detour->crowd.get() : nullptr;
}

void NavigationWorld::FrameStep(Scene& scene) {
    EnsureBuilt();
    // 1. Obstacles: changed footprints go to the tile cache once it has finished the last batch.
    SyncObstacles();
    // 2. Tiles: a bounded number of rebuilds, so that no frame stalls.
    UpdateTiles(settings.maxTileRebuildsPerFrame);
    // 3. Agents: follow nodes moved from outside; pass on changed speeds and sizes.
    for (NavMeshAgent* agent : agents) {
        FollowNode(*agent);
        ApplyAgentParameters(*agent, false);
    }
    // At zero frame time, as in a pause, obstacles, tiles and moved nodes have been dealt with
    // above, but the crowd does not step.
    const float seconds = scene.GetFrameTime();
    if (seconds <= 0.0F) {
        return;
    }
    // 4. Crowd: steering, avoidance and movement.
    StepCrowd(seconds);
    // 5. Nodes follow their agents.
    for (NavMeshAgent* agent : agents) {
        WriteBack(*agent, seconds);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Obstacles

void NavigationWorld::AddObstacle(NavMeshObstacle& obstacle) {
    const bool known = std::any_of(obstacles.begin(), obstacles.end(),
                                   [&](const ObstacleRecord& record) { return record.owner == &obstacle; });
    if (!known) {
        ObstacleRecord record;
        record.owner = &obstacle;
        obstacles.push_back(std::move(record));
    }
}

void NavigationWorld::RemoveObstacle(NavMeshObstacle& obstacle) {
    const auto it = std::find_if(obstacles.begin(), obstacles.end(),
                                 [&](const ObstacleRecord& record) { return record.owner == &obstacle; });
    if (it == obstacles.end()) {
        return;
    }
    // The record goes now, but its pieces are still cut out of the mesh. Their references wait in
    // orphanRefs until SyncObstacles can pass the removals on, so the obstacle itself is no longer
    // needed.
    orphanRefs.insert(orphanRefs.end(), it->refs.begin(), it->refs.end());
    obstacles.erase(it);
}

std::vector<BoxFootprint> NavigationWorld::CarvePieces(const std::array<Vec3, 8>& corners) const {
    if (corners[0].IsNoHit()) {
        return {};
    }
    const BoxFootprint footprint = BoxFootprint::FromCorners(corners);
    const float floor = settings.floorHeight;
    // Agents walk under a box that leaves them room, and over one that lies below the floor.
    if (footprint.maxY <= floor + FOLLOW_TOLERANCE || footprint.minY >= floor + settings.agentHeight) {
        return {};
    }
    // The tile cache carves boxes as they are: grow them by the clearance the rim of the mesh keeps too.
    // Only the part over the floor (and a piece beyond its rim) can carve; the rest would only cost
    // pieces, without end for a box of any size.
    const float piece = GetTileWorldSize() * SPLIT_FRACTION;
    const Vec2 reach = settings.areaSize * 0.5F + Vec2{piece, piece};
    const std::optional<BoxFootprint> overFloor =
        footprint.Inflated(settings.agentRadius)
            .ClippedTo(settings.areaCenter - reach, settings.areaCenter + reach);
    if (!overFloor.has_value()) {
        return {};
    }
    return overFloor->Split(piece);
}

void NavigationWorld::SyncObstacles() {
    if (!detour || !cacheIdle) {
        return;
    }
    dtTileCache& cache = *detour->tileCache;
    const auto bufferFull = [](dtStatus status) {
        return dtStatusFailed(status) && dtStatusDetail(status, DT_BUFFER_TOO_SMALL);
    };
    // A full request queue ends the pass; the rest goes with a later batch.
    while (!orphanRefs.empty()) {
        if (bufferFull(cache.removeObstacle(orphanRefs.back()))) {
            return;
        }
        orphanRefs.pop_back();
    }
    const float slab = 2.0F * settings.cellHeight;  // a thin slab about the floor: all the layer check needs
    for (ObstacleRecord& record : obstacles) {
        const std::array<Vec3, 8> corners = CornersOf(*record.owner);
        if (!record.shaped || corners != record.appliedCorners) {
            // A new shape: its old pieces go first, then its new ones.
            record.applied = false;
            while (!record.refs.empty()) {
                if (bufferFull(cache.removeObstacle(record.refs.back()))) {
                    return;
                }
                record.refs.pop_back();
            }
            record.pieces = CarvePieces(corners);
            record.appliedCorners = corners;
            record.shaped = true;
        }
        if (record.applied) {
            continue;
        }
        // A box of more pieces than the request queue holds goes in over several passes, each going on
        // where the last one stopped.
        while (record.refs.size() < record.pieces.size()) {
            const BoxFootprint& piece = record.pieces[record.refs.size()];
            const Float3 center{piece.center.x, settings.floorHeight, piece.center.y};
            const Float3 half{piece.halfExtents.x, slab, piece.halfExtents.y};
            dtObstacleRef ref = 0;
            const dtStatus status = cache.addBoxObstacle(center.data(), half.data(), piece.yaw, &ref);
            if (bufferFull(status)) {
                return;
            }
            if (dtStatusFailed(status)) {
                if (!reportedObstaclesFull) {
                    Log::Error("Navigation: no room for more obstacles (maxObstaclePieces " +
                               std::to_string(settings.maxObstaclePieces) + "); a box is not carved");
                    reportedObstaclesFull = true;
                }
                break;
            }
            record.refs.push_back(ref);
        }
        record.applied = true;
    }
}

// The cache counts as idle only when it reports that no work is left. Running out of budget leaves
// cacheIdle false, which holds SyncObstacles back until a later call finishes the batch.
void NavigationWorld::UpdateTiles(int budget) {
    if (!detour) {
        return;
    }
    // Each update rebuilds at most one tile.
    for (int i = 0; i < budget; ++i) {
        bool upToDate = false;
        // Detour's tile cache makes no use of the time step, so 0 does no harm.
        detour->tileCache->update(0.0F, detour->navMesh.get(), &upToDate);
        if (upToDate) {
            cacheIdle = true;
            return;
        }
    }
    cacheIdle = false;
}

// ---------------------------------------------------------------------------------------------------------
// Agents

namespace {

/// With a steering model the crowd only plans: it gets no speed of its own and avoids nobody.
dtCrowdAgentParams MakeParams(const NavMeshAgent& agent, bool held, float maxRadius, bool steered) {
    dtCrowdAgentParams params{};
    params.radius = std::clamp(FiniteOr(agent.radius, 0.01F), 0.01F, maxRadius);
    params.height = std::max(FiniteOr(agent.height, 0.01F), 0.01F);
    params.maxAcceleration = std::max(FiniteOr(agent.acceleration, 0.0F), 0.0F);
    params.maxSpeed = held || steered ? 0.0F : std::max(FiniteOr(agent.speed, 0.0F), 0.0F);
    // The crowd finds neighbours among at most 32 agents of the grid cells around this range, in cell
    // order: a long range fills them with far agents in a dense crowd and misses the touching ones.
    params.collisionQueryRange = params.radius * 4.0F;
    params.pathOptimizationRange = params.radius * 30.0F;
    params.separationWeight = std::max(FiniteOr(agent.separationWeight, 0.0F), 0.0F);
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (params.separationWeight > 0.0F && !steered) {
        params.updateFlags |= DT_CROWD_SEPARATION;
    }
    if (!held && !steered) {
        params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;  // a held agent plans no velocity
    }
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = nullptr;
    return params;
}

// Leaves out the two ranges, which follow from the radius, and the fields that MakeParams sets
// alike for all agents. A field that starts to vary must be added here, or its changes will not
// reach the crowd.
bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed && a.separationWeight == b.separationWeight &&
           a.updateFlags == b.updateFlags;
}

/// Adds a copy of `from` to `to`: place, motion, corridor and target. A path still being searched for
/// is asked for again, as the search belonged to the old crowd. Returns the new index.
int MoveAgent(const dtCrowdAgent& from, dtCrowd& to) {
    const int index = to.addAgent(from.npos, &from.params);
    if (index < 0) {
        return index;
    }
    // addAgent has found the place on the mesh and reset everything else, so motion and corridor
    // are carried over by hand. setCorridor replaces the path and the target only; the corridor's
    // position stays the one addAgent gave it.
    dtCrowdAgent& copy = *to.getEditableAgent(index);
    copy.state = from.state;
    copy.partial = from.partial;
    copy.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(),
                              from.corridor.getPathCount());
    copy.desiredSpeed = from.desiredSpeed;
    std::copy(std::begin(from.disp), std::end(from.disp), std::begin(copy.disp));
    std::copy(std::begin(from.dvel), std::end(from.dvel), std::begin(copy.dvel));
    std::copy(std::begin(from.nvel), std::end(from.nvel), std::begin(copy.nvel));
    std::copy(std::begin(from.vel), std::end(from.vel), std::begin(copy.vel));
    copy.topologyOptTime = from.topologyOptTime;
    if (IsPending(from.targetState)) {
        // Copying a waiting state instead would leave the agent waiting for an answer that only
        // the old crowd's path queue holds.
        to.requestMoveTarget(index, from.targetRef, from.targetPos);
        return index;
    }
    copy.targetState = from.targetState;
    copy.targetRef = from.targetRef;
    std::copy(std::begin(from.targetPos), std::end(from.targetPos), std::begin(copy.targetPos));
    copy.targetReplan = from.targetReplan;
    copy.targetReplanTime = from.targetReplanTime;
    return index;
}

// Clears the current, the adjusted and the desired velocity together. With only the top speed at
// 0, an agent would glide on while it brakes at its acceleration limit.
void ZeroVelocity(dtCrowdAgent& agent) {
    std::fill(agent.vel, agent.vel + 3, 0.0F);
    std::fill(agent.nvel, agent.nvel + 3, 0.0F);
    std::fill(agent.dvel, agent.dvel + 3, 0.0F);
}

}  // namespace

// EnsureBuilt may run a full rebuild, which already places every agent in the list, this one
// included. PlaceAgent takes the agent out of the crowd before adding it, so placing it twice
// leaves one entry.
void NavigationWorld::AttachAgent(NavMeshAgent& agent) {
    if (std::find(agents.begin(), agents.end(), &agent) == agents.end()) {
        agents.push_back(&agent);
    }
    agent.state = {};
    EnsureBuilt();
    PlaceAgent(agent, agent.GetNode().GetPosition());
}

// The crowd index is read from the state, so the agent must leave the crowd before the state is
// cleared.
void NavigationWorld::DetachAgent(NavMeshAgent& agent) {
    RemoveFromCrowd(agent);
    std::erase(agents, &agent);
    agent.state = {};
}

// Keeps hasDestination, requested and stopped, so that a caller can place the agent again and
// resume its walk. The largest step number marks the stored path length as out of date.
void NavigationWorld::RemoveFromCrowd(NavMeshAgent& agent) {
    if (detour && agent.state.crowdIndex >= 0) {
        detour->crowd->removeAgent(agent.state.crowdIndex);
    }
    agent.state.crowdIndex = -1;
    agent.state.arrived = false;
    agent.state.parked = false;
    agent.state.remainingStep = std::numeric_limits<std::uint64_t>::max();
}

// A Detour crowd has a fixed size, so growing means making one twice as large and moving the
// agents over. If the new crowd cannot be made, the old one stays in use untouched. After success
// the crowd indices may have changed, and pointers to agents of the old crowd are dead.
bool NavigationWorld::GrowCrowd() {
    dtCrowd& old = *detour->crowd;
    // Detour returns the number of slots here, used or not, so 100 slots grow to 200. The test
    // below keeps the doubling within int.
    const int capacity = old.getAgentCount();
    if (capacity > std::numeric_limits<int>::max() / 2) {
        return false;
    }
    std::unique_ptr<dtCrowd, CrowdFree> grown(dtAllocCrowd());
    if (!grown || !grown->init(capacity * 2, settings.maxAgentRadius, detour->navMesh.get())) {
        return false;
    }
    // A fresh crowd has Detour's default avoidance settings; this carries over the ones tuned in
    // BuildMesh.
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i) {
        grown->setObstacleAvoidanceParams(i, old.getObstacleAvoidanceParams(i));
    }
    for (NavMeshAgent* agent : agents) {
        if (agent->state.crowdIndex >= 0) {
            agent->state.crowdIndex = MoveAgent(*old.getAgent(agent->state.crowdIndex), *grown);
        }
    }
    detour->crowd = std::move(grown);
    return true;
}

bool NavigationWorld::PlaceAgent(NavMeshAgent& agent, const Vec3& position) {
    if (!IsFinite(position)) {
        return AgentOnMesh(agent);
    }
    RemoveFromCrowd(agent);
    Node& node = agent.GetNode();
    agent.state.lastWritten = node.GetPosition();
    if (!detour) {
        return false;
    }
    const float reach = settings.attachSearchDistance;
    Vec3 nearest;
    const dtPolyRef ref = detour->Nearest(position, {reach, settings.agentHeight, reach}, nearest);
    if (ref == 0) {
        return false;
    }
    const Float3 at = ToFloat3(detour->Inside(ref, nearest));
    const dtCrowdAgentParams params =
        MakeParams(agent, agent.state.stopped, settings.maxAgentRadius, steering != nullptr);
    int index = detour->crowd->addAgent(at.data(), &params);
    if (index < 0 && GrowCrowd()) {
        index = detour->crowd->addAgent(at.data(), &params);
    }
    if (index < 0) {
        if (!reportedCrowdFull) {
            Log::Error("Navigation: the crowd is full (" + std::to_string(detour->crowd->getAgentCount()) +
                       " agents) and cannot grow; an agent stays off the mesh");
            reportedCrowdFull = true;
        }
        return false;
    }
    agent.state.crowdIndex = index;
    // The crowd looks for the mesh again on its own, with the same fault at tiles' edges: keep ours.
    dtCrowdAgent* placed = detour->crowd->getEditableAgent(index);
    if (placed->state != DT_CROWDAGENT_STATE_INVALID) {
        placed->corridor.reset(ref, at.data());
        std::copy(at.begin(), at.end(), placed->npos);
    }
    node.SetPosition(ToVec3(placed->npos));
    agent.state.lastWritten = node.GetPosition();
    return placed->state != DT_CROWDAGENT_STATE_INVALID;
}

// A node found more than 0.1 mm from where it was last written has been moved by someone else. Its
// agent is placed there, parked or not, and heads again for the point it was asked to reach.
void NavigationWorld::FollowNode(NavMeshAgent& agent) {
    const Vec3 position = agent.GetNode().GetPosition();
    // A pose that is not finite is ignored: the agent stays, and its node is put back with it.
    if (!IsFinite(position) ||
        (position - agent.state.lastWritten).SqrLength() <= FOLLOW_TOLERANCE * FOLLOW_TOLERANCE) {
        return;
    }
    if (PlaceAgent(agent, position) && agent.state.hasDestination) {
        RequestDestination(agent, agent.state.requested);
    }
}

bool NavigationWorld::RequestDestination(NavMeshAgent& agent, const Vec3& target) {
    NavMeshAgent::State& st = agent.state;
    if (st.parked) {
        Unpark(agent);
    }
    if (!detour || st.crowdIndex < 0) {
        return false;
    }
    // Reach the whole area from wherever the target is: a target off the mesh goes to its nearest point.
    const Vec3 extents{std::abs(target.x - settings.areaCenter.x) + settings.areaSize.x,
                       std::abs(target.y - settings.floorHeight) + settings.agentHeight,
                       std::abs(target.z - settings.areaCenter.y) + settings.areaSize.y};
    Vec3 nearest;
    dtPolyRef ref = detour->Nearest(target, extents, nearest);
    if (ref == 0) {
        return false;
    }
    // Settled once here: the crowd's own replanning of a cut-off target may pick a different end each time.
    const dtCrowdAgent& crowdAgent = *detour->crowd->getAgent(st.crowdIndex);
    const dtPolyRef ownRef = ref;
    st.reachDecided = false;
    if (const dtPolyRef from = crowdAgent.corridor.getFirstPoly(); from != 0) {
        const float searchRadius = 2.0F * (settings.areaSize.x + settings.areaSize.y);
        st.reachDecided =
            detour->ConstrainToReachable(from, ToVec3(crowdAgent.npos), searchRadius, ref, nearest);
    }
    st.cutOff = ref != ownRef;
    const Float3 at = ToFloat3(nearest);
    if (!detour->crowd->requestMoveTarget(st.crowdIndex, ref, at.data())) {
        return false;
    }
    st.hasDestination = true;
    st.requested = target;
    st.destination = nearest;
    st.arrived = false;
    st.remainingStep = std::numeric_limits<std::uint64_t>::max();
    ApplyAgentParameters(agent, false);
    return true;
}

bool NavigationWorld::SetAgentDestination(NavMeshAgent& agent, const Vec3& target) {
    // Catches up with a node that was moved since the last frame step, so that the path starts
    // where the node is now.
    FollowNode(agent);
    if (!AgentOnMesh(agent)) {
        return false;
    }
    return RequestDestination(agent, target);
}

void NavigationWorld::ResetAgentPath(NavMeshAgent& agent) {
    // Parking belongs to an arrival, so an agent without a destination goes back into the crowd.
    if (agent.state.parked) {
        Unpark(agent);
    }
    if (detour && agent.state.crowdIndex >= 0) {
        detour->crowd->resetMoveTarget(agent.state.crowdIndex);
    }
    agent.state.hasDestination = false;
    agent.state.arrived = false;
    ApplyAgentParameters(agent, false);
}

bool NavigationWorld::WarpAgent(NavMeshAgent& agent, const Vec3& position) {
    if (!IsFinite(position)) {
        return false;
    }
    // Cleared before the placing, so a warp drops the old destination even when there is no mesh
    // near the position.
    agent.state.hasDestination = false;
    return PlaceAgent(agent, position);
}

bool NavigationWorld::MoveYieldedAgent(NavMeshAgent& agent, const Vec3& target) {
    if (!agent.state.parked) {
        return false;
    }
    Node& node = agent.GetNode();
    node.SetPosition(WalkStraight(node.GetPosition(), target));
    // Moved by the world itself: the agent stays out of the crowd.
    agent.state.lastWritten = node.GetPosition();
    return true;
}

// The destination is kept, so the agent walks on when it is released. Off the mesh only the flag
// is stored, and PlaceAgent reads it later. Clearing the velocity makes the stop immediate.
void NavigationWorld::SetAgentStopped(NavMeshAgent& agent, bool stopped) {
    agent.state.stopped = stopped;
    ApplyAgentParameters(agent, false);
    if (stopped && detour && agent.state.crowdIndex >= 0) {
        ZeroVelocity(*detour->crowd->getEditableAgent(agent.state.crowdIndex));
    }
}

void NavigationWorld::ApplyAgentParameters(NavMeshAgent& agent, bool force) {
    if (!detour || agent.state.crowdIndex < 0) {
        return;
    }
    const bool held = agent.state.stopped || agent.state.arrived;
    const dtCrowdAgentParams params = MakeParams(agent, held, settings.maxAgentRadius, steering != nullptr);
    if (force || !SameParams(params, detour->crowd->getAgent(agent.state.crowdIndex)->params)) {
        detour->crowd->updateAgentParameters(agent.state.crowdIndex, &params);
    }
}

void NavigationWorld::SetSteering(std::shared_ptr<CrowdSteering> model) {
    steering = std::move(model);
    for (NavMeshAgent* agent : agents) {
        ApplyAgentParameters(*agent, true);
    }
}

void NavigationWorld::StepCrowd(float seconds) {
    const int steps = std::max(1, static_cast<int>(std::ceil(seconds / settings.maxCrowdStep - 1e-4F)));
    const float step = seconds / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        const auto started = std::chrono::steady_clock::now();
        if (steering) {
            StepModel(step);
        } else {
            detour->crowd->update(step, nullptr);
        }
        crowdUpdateSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!steering) {
            SeparateBodies();
        }
        ++crowdSteps;
        for (NavMeshAgent* agent : agents) {
            AfterCrowdStep(*agent);
        }
    }
}

void NavigationWorld::StepModel(float seconds) {
    dtCrowd& crowd = *detour->crowd;
    // 1. The crowd plans paths and corners and moves nobody: it gets no velocity to integrate.
    for (NavMeshAgent* agent : agents) {
        if (agent->state.crowdIndex >= 0) {
            dtCrowdAgent& a = *crowd.getEditableAgent(agent->state.crowdIndex);
            agent->state.velocity = {a.vel[0], a.vel[2]};
            ZeroVelocity(a);
        }
    }
    crowd.update(seconds, nullptr);
    // 2. The model answers from one picture of everyone.
    TakeCrowdPicture();
    memberVelocities.resize(members.size());
    steering->Steer(members, seconds, memberVelocities);
    // 3. Everyone moves at once, along the mesh. A step the walls would mostly stop (the crowd turned
    //    someone into a wall by a door) heads for the way into the next polygon of the path instead, so
    //    that nobody is held at a door's edge.
    for (std::size_t k = 0; k < members.size(); ++k) {
        dtCrowdAgent& a = *crowd.getEditableAgent(memberAgents[k]->state.crowdIndex);
        Vec2 v = memberVelocities[k];
        const float speed = v.Length();
        if (speed > 0.0F && ReachOnMesh(a, v * seconds) < BLOCKED_SHARE * speed * seconds) {
            v = WayOn(a, members[k].direction) * speed;
        }
        MoveOnMesh(a, v.x * seconds, v.y * seconds);
        a.vel[0] = v.x;
        a.vel[1] = 0.0F;
        a.vel[2] = v.y;
    }
    SeparateMembers();
}

void NavigationWorld::TakeCrowdPicture() {
    dtCrowd& crowd = *detour->crowd;
    members.clear();
    memberAgents.clear();
    for (NavMeshAgent* agent : agents) {
        const NavMeshAgent::State& st = agent->state;
        if (st.crowdIndex < 0) {
            continue;
        }
        const dtCrowdAgent& a = *crowd.getAgent(st.crowdIndex);
        if (!a.active || a.state != DT_CROWDAGENT_STATE_WALKING) {
            continue;
        }
        CrowdMember m;
        m.position = {a.npos[0], a.npos[2]};
        m.goal = m.position;
        m.velocity = st.velocity;
        m.radius = a.params.radius;
        m.acceleration = std::max(FiniteOr(agent->acceleration, 0.0F), 0.0F);
        m.toEnd = std::numeric_limits<float>::infinity();
        const bool held = st.stopped || st.arrived || !st.hasDestination ||
                          a.targetState != DT_CROWDAGENT_TARGET_VALID || a.ncorners == 0;
        if (!held) {
            // The next corner, or the one after when standing on it.
            int corner = 0;
            Vec2 to{a.cornerVerts[0] - a.npos[0], a.cornerVerts[2] - a.npos[2]};
            if (to.Length() < ARRIVE_EPSILON && a.ncorners > 1) {
                corner = 1;
                to = {a.cornerVerts[3] - a.npos[0], a.cornerVerts[5] - a.npos[2]};
            }
            const float length = to.Length();
            if (length > 1e-5F) {
                m.direction = to * (1.0F / length);
                m.speed = std::max(FiniteOr(agent->speed, 0.0F), 0.0F);
                m.goal = {a.corridor.getTarget()[0], a.corridor.getTarget()[2]};
                if ((a.cornerFlags[corner] & DT_STRAIGHTPATH_END) != 0) {
                    m.toEnd = length;
                }
            }
        }
        members.push_back(m);
        memberAgents.push_back(agent);
    }
}

void NavigationWorld::SeparateMembers() {
    dtCrowd& crowd = *detour->crowd;
    memberPositions.resize(members.size());
    memberMoves.resize(members.size());
    for (int round = 0; round < settings.bodySeparationIterations; ++round) {
        for (std::size_t k = 0; k < members.size(); ++k) {
            const dtCrowdAgent& a = *crowd.getAgent(memberAgents[k]->state.crowdIndex);
            memberPositions[k] = {a.npos[0], a.npos[2]};
        }
        if (!steering->Separate(members, memberPositions, memberMoves)) {
            return;
        }
        for (std::size_t k = 0; k < members.size(); ++k) {
            if (memberMoves[k].x != 0.0F || memberMoves[k].y != 0.0F) {
                MoveOnMesh(*crowd.getEditableAgent(memberAgents[k]->state.crowdIndex), memberMoves[k].x,
                           memberMoves[k].y);
            }
        }
    }
}

void NavigationWorld::SeparateBodies() {
    dtCrowd& crowd = *detour->crowd;
    const float allowed = settings.bodyOverlapTolerance;
    memberMoves.resize(static_cast<std::size_t>(crowd.getAgentCount()));
    for (int iteration = 0; iteration < settings.bodySeparationIterations; ++iteration) {
        // Every push is found from the same positions and applied after: the order of the agents does
        // not matter.
        bool moved = false;
        for (int i = 0; i < crowd.getAgentCount(); ++i) {
            const dtCrowdAgent& a = *crowd.getAgent(i);
            Vec2& push = memberMoves[static_cast<std::size_t>(i)];
            push = {};
            if (!a.active || a.state != DT_CROWDAGENT_STATE_WALKING) {
                continue;
            }
            for (int k = 0; k < a.nneis; ++k) {
                const dtCrowdAgent& b = *crowd.getAgent(a.neis[k].idx);
                if (!b.active || b.state != DT_CROWDAGENT_STATE_WALKING) {
                    continue;
                }
                const float dx = a.npos[0] - b.npos[0];
                const float dz = a.npos[2] - b.npos[2];
                const float distance = std::sqrt(dx * dx + dz * dz);
                const float contact = a.params.radius + b.params.radius;
                if (distance >= contact * (1.0F - allowed) || distance < 1e-5F) {
                    continue;
                }
                // Each gives way by half; against a wall the corridor keeps it on the mesh.
                const float half = (contact - distance) / 2.0F / distance;
                push = push + Vec2{dx * half, dz * half};
                moved = true;
            }
        }
        if (!moved) {
            return;
        }
        for (int i = 0; i < crowd.getAgentCount(); ++i) {
            const Vec2 push = memberMoves[static_cast<std::size_t>(i)];
            if (push.x != 0.0F || push.y != 0.0F) {
                MoveOnMesh(*crowd.getEditableAgent(i), push.x, push.y);
            }
        }
    }
}

Vec2 NavigationWorld::WayOn(const dtCrowdAgent& agent, const Vec2& along) const {
    const dtPathCorridor& corridor = agent.corridor;
    Vec2 a;
    Vec2 b;
    if (corridor.getPathCount() < 2 ||
        !detour->SharedEdge(corridor.getPath()[0], corridor.getPath()[1], a, b)) {
        return along;
    }
    // The nearest point of that edge, a little inside its ends.
    const Vec2 at{agent.npos[0], agent.npos[2]};
    const Vec2 edge = b - a;
    const float squared = edge.x * edge.x + edge.y * edge.y;
    const float margin = squared > 0.0F ? std::min(0.5F, PORTAL_MARGIN / std::sqrt(squared)) : 0.5F;
    const float t = squared > 0.0F ? ((at.x - a.x) * edge.x + (at.y - a.y) * edge.y) / squared : 0.5F;
    const Vec2 to = a + edge * std::clamp(t, margin, 1.0F - margin) - at;
    const float length = to.Length();
    return length > PORTAL_MARGIN ? to * (1.0F / length) : along;
}

float NavigationWorld::ReachOnMesh(const dtCrowdAgent& agent, const Vec2& step) const {
    const Float3 target{agent.npos[0] + step.x, agent.npos[1], agent.npos[2] + step.y};
    Float3 reached{};
    std::array<dtPolyRef, 16> visited{};
    int count = 0;
    if (dtStatusFailed(detour->query->moveAlongSurface(
            agent.corridor.getFirstPoly(), agent.npos, target.data(), &detour->filter, reached.data(),
            visited.data(), &count, static_cast<int>(visited.size())))) {
        return 0.0F;
    }
    const float length = step.Length();
    return length > 0.0F
               ? ((reached[0] - agent.npos[0]) * step.x + (reached[2] - agent.npos[2]) * step.y) / length
               : 0.0F;
}

// Moves through the corridor, which slides along the mesh and keeps its first polygon in step with
// the position. Writing npos alone would part the two. If the move fails the agent stays where it
// was.
void NavigationWorld::MoveOnMesh(dtCrowdAgent& agent, float dx, float dz) const {
    const Float3 target{agent.npos[0] + dx, agent.npos[1], agent.npos[2] + dz};
    if (agent.corridor.movePosition(target.data(), detour->query.get(), &detour->filter)) {
        std::copy(agent.corridor.getPos(), agent.corridor.getPos() + 3, agent.npos);
    }
}

// Decides after each crowd step whether the agent has arrived, must walk back or needs a new
// target. Parked agents and agents off the mesh have no crowd index and are passed over.
void NavigationWorld::AfterCrowdStep(NavMeshAgent& agent) {
    NavMeshAgent::State& st = agent.state;
    if (st.crowdIndex < 0) {
        return;
    }
    dtCrowdAgent& crowdAgent = *detour->crowd->getEditableAgent(st.crowdIndex);
    if (crowdAgent.state == DT_CROWDAGENT_STATE_INVALID) {
        return;
    }
    // The crowd drops a target whose polygon was carved away: aim again for the nearest point.
    if (st.hasDestination && crowdAgent.targetState == DT_CROWDAGENT_TARGET_NONE) {
        // The new request has no path yet, so arrival is judged in a later step.
        RequestDestination(agent, st.requested);
        return;
    }
    if (st.stopped) {
        ZeroVelocity(crowdAgent);
    }
    if (!st.hasDestination || crowdAgent.targetState != DT_CROWDAGENT_TARGET_VALID) {
        return;
    }
    // A stopping distance that is negative, not finite or below 1 cm counts as 1 cm, so an agent
    // need not hit the end exactly.
    const float stopAt = std::max(FiniteOr(agent.stoppingDistance, 0.0F), ARRIVE_EPSILON);
    const Vec3 position = ToVec3(crowdAgent.npos);
    const Vec3 target = ToVec3(crowdAgent.corridor.getTarget());
    // The path is never shorter than the straight line: most agents are decided without planning corners.
    if (!st.arrived && Vec3::Distance(position, target) > stopAt) {
        return;
    }
    // Being near in a straight line is not enough, as a wall may lie between; the length along the
    // path decides.
    const float remaining = PathDistanceToTarget(agent);
    const bool wasArrived = st.arrived;
    // Arriving and leaving use different limits, so that small pushes do not make the agent start
    // and stop. With a stopping distance of 0.5 and a radius of 0.4 it arrives at 0.5 m or less
    // and walks back only beyond 1.3 m.
    if (!st.arrived && remaining <= stopAt) {
        st.arrived = true;
    } else if (st.arrived && remaining > stopAt + 2.0F * crowdAgent.params.radius) {
        st.arrived = false;  // pushed well away: walk back
    }
    // Closes the last centimetre, so that an agent this close stands on the end itself. The move
    // makes the length stored for this step wrong, so remainingStep is reset and the next query
    // measures again.
    if (st.arrived && remaining <= ARRIVE_EPSILON && remaining > 0.0F) {
        const Float3 end = ToFloat3(target);
        crowdAgent.corridor.movePosition(end.data(), detour->query.get(), &detour->filter);
        std::copy(crowdAgent.corridor.getPos(), crowdAgent.corridor.getPos() + 3, crowdAgent.npos);
        ZeroVelocity(crowdAgent);
        st.remainingStep = std::numeric_limits<std::uint64_t>::max();
    }
    // Tested on each step, so switching yieldWhenArrived on later also parks an agent that has
    // already arrived. A parked agent has left the crowd and needs no new parameters.
    if (st.arrived && agent.yieldWhenArrived) {
        Park(agent, remaining);
    } else if (st.arrived != wasArrived) {
        ApplyAgentParameters(agent, false);
    }
}

void NavigationWorld::Park(NavMeshAgent& agent, float remaining) {
    NavMeshAgent::State& st = agent.state;
    st.parkedComplete = AgentPathComplete(agent);
    const dtCrowdAgent& crowdAgent = *detour->crowd->getAgent(st.crowdIndex);
    const Vec3 position = ToVec3(crowdAgent.npos);
    const Vec3 target = ToVec3(crowdAgent.corridor.getTarget());
    detour->crowd->removeAgent(st.crowdIndex);
    st.crowdIndex = -1;
    st.parked = true;
    st.parkedRemaining = remaining;
    st.parkedTarget = target;
    agent.GetNode().SetPosition(position);
    st.lastWritten = agent.GetNode().GetPosition();
}

// Rejoins the crowd at the node's position. PlaceAgent can fail, for instance when the mesh there
// has been carved away; the crowd index is then -1, which callers have to test.
void NavigationWorld::Unpark(NavMeshAgent& agent) {
    agent.state.parked = false;
    PlaceAgent(agent, agent.GetNode().GetPosition());
}

void NavigationWorld::WriteBack(NavMeshAgent& agent, float seconds) {
    if (agent.state.crowdIndex < 0) {
        return;
    }
    const dtCrowdAgent& crowdAgent = *detour->crowd->getAgent(agent.state.crowdIndex);
    if (crowdAgent.state == DT_CROWDAGENT_STATE_INVALID) {
        return;
    }
    Node& node = agent.GetNode();
    node.SetPosition(ToVec3(crowdAgent.npos));
    // Marks the move as the world's own. Otherwise FollowNode would take it for one made from
    // outside and place the agent again on the next frame.
    agent.state.lastWritten = node.GetPosition();

    // The vertical part is dropped so that the facing stays level. The negated test below also
    // turns away a NaN turning speed.
    const Vec3 flat{crowdAgent.vel[0], 0.0F, crowdAgent.vel[2]};
    if (!agent.updateRotation || !(agent.angularSpeed > 0.0F) || flat.Length() < TURN_MIN_SPEED) {
        return;
    }
    const Quat current = node.GetRotation();
    const Quat wanted = Quat::LookRotation(flat);
    const float angle = Quat::Angle(current, wanted);
    if (angle > 1e-3F) {
        // The share of the remaining turn that fits into this frame: an angle of 90 at a speed of
        // 120 for 0.25 s gives 30 / 90, a third. The cap at 1 prevents turning too far, and the
        // test above keeps the divisor away from zero.
        const float t = std::min(1.0F, agent.angularSpeed * seconds / angle);
        node.SetRotation(Quat::Slerp(current, wanted, t).Normalized());
    }
}

bool NavigationWorld::AgentOnMesh(const NavMeshAgent& agent) const {
    // A parked agent left the crowd by arriving, so it still counts as being on the mesh.
    if (agent.state.parked) {
        return true;
    }
    if (!detour || agent.state.crowdIndex < 0) {
        return false;
    }
    return detour->crowd->getAgent(agent.state.crowdIndex)->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavigationWorld::AgentPathPending(const NavMeshAgent& agent) const {
    if (!detour || agent.state.crowdIndex < 0 || !agent.state.hasDestination) {
        return false;
    }
    return IsPending(detour->crowd->getAgent(agent.state.crowdIndex)->targetState);
}

bool NavigationWorld::AgentHasPath(const NavMeshAgent& agent) const {
    if (agent.state.parked) {
        return agent.state.hasDestination;
    }
    if (!detour || agent.state.crowdIndex < 0 || !agent.state.hasDestination) {
        return false;
    }
    const dtCrowdAgent& crowdAgent = *detour->crowd->getAgent(agent.state.crowdIndex);
    // While the crowd replans, the agent goes on along its old corridor, so a pending replan
    // counts as having a path. The first search for a target does not.
    return crowdAgent.targetState == DT_CROWDAGENT_TARGET_VALID ||
           (IsPending(crowdAgent.targetState) && crowdAgent.targetReplan);
}

// Infinity stands for a length that is not known yet, so a caller waiting for a small distance
// does not mistake a pending path for an arrival. Without a destination the distance is 0.
float NavigationWorld::AgentRemainingDistance(const NavMeshAgent& agent) const {
    if (!agent.state.hasDestination) {
        return 0.0F;
    }
    if (agent.state.parked) {
        return agent.state.parkedRemaining;
    }
    if (!detour || agent.state.crowdIndex < 0 ||
        detour->crowd->getAgent(agent.state.crowdIndex)->targetState != DT_CROWDAGENT_TARGET_VALID) {
        return std::numeric_limits<float>::infinity();
    }
    return PathDistanceToTarget(agent);
}

// Answers whether the remaining distance is within the limit, but avoids the corner search when
// the straight line already exceeds it. If the length was measured in this crowd step, the
// shortcut is skipped and the stored value is used.
bool NavigationWorld::AgentRemainingDistanceAtMost(const NavMeshAgent& agent, float distance) const {
    const NavMeshAgent::State& st = agent.state;
    if (st.hasDestination && detour && st.crowdIndex >= 0 && st.remainingStep != crowdSteps) {
        const dtCrowdAgent& crowdAgent = *detour->crowd->getAgent(st.crowdIndex);
        if (crowdAgent.targetState == DT_CROWDAGENT_TARGET_VALID) {
            // The walk along the corners is never shorter than the straight line; the margin is far above
            // what rounding the sum of the legs can take off.
            const float straight =
                Vec3::Distance(ToVec3(crowdAgent.npos), ToVec3(crowdAgent.corridor.getTarget()));
            // For a limit of 1 m and a straight line of 5 m the margin is 0.0006 m, so 5 > 1.0006
            // settles it as false.
            if (straight > distance + STRAIGHT_LINE_MARGIN * (1.0F + straight)) {
                return false;
            }
        }
    }
    return AgentRemainingDistance(agent) <= distance;
}

bool NavigationWorld::AgentPathComplete(const NavMeshAgent& agent) const {
    const NavMeshAgent::State& st = agent.state;
    if (!st.hasDestination) {
        return false;
    }
    if (st.parked) {
        return st.parkedComplete;
    }
    if (!detour || st.crowdIndex < 0 || st.cutOff) {
        return false;
    }
    const dtCrowdAgent& crowdAgent = *detour->crowd->getAgent(st.crowdIndex);
    if (crowdAgent.state == DT_CROWDAGENT_STATE_INVALID ||
        crowdAgent.targetState != DT_CROWDAGENT_TARGET_VALID) {
        return false;
    }
    const auto horizontal = [](const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
    // Without a search that decided it, the planned path tells: a partial one ends inside its last
    // polygon, short of the destination's own point. (A long path may also be planned in parts; the
    // search, when it finishes, knows better.)
    const Vec3 pathEnd = ToVec3(crowdAgent.corridor.getTarget());
    if (!st.reachDecided && horizontal(pathEnd, st.destination) > PATH_END_TOLERANCE) {
        return false;
    }
    const float reach = std::max(FiniteOr(agent.stoppingDistance, 0.0F), ARRIVE_EPSILON);
    return horizontal(st.requested, st.destination) <= reach;
}

Vec3 NavigationWorld::AgentVelocity(const NavMeshAgent& agent) const {
    if (!detour || agent.state.crowdIndex < 0) {
        return Vec3::Zero();
    }
    return ToVec3(detour->crowd->getAgent(agent.state.crowdIndex)->vel);
}

// Fills the front of the span and returns how many entries it wrote; the rest is left untouched.
// The list of neighbours dates from the last crowd step, while their positions are read now.
std::size_t NavigationWorld::AgentNeighbourPositions(const NavMeshAgent& agent,
                                                     std::span<Vec3, 6> out) const {
    if (!detour || agent.state.crowdIndex < 0) {
        return 0;
    }
    const dtCrowdAgent& crowdAgent = *detour->crowd->getAgent(agent.state.crowdIndex);
    const auto count = std::min(static_cast<std::size_t>(std::max(crowdAgent.nneis, 0)), out.size());
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A neighbour that left the crowd since the last step (it arrived and yielded) no longer counts.
        const dtCrowdAgent* neighbour = detour->crowd->getAgent(crowdAgent.neis[i].idx);
        if (neighbour != nullptr && neighbour->active) {
            out[written++] = ToVec3(neighbour->npos);
        }
    }
    return written;
}

// With a valid path the corridor's end is given, as the crowd may have settled on another point
// than the one requested. Until then it is the point chosen in RequestDestination. Without a
// destination the agent's own position is returned.
Vec3 NavigationWorld::AgentDestination(const NavMeshAgent& agent) const {
    if (!agent.state.hasDestination) {
        return agent.GetNode().GetPosition();
    }
    if (agent.state.parked) {
        return agent.state.parkedTarget;
    }
    if (detour && agent.state.crowdIndex >= 0) {
        const dtCrowdAgent& crowdAgent = *detour->crowd->getAgent(agent.state.crowdIndex);
        if (crowdAgent.targetState == DT_CROWDAGENT_TARGET_VALID) {
            return ToVec3(crowdAgent.corridor.getTarget());
        }
    }
    return agent.state.destination;
}

// Stores its result for the current crowd step, so several queries between two steps cost one
// corner search. Callers must first make sure that the agent is in the crowd and has a valid
// target, as neither is tested here.
float NavigationWorld::PathDistanceToTarget(const NavMeshAgent& agent) const {
    const NavMeshAgent::State& st = agent.state;
    if (st.remainingStep == crowdSteps) {
        return st.remaining;
    }
    const dtCrowdAgent& crowdAgent = *detour->crowd->getAgent(st.crowdIndex);
    const dtPathCorridor& corridor = crowdAgent.corridor;
    const Vec3 start = ToVec3(crowdAgent.npos);
    const Vec3 end = ToVec3(corridor.getTarget());
    std::array<float, MAX_STRAIGHT_PATH * 3> corners{};
    int count = 0;
    // Straightens the corridor that the crowd already holds, so no new path is searched for.
    const dtStatus status = detour->query->findStraightPath(
        crowdAgent.npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), corners.data(),
        nullptr, nullptr, &count, MAX_STRAIGHT_PATH);
    float length = 0.0F;
    // Without corners the straight line serves as the length, which is never more than the real
    // walk.
    if (dtStatusFailed(status) || count == 0) {
        length = Vec3::Distance(start, end);
    } else {
        Vec3 previous = start;
        for (int i = 0; i < count; ++i) {
            const Vec3 corner = ToVec3(&corners[static_cast<std::size_t>(i) * 3]);
            length += Vec3::Distance(previous, corner);
            previous = corner;
        }
        length += Vec3::Distance(previous, end);  // zero unless the corner list was cut short
    }
    st.remaining = length;
    st.remainingStep = crowdSteps;
    return length;
}

}  // namespace platform
