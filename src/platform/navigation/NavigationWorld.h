#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/navigation/BoxFootprint.h"
#include "platform/navigation/CrowdSteering.h"
#include "platform/scene/SceneSystem.h"

class dtCrowd;
class dtNavMesh;
struct dtCrowdAgent;

namespace platform {

class NavMeshAgent;
class NavMeshObstacle;

/// The navigation mesh of a scene's walkable floor and the crowd of agents that walk on it.
///
/// The mesh covers a rectangle of the floor plane at the floor height, minus a margin of the agent radius
/// along its rim and around every `NavMeshObstacle`. It is tiled: an obstacle that appears, moves, turns,
/// changes size or goes away has only the tiles under its old and new footprint rebuilt, a bounded number
/// per frame. A change of floor height or of the settings rebuilds the whole mesh at once.
///
/// One frame (`FrameStep`, after the components' frame steps):
///  1. obstacles: changed footprints are sent to the tile cache once it has finished the previous batch;
///  2. tiles: at most `maxTileRebuildsPerFrame` touched tiles are rebuilt;
///  3. agents: an agent whose node was moved from outside is placed again there; changed speeds and sizes
///     reach the crowd;
///  4. crowd: steering, avoidance and movement over the frame time, in steps of at most `maxCrowdStep`;
///     with a `CrowdSteering` model installed, Detour plans the paths and the model moves everyone from a
///     picture of the crowd taken before the step; agents stop within their stopping distance, and those
///     that yield when arrived leave the crowd;
///  5. nodes: each agent's node moves to its agent and turns towards where it goes.
class NavigationWorld : public SceneSystem {
public:
    struct Settings {
        /// Centre of the walkable rectangle: world x in `x`, world z in `y`. Metres.
        Vec2 areaCenter;
        /// Size of the walkable rectangle along world x and z, metres. [Limit: > 0]
        Vec2 areaSize{20.0F, 20.0F};
        /// World y of the floor, metres.
        float floorHeight = 0.0F;
        /// Clearance kept from the rim and from obstacles, metres. [Limit: > 0]
        float agentRadius = 0.25F;
        /// Obstacles that leave less room than this above the floor block the way, metres. [Limit: > 0]
        float agentHeight = 1.75F;
        /// Step height an agent walks over, metres. [Limit: >= 0, < agentHeight]
        float agentClimb = 0.2F;
        /// Horizontal resolution of the mesh, metres. [Limit: 0.01 .. 0.5]
        float cellSize = 0.05F;
        /// Vertical resolution of the mesh, metres. [Limit: 0.01 .. 0.5]
        float cellHeight = 0.05F;
        /// Tile edge in cells; grown when needed so that 8 x 8 tiles cover the area. [Limit: 16 .. 200]
        int tileSize = 64;
        /// Bounds the work one frame spends on obstacle changes, in tiles. [Limit: >= 1]
        int maxTileRebuildsPerFrame = 8;
        /// Capacity of the tile cache; a long box takes several pieces. [Limit: 1 .. 65535]
        int maxObstaclePieces = 2048;
        /// Agents the crowd holds at first; it doubles whenever an agent finds it full. [Limit: >= 1]
        int maxAgents = 256;
        /// Largest agent radius the crowd handles, metres. [Limit: > 0]
        float maxAgentRadius = 0.6F;
        /// Longer frames are split into crowd steps of this length, seconds. [Limit: > 0]
        float maxCrowdStep = 1.0F / 30.0F;
        /// Bodies may overlap by this share of their contact distance before they are pushed apart after
        /// the crowd's own step. [Limit: 0 .. 1]
        float bodyOverlapTolerance = 0.05F;
        /// Rounds of that pushing per crowd step; 0 leaves overlaps to the crowd. [Limit: >= 0]
        int bodySeparationIterations = 4;
        /// How far from its node an agent looks for the mesh when placed, metres. [Limit: > 0]
        float attachSearchDistance = 2.0F;
    };

