// Steps a DetourCrowd on its own (no scene nodes, no agent components) on the navigation mesh of a
// 6 m x 5 m room with ten box obstacles, for 10, 100 and 1000 agents walking between random points.

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Scene.h"
#include "scene/DensitySpeed.h"

namespace {

using platform::NavigationWorld;
using platform::Node;
using platform::Quat;
using platform::Vec3;

// Times two parts of a crowd frame: the Detour update itself, and a pass that turns each agent's
// neighbours into a new speed limit. Both benchmarks take their mesh from one shared room but make
// their own query and crowd, so no agents carry over between runs. Each resets the random
// sequence, places the agents and gives them targets before the timed loop starts. The random
// state is global, so the load depends on the order of the draws.
constexpr float FRAME = 1.0F / 72.0F;
constexpr float AGENT_RADIUS = 0.25F;
constexpr float ARRIVED = 0.3F;

std::uint32_t randomState = 1;

/// A fixed linear congruential sequence in [0, 1): every run places and sends the agents alike.
float NextRandom() {
    randomState = randomState * 1664525U + 1013904223U;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result cannot round
    // up to 1. From state 1 the next state is 1015568748, which gives 3967065 / 16777216, about
    // 0.236.
    return static_cast<float>(randomState >> 8U) / static_cast<float>(1U << 24U);
}

/// The room's mesh, carved by ten boxes (furniture and two partition walls).
struct Room {
    platform::Scene scene;
    // Obtained from the scene, so scene must stay declared first: members are initialised in the
    // order of declaration.
    NavigationWorld& world = scene.GetOrAddSystem<NavigationWorld>();