    NavigationWorld();
    explicit NavigationWorld(const Settings& settings);
    ~NavigationWorld() override;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    [[nodiscard]] const Settings& GetSettings() const { return settings; }
    /// Hands the agents' motion to `model` (none: Detour's own avoidance). Takes effect at the next step.
    void SetSteering(std::shared_ptr<CrowdSteering> model);
    /// Takes new settings and rebuilds the mesh with them. Throws std::invalid_argument naming a bad value.
    void SetSettings(const Settings& value);
    /// Builds the mesh with the floor at `floorHeight`; rebuilds it when the height changed or nothing is
    /// built. A height that is not finite is ignored. A build that fails is logged and leaves no mesh.
    void BuildAt(float floorHeight);
    [[nodiscard]] bool IsBuilt() const { return detour != nullptr; }
    [[nodiscard]] float GetFloorHeight() const { return settings.floorHeight; }
    /// True when every obstacle, as its node now stands, is carved into the mesh.
    [[nodiscard]] bool IsUpToDate() const;

    // Queries on the mesh as it is now.
    /// Nearest point of the mesh within `halfExtents` (metres each way) of `point`, or the no-hit point.
    [[nodiscard]] Vec3 FindNearestPoint(const Vec3& point, const Vec3& halfExtents) const;
    /// Whether the mesh reaches within `tolerance` metres (horizontally) of the floor point below `point`.
    [[nodiscard]] bool IsWalkable(const Vec3& point, float tolerance = 0.02F) const;
    /// Length of the shortest walk on the mesh between the points nearest to `from` and `to`; +infinity when
    /// the mesh does not connect them.
    [[nodiscard]] float PathLength(const Vec3& from, const Vec3& to) const;
    /// Writes the corners of the shortest walk on the mesh between the points nearest to `from` and `to`,
    /// ending at the latter, into `way` (its earlier content dropped); empty when the mesh does not connect
    /// them. A `way` kept between calls spares allocations.
    void FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& way) const;
    /// Where a straight walk over the mesh from the point nearest to `from` towards `to` ends, at `from`'s
    /// height: `to` when nothing is in the way, else where the rim or an obstacle stops it; `from` when
    /// that is off the mesh.
    [[nodiscard]] Vec3 WalkStraight(const Vec3& from, const Vec3& to) const;
    /// Edge of one mesh tile, metres: obstacle changes rebuild the tiles under them.
    [[nodiscard]] float GetTileWorldSize() const;
    /// The Detour mesh itself (tools, benchmarks); nullptr before the first build. Changes with every build.
    [[nodiscard]] dtNavMesh* GetDetourNavMesh() const;
    /// The Detour crowd the agents walk in (tools, benchmarks); nullptr before the first build.
    [[nodiscard]] dtCrowd* GetDetourCrowd() const;
    /// Wall-clock seconds spent in the crowd's own steering and movement since the world was made: what a
    /// frame costs beside the crowd is measured against this.
    [[nodiscard]] double GetCrowdUpdateSeconds() const { return crowdUpdateSeconds; }

    void FrameStep(Scene& scene) override;

private:
    friend class NavMeshAgent;
    friend class NavMeshObstacle;

    struct Detour;
    struct ObstacleRecord {
        NavMeshObstacle* owner = nullptr;
        std::array<Vec3, 8> appliedCorners{};
        bool shaped = false;               // `pieces` are those of `appliedCorners`
        bool applied = false;              // the tile cache holds every piece it could take
        std::vector<BoxFootprint> pieces;  // what the box carves
        std::vector<std::uint32_t> refs;   // the pieces the tile cache holds, in order
    };

    Settings settings;
    std::unique_ptr<Detour> detour;
    std::vector<NavMeshAgent*> agents;  // registration order keeps crowd updates repeatable
    std::vector<ObstacleRecord> obstacles;
    std::vector<std::uint32_t> orphanRefs;  // pieces of removed obstacles still in the tile cache
    bool cacheIdle = true;
    std::uint64_t crowdSteps = 0;
    double crowdUpdateSeconds = 0.0;
    bool reportedCrowdFull = false;      // only when growing the crowd failed
    bool reportedObstaclesFull = false;  ///< Said once: every box that does not fit would say it again.
    bool buildFailed = false;            // no retry each frame until something changes
    std::shared_ptr<CrowdSteering> steering;
    // The picture of the crowd a model step reads and what it answers; kept to spare allocations.
    std::vector<CrowdMember> members;
    std::vector<NavMeshAgent*> memberAgents;
    std::vector<Vec2> memberVelocities;
    std::vector<Vec2> memberPositions;
    std::vector<Vec2> memberMoves;