    Room() {
        NavigationWorld::Settings settings;
        settings.areaSize = {6.0F, 5.0F};
        world.SetSettings(settings);
        world.BuildAt(0.0F);
        struct Box {
            Vec3 position;
            Vec3 scale;
            float yaw;
        };
        const Box boxes[] = {
            {{-2.3F, 0.0F, 1.8F}, {1.2F, 0.8F, 0.6F}, 0.0F},
            {{-0.5F, 0.0F, 1.9F}, {1.6F, 0.9F, 0.5F}, 0.0F},
            {{1.8F, 0.0F, 1.6F}, {0.8F, 1.0F, 0.8F}, 30.0F},
            {{-1.5F, 0.0F, 0.0F}, {0.1F, 2.0F, 1.8F}, 0.0F},
            {{0.6F, 0.0F, 0.2F}, {1.2F, 0.75F, 0.8F}, 15.0F},
            {{2.2F, 0.0F, -0.6F}, {0.5F, 0.5F, 0.5F}, 45.0F},
            {{-2.4F, 0.0F, -1.6F}, {0.7F, 0.5F, 0.7F}, 0.0F},
            {{-0.6F, 0.0F, -1.7F}, {0.4F, 1.2F, 0.4F}, 0.0F},
            {{1.0F, 0.0F, -1.9F}, {2.0F, 2.0F, 0.1F}, 0.0F},
            {{2.6F, 0.0F, 0.6F}, {0.4F, 0.4F, 0.9F}, 70.0F},
        };
        for (const Box& box : boxes) {
            Node& node = scene.CreateNode("box");
            node.SetPositionAndRotation(box.position, Quat::AngleAxis(box.yaw, Vec3::Up()));
            node.SetLocalScale(box.scale);
            node.AddComponent<platform::NavMeshObstacle>();
        }
        // The obstacles are added after the build, so frames are ticked until the mesh has caught
        // up. The cap of 100 ticks ends the wait even if it has not.
        for (int i = 0; i < 100 && !world.IsUpToDate(); ++i) {
            scene.Tick(FRAME);
        }
    }
};

// Built on the first call and kept until the process ends, so the build stays outside the timed
// loops and later calls reuse the same mesh.
Room& TheRoom() {
    static Room room;
    return room;
}

struct CrowdFree {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};
struct QueryFree {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

void SendToRandomPoint(dtCrowd& crowd, const dtNavMeshQuery& query, const dtQueryFilter& filter, int index) {
    dtPolyRef ref = 0;
    float point[3];
    if (dtStatusSucceed(query.findRandomPoint(&filter, NextRandom, &ref, point))) {
        crowd.requestMoveTarget(index, ref, point);
    }
}

void BM_CrowdUpdate(benchmark::State& state) {
    dtNavMesh* mesh = TheRoom().world.GetDetourNavMesh();
    const int count = static_cast<int>(state.range(0));
    // Google Benchmark may call this function several times while it settles on an iteration
    // count; restarting the sequence gives each call the same starting crowd.
    randomState = 1;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
    // The null check comes first, so the query is never initialised without a mesh. The crowd gets
    // exactly count slots, and Detour sizes its neighbour grid from the largest agent radius, here
    // 0.6.
    if (mesh == nullptr || dtStatusFailed(query->init(mesh, 2048)) || !crowd->init(count, 0.6F, mesh)) {
        state.SkipWithError("could not set up the crowd");
        return;
    }
    // The agents use set 0, as params{} below leaves obstacleAvoidanceType at 0. The getter gives
    // read-only access, so a copy is changed and stored back. With 7 divisions, 2 rings and depth
    // 3, Detour tries up to (7 * 2 + 1) * 3 = 45 velocities per agent and step.
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    const dtQueryFilter filter;

    dtCrowdAgentParams params{};
    params.radius = AGENT_RADIUS;
    params.height = 1.75F;
    params.maxAcceleration = 8.0F;
    params.maxSpeed = 1.3F;
    params.collisionQueryRange = AGENT_RADIUS * 12.0F;
    params.pathOptimizationRange = AGENT_RADIUS * 30.0F;
    params.separationWeight = 2.0F;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    for (int i = 0; i < count; ++i) {
        dtPolyRef ref = 0;
        float point[3];
        // The point is used only if the search succeeded. A fresh crowd fills its slots in order,
        // so agent i sits at index i, which the later loops rely on.
        if (dtStatusFailed(query->findRandomPoint(&filter, NextRandom, &ref, point)) ||
            crowd->addAgent(point, &params) < 0) {
            state.SkipWithError("could not place an agent");
            return;
        }
        SendToRandomPoint(*crowd, *query, filter, i);
    }

    for (auto _ : state) {
        crowd->update(FRAME, nullptr);
        // Arrived agents set off again, so the load stays the same from step to step.
        for (int i = 0; i < count; ++i) {
            const dtCrowdAgent* agent = crowd->getAgent(i);
            // A target still being planned is left alone, since asking again would restart the
            // request. The distance ignores height and is compared squared, against 0.3 * 0.3 =
            // 0.09, which saves a square root.
            if (agent->targetState == DT_CROWDAGENT_TARGET_VALID &&
                dtVdist2DSqr(agent->npos, agent->targetPos) < ARRIVED * ARRIVED) {
                SendToRandomPoint(*crowd, *query, filter, i);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_CrowdUpdate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// The people's density step of one frame, for everyone: read the crowd's neighbours, count those ahead,
/// Weidmann's speed, and hand the speed back to the crowd (what GaitSpeed does per person each frame).
void BM_DensityStep(benchmark::State& state) {
    dtNavMesh* mesh = TheRoom().world.GetDetourNavMesh();
    const int count = static_cast<int>(state.range(0));
    randomState = 1;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
    if (mesh == nullptr || dtStatusFailed(query->init(mesh, 2048)) ||
        !crowd->init(count, AGENT_RADIUS, mesh)) {
        state.SkipWithError("could not set up the crowd");
        return;
    }
    const dtQueryFilter filter;
    dtCrowdAgentParams params{};
    params.radius = AGENT_RADIUS;
    params.height = 1.75F;
    params.maxAcceleration = 8.0F;
    params.maxSpeed = 1.34F;
    params.collisionQueryRange = AGENT_RADIUS * 4.0F;
    params.pathOptimizationRange = AGENT_RADIUS * 30.0F;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    for (int i = 0; i < count; ++i) {
        dtPolyRef ref = 0;
        float point[3];
        if (dtStatusFailed(query->findRandomPoint(&filter, NextRandom, &ref, point)) ||
            crowd->addAgent(point, &params) < 0) {
            state.SkipWithError("could not place an agent");
            return;
        }
        SendToRandomPoint(*crowd, *query, filter, i);
    }
    // A packed room: every agent has neighbours.
    for (int i = 0; i < 30; ++i) {
        // Neighbour lists are empty until update fills them. The timed loop below does not call
        // update, so each of its iterations reads the same positions and lists.
        crowd->update(FRAME, nullptr);
    }
    const roomevac::DensitySpeed rule;
    // One buffer serves all agents, which keeps allocation out of the loop. It must hold at least
    // as many entries as Detour keeps neighbours per agent.
    std::array<Vec3, platform::NavMeshAgent::MAX_NEIGHBOURS> around{};
    double densities = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const dtCrowdAgent* agent = crowd->getAgent(i);
            std::size_t found = 0;
            for (int k = 0; k < agent->nneis; ++k) {
                const float* p = crowd->getAgent(agent->neis[k].idx)->npos;
                around[found++] = {p[0], p[1], p[2]};
            }
            const Vec3 position{agent->npos[0], agent->npos[1], agent->npos[2]};
            const Vec3 destination{agent->targetPos[0], agent->targetPos[1], agent->targetPos[2]};
            const float density =
                rule.LocalDensity(position, destination, std::span<const Vec3>(around.data(), found));
            // The call below replaces the whole parameter set, so it starts from a copy. The speed
            // is derived from the constant 1.34, not from the last value, so factors do not build
            // up: 0.5 gives 0.67 on each iteration.
            dtCrowdAgentParams changed = agent->params;
            changed.maxSpeed = 1.34F * rule.SpeedFactor(density);
            crowd->updateAgentParameters(i, &changed);
            densities += density;
        }
    }
    state.counters["meanDensity"] = densities / static_cast<double>(state.iterations() * count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DensityStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