    static void Validate(const Settings& value);
    void EnsureBuilt();
    void Rebuild();
    void BuildMesh();
    void PlaceObstaclesAndAgents();

    // Obstacles.
    void AddObstacle(NavMeshObstacle& obstacle);
    void RemoveObstacle(NavMeshObstacle& obstacle);
    [[nodiscard]] std::vector<BoxFootprint> CarvePieces(const std::array<Vec3, 8>& corners) const;
    void SyncObstacles();
    void UpdateTiles(int budget);

    // Agents (used by NavMeshAgent).
    void AttachAgent(NavMeshAgent& agent);
    void DetachAgent(NavMeshAgent& agent);
    bool PlaceAgent(NavMeshAgent& agent, const Vec3& position);
    void RemoveFromCrowd(NavMeshAgent& agent);
    /// Moves every agent into a crowd of twice the size, keeping its place, motion, path and target.
    bool GrowCrowd();
    void FollowNode(NavMeshAgent& agent);
    bool RequestDestination(NavMeshAgent& agent, const Vec3& target);
    bool SetAgentDestination(NavMeshAgent& agent, const Vec3& target);
    void ResetAgentPath(NavMeshAgent& agent);
    bool WarpAgent(NavMeshAgent& agent, const Vec3& position);
    bool MoveYieldedAgent(NavMeshAgent& agent, const Vec3& target);
    /// Plans the walk between the points nearest to `from` and `to` into `corners` (x, y, z each); the
    /// number of corners, or -1 when the mesh does not connect them. `start` and `end` get those points.
    int PlanCorners(const Vec3& from, const Vec3& to, std::span<float> corners, Vec3& start, Vec3& end) const;
    void SetAgentStopped(NavMeshAgent& agent, bool stopped);
    void ApplyAgentParameters(NavMeshAgent& agent, bool force);
    void StepCrowd(float seconds);
    /// One crowd step moved by the steering model.
    void StepModel(float seconds);
    void TakeCrowdPicture();
    /// Pushes the members apart as the model says, a few rounds, each move kept on the mesh.
    void SeparateMembers();
    /// Without a steering model: pushes apart bodies that the crowd's own collision handling left
    /// overlapping (it gives up after a few rounds in a pressing crowd), all from the same positions.
    void SeparateBodies();
    void MoveOnMesh(dtCrowdAgent& agent, float dx, float dz) const;
    /// The unit direction (x, z) towards the way from the agent's polygon into the next of its path;
    /// `along` when there is none or the agent stands on it.
    [[nodiscard]] Vec2 WayOn(const dtCrowdAgent& agent, const Vec2& along) const;
    /// How far a `step` (x, z) would take the agent along itself, metres, walls considered; nothing moves.
    [[nodiscard]] float ReachOnMesh(const dtCrowdAgent& agent, const Vec2& step) const;
    void AfterCrowdStep(NavMeshAgent& agent);
    void WriteBack(NavMeshAgent& agent, float seconds);
    [[nodiscard]] bool AgentOnMesh(const NavMeshAgent& agent) const;
    [[nodiscard]] bool AgentPathPending(const NavMeshAgent& agent) const;
    [[nodiscard]] bool AgentHasPath(const NavMeshAgent& agent) const;
    [[nodiscard]] float AgentRemainingDistance(const NavMeshAgent& agent) const;
    [[nodiscard]] bool AgentRemainingDistanceAtMost(const NavMeshAgent& agent, float distance) const;
    [[nodiscard]] bool AgentPathComplete(const NavMeshAgent& agent) const;
    [[nodiscard]] Vec3 AgentVelocity(const NavMeshAgent& agent) const;
    std::size_t AgentNeighbourPositions(const NavMeshAgent& agent, std::span<Vec3, 6> out) const;
    void Park(NavMeshAgent& agent, float remaining);
    void Unpark(NavMeshAgent& agent);
    [[nodiscard]] Vec3 AgentDestination(const NavMeshAgent& agent) const;
    [[nodiscard]] float PathDistanceToTarget(const NavMeshAgent& agent) const;
};

}  // namespace platform
