/*
 * Exercises the navigation world on small scenes: how far the mesh covers the floor, what a height
 * change or a new obstacle rebuilds, path lengths, repeatable motion, refused settings and a
 * replaceable steering model. Every case but the one for bad settings starts from a
 * NavigationScene, whose constructor has already built the mesh, and then adds boxes or agents.
 * Obstacles are carved over later frames, so a case that adds one ticks until the world is up to
 * date before it asks what is walkable. BuildAt, by contrast, has to be finished when it returns.
 */
#include "platform/navigation/NavigationWorld.h"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/navigation/NavigationTestScene.h"

namespace platform {
namespace {

using navtest::NavigationScene;

struct CoverCase {
    const char* name;
    Vec2 point;  // offset from the area centre, x and z
    bool walkable;
};

class NavigationWorldCover : public ::testing::TestWithParam<CoverCase> {};

// An off-centre area and a raised floor show that both settings are applied: the 10 m square spans
// x from -4 to 6 and z from -7 to 3. Less the 0.25 m radius, points up to 4.75 m from the centre
// along an axis are walkable, so 4.6 is in, 4.85 is on the floor but too near its edge, and 6 is
// off the floor.
TEST_P(NavigationWorldCover, MeshCoversTheAreaLessAClearanceRimAtTheFloorHeight) {
    auto settings = navtest::SmallFloor();
    settings.areaCenter = {1.0F, -2.0F};
    settings.floorHeight = 0.4F;
    NavigationScene s(settings);
    const CoverCase& c = GetParam();
    const Vec3 point{1.0F + c.point.x, 0.4F, -2.0F + c.point.y};
    EXPECT_EQ(s.world.IsWalkable(point), c.walkable);
    if (c.walkable) {
        // The search is narrow sideways but tall, so it finds the mesh at this very point even if
        // its height is wrong, and the comparison then judges the height.
        EXPECT_NEAR(s.world.FindNearestPoint(point, {0.1F, 1.0F, 0.1F}).y, 0.4F, 0.01F);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, NavigationWorldCover,
    ::testing::Values(CoverCase{"centre", {0.0F, 0.0F}, true},
                      // Tiles inside and at the rim are built alike; probe one of each kind.
                      CoverCase{"innerTile", {1.7F, 1.3F}, true}, CoverCase{"nearRimX", {4.6F, 0.0F}, true},
                      CoverCase{"nearRimZ", {0.0F, -4.6F}, true},
                      CoverCase{"nearCorner", {-4.6F, 4.6F}, true},
                      // The agent radius (0.25 m) is kept clear of the rim.
                      CoverCase{"withinClearanceX", {4.85F, 0.0F}, false},
                      CoverCase{"withinClearanceZ", {0.0F, 4.85F}, false},
                      CoverCase{"outside", {6.0F, 0.0F}, false}),
    [](const ::testing::TestParamInfo<CoverCase>& row) { return std::string(row.param.name); });

TEST(NavigationWorld, FloorHeightChangeRebuildsWithObstaclesAndAgentsCarriedOver) {
    NavigationScene s;
    s.AddBox({0.0F, 0.0F, 0.0F}, {1.0F, 2.0F, 1.0F});
    NavMeshAgent& agent = s.AddAgent({-3.0F, 0.0F, 0.0F});
    ASSERT_TRUE(s.Settle());
    // Without this, the check after the rebuild could not tell a box that was carried over from
    // one that never blocked anything.
    ASSERT_FALSE(s.world.IsWalkable({0.0F, 0.0F, 0.0F}));

    // No frame runs between this call and the checks, so the new mesh, the carved box and the
    // lifted agent must all be in place when it returns.
    s.world.BuildAt(0.8F);
    EXPECT_FLOAT_EQ(s.world.GetFloorHeight(), 0.8F);
    EXPECT_TRUE(s.world.IsUpToDate());
    EXPECT_NEAR(s.world.FindNearestPoint({2.0F, 0.8F, 2.0F}, {0.1F, 2.0F, 0.1F}).y, 0.8F, 0.01F);
    // The box, standing from 0 to 2, still blocks a floor at 0.8 at once.
    EXPECT_FALSE(s.world.IsWalkable({0.0F, 0.8F, 0.0F}));
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(agent.GetNode().GetPosition().y, 0.8F, 0.01F);
    EXPECT_NEAR(agent.GetNode().GetPosition().x, -3.0F, 0.01F);
}

/// Tile references change whenever Detour rebuilds a tile.
std::vector<dtTileRef> TileRefs(const NavigationWorld& world, int tilesPerSide) {
    // Filled row by row: tile (x, z) lands at index z * tilesPerSide + x, which is how the indices
    // from Changed are read. Detour gives 0 where there is no tile, so a tile that vanishes counts
    // as changed too.
    std::vector<dtTileRef> refs;
    for (int z = 0; z < tilesPerSide; ++z) {
        for (int x = 0; x < tilesPerSide; ++x) {
            refs.push_back(world.GetDetourNavMesh()->getTileRefAt(x, z, 0));
        }
    }
    return refs;
}

// Both lists must come from TileRefs with the same tilesPerSide, since `after` is indexed up to
// the size of `before`.
std::set<int> Changed(const std::vector<dtTileRef>& before, const std::vector<dtTileRef>& after) {
    std::set<int> changed;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            changed.insert(static_cast<int>(i));
        }
    }
    return changed;
}

TEST(NavigationWorld, ObstacleChangeRebuildsOnlyTheTilesItTouchesABoundedNumberPerFrame) {
    auto settings = navtest::SmallFloor();
    settings.maxTileRebuildsPerFrame = 1;
    NavigationScene s(settings);
    const float tile = s.world.GetTileWorldSize();
    const int perSide = static_cast<int>(std::ceil(10.0F / tile));
    // With only two tiles a side, the four around the corner would be the whole floor, leaving no
    // untouched tile to prove that the rebuild is local.
    ASSERT_GE(perSide, 3);
    const auto start = TileRefs(s.world, perSide);

    // A small box on the corner shared by tiles (0,0), (1,0), (0,1) and (1,1).
    s.AddBox({-5.0F + tile, 0.0F, -5.0F + tile}, {0.4F, 1.0F, 0.4F});
    auto previous = start;
    int frames = 0;
    // The cap of 20 frames ends the loop if the world never catches up; the assertion after it
    // then reports that.
    while (!s.world.IsUpToDate() && frames < 20) {
        s.scene.Tick(navtest::FRAME);
        const auto now = TileRefs(s.world, perSide);
        EXPECT_LE(Changed(previous, now).size(), 1U) << "frame " << frames;
        previous = now;
        ++frames;
    }
    ASSERT_TRUE(s.world.IsUpToDate());
    EXPECT_GE(frames, 4);
    // The 0.4 m box reaches 0.2 m into each of the four tiles. With three tiles a side, for
    // example, their indices are 0, 1, 3 and 4, and at one tile per frame they take at least four
    // frames.
    const std::set<int> expected{0, 1, perSide, perSide + 1};
    EXPECT_EQ(Changed(start, previous), expected);
    EXPECT_FALSE(s.world.IsWalkable({-5.0F + tile, 0.0F, -5.0F + tile}));
}

struct BigBoxCase {
    const char* name;
    float size;  ///< Edge along x and z, metres.
    float yaw;   ///< Degrees.
};

void PrintTo(const BigBoxCase& row, std::ostream* out) {
    *out << row.name;
}

class BigBox : public ::testing::TestWithParam<BigBoxCase> {};

// A box wider than the floor, its tiles and the tile cache's request queue together still carves every
// tile it covers, however large: nobody walks through it.
TEST_P(BigBox, CarvesEveryTileItCovers) {
    NavigationWorld::Settings settings;  // the scene's 20 m x 20 m floor
    NavigationScene s(settings);
    s.AddBox({0.0F, 0.0F, 0.0F}, {GetParam().size, 1.0F, GetParam().size},
             Quat::Euler(0.0F, GetParam().yaw, 0.0F));

    // The whole floor has to be rebuilt at a bounded number of tiles per frame, hence far more
    // than Settle's default of 20 frames. It still returns as soon as the world is up to date.
    ASSERT_TRUE(s.Settle(2000));

    // Samples 39 by 39 points. Steps of 0.5 are exact in a float, so both loops do reach 9.5.
    int walkable = 0;
    for (float x = -9.5F; x <= 9.5F; x += 0.5F) {
        for (float z = -9.5F; z <= 9.5F; z += 0.5F) {
            walkable += s.world.IsWalkable({x, 0.0F, z}) ? 1 : 0;
        }
    }
    EXPECT_EQ(walkable, 0);
}

// Each box covers the 20 m floor at its yaw: 22 m reaches 11 m from the centre, and 30 m reaches
// 15 m, more than the 14.1 m to the floor's corners. The square of 3e30 overflows a float, so
// those rows catch carving that relies on squared sizes.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BigBox,
    ::testing::Values(BigBoxCase{"FloorSized", 22.0F, 0.0F}, BigBoxCase{"WiderTurned", 30.0F, 30.0F},
                      BigBoxCase{"Enormous", 3e30F, 0.0F}, BigBoxCase{"EnormousTurned", 3e30F, 45.0F}),
    [](const ::testing::TestParamInfo<BigBoxCase>& row) { return std::string(row.param.name); });

TEST(NavigationWorld, PathLengthGoesAroundBlocksAndIsInfiniteWhenCutOff) {
    NavigationScene s;
    EXPECT_NEAR(s.world.PathLength({-3.0F, 0.0F, 0.0F}, {3.0F, 0.0F, 0.0F}), 6.0F, 0.01F);
    s.AddBox({0.0F, 0.0F, 0.0F}, {0.5F, 1.0F, 4.0F});
    ASSERT_TRUE(s.Settle());
    // The box ends at z = 2 and the clearance adds 0.25, so the lower bound is two legs of sqrt(9
    // + 2.25 * 2.25) = 3.75 m, less 0.1: 7.4 m against 6 m straight.
    const float around = s.world.PathLength({-3.0F, 0.0F, 0.0F}, {3.0F, 0.0F, 0.0F});
    // Around the end of the box: past z = 2 plus the clearance.
    EXPECT_GT(around, 2.0F * std::sqrt(9.0F + 2.25F * 2.25F) - 0.1F);
    EXPECT_LT(around, 9.0F);
    s.AddBox({0.0F, 0.0F, 0.0F}, {0.5F, 1.0F, 10.0F});  // wall from rim to rim
    ASSERT_TRUE(s.Settle());
    // Detour can return a partial path towards a goal it cannot reach; its length must not be
    // passed off as the distance.
    EXPECT_TRUE(std::isinf(s.world.PathLength({-3.0F, 0.0F, 0.0F}, {3.0F, 0.0F, 0.0F})));
}

TEST(NavigationWorld, SameInputsGiveTheSameMotionToTheBit) {
    // Each call builds its own scene, so nothing carries over between runs. The straight lines of
    // all three agents cross the turned box, and 300 frames give them a little over 4 s to get
    // round it and each other.
    const auto run = [] {
        NavigationScene s;
        s.AddBox({0.0F, 0.0F, 0.0F}, {1.0F, 1.0F, 2.0F}, Quat::AngleAxis(20.0F, Vec3::Up()));
        std::vector<NavMeshAgent*> crowd{&s.AddAgent({-3.0F, 0.0F, 0.2F}), &s.AddAgent({3.0F, 0.0F, -0.2F}),
                                         &s.AddAgent({0.0F, 0.0F, 3.0F})};
        crowd[0]->SetDestination({3.0F, 0.0F, 0.0F});
        crowd[1]->SetDestination({-3.0F, 0.0F, 0.0F});
        crowd[2]->SetDestination({0.0F, 0.0F, -3.0F});
        for (int i = 0; i < 300; ++i) {
            s.scene.Tick(navtest::FRAME);
        }
        std::vector<Vec3> positions;
        for (const NavMeshAgent* agent : crowd) {
            positions.push_back(agent->GetNode().GetPosition());
        }
        return positions;
    };
    const auto first = run();
    EXPECT_EQ(run(), first);
    EXPECT_GT(Vec3::Distance(first[0], {-3.0F, 0.0F, 0.2F}), 2.0F);  // they did move
}

TEST(NavigationWorld, BadSettingsAreRefusedNamingTheValue) {
    using Change = std::function<void(NavigationWorld::Settings&)>;
    const std::vector<std::pair<Change, const char*>> cases{
        {[](auto& s) {
             s.areaSize = {0.0F, 10.0F};
         },
         "areaSize"},
        {[](auto& s) { s.agentRadius = -1.0F; }, "agentRadius"},
        {[](auto& s) { s.cellSize = 0.0F; }, "cellSize"},
        {[](auto& s) { s.maxAgents = 0; }, "maxAgents"},
        {[](auto& s) { s.floorHeight = std::nanf(""); }, "floorHeight"},
        // 8 tiles of at most 250 cells of 1 cm cannot cover 30 m.
        {[](auto& s) {
             s.cellSize = 0.01F;
             s.areaSize = {30.0F, 30.0F};
         },
         "too large"},
    };
    NavigationWorld world;
    // Each case spoils fresh default settings, so the message can only concern that change, while
    // the one world takes all the refusals in turn and must still be unbuilt at the end.
    for (const auto& [change, word] : cases) {
        NavigationWorld::Settings settings;
        change(settings);
        try {
            world.SetSettings(settings);
            ADD_FAILURE() << "accepted settings that should name " << word;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(word), std::string::npos) << error.what();
        }
    }
    EXPECT_FALSE(world.IsBuilt());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

/// A model that sends everyone one way and remembers what it was shown.
class OneWay final : public CrowdSteering {
public:
    Vec2 velocity;
    std::vector<CrowdMember> seen;

    // The members are copied because a span only views the caller's storage, and the test reads
    // `seen` after the tick.
    void Steer(std::span<const CrowdMember> members, float /*seconds*/, std::span<Vec2> velocities) override {
        seen.assign(members.begin(), members.end());
        std::fill(velocities.begin(), velocities.end(), velocity);
    }
    // Adds no displacement of its own, so that the motion measured comes from the velocity given
    // by Steer.
    bool Separate(std::span<const CrowdMember> /*members*/, std::span<const Vec2> /*positions*/,
                  std::span<Vec2> moves) override {
        std::fill(moves.begin(), moves.end(), Vec2{});
        return false;
    }
};

TEST(NavigationWorldSteering, TheModelSeesThePathsAndMovesEveryoneAlongTheMesh) {
    navtest::NavigationScene nav;
    auto model = std::make_shared<OneWay>();
    nav.world.SetSteering(model);
    NavMeshAgent& agent = nav.AddAgent({0.0F, 0.0F, 0.0F});
    // Differs from the model's 1 m/s, so the distance moved, 1/72 m in a frame, tells whose speed
    // was used.
    agent.speed = 1.5F;
    ASSERT_TRUE(agent.SetDestination({3.0F, 0.0F, 0.0F}));
    nav.scene.Tick(navtest::FRAME);  // the path is planned

    // Shown: where it stands, where its path leads and how fast it wants to go.
    model->velocity = {1.0F, 0.0F};
    const Vec3 before = agent.GetNode().GetPosition();
    nav.scene.Tick(navtest::FRAME);
    ASSERT_EQ(model->seen.size(), 1U);
    const CrowdMember& shown = model->seen.front();
    EXPECT_NEAR(shown.position.x, before.x, 1e-4F);
    EXPECT_NEAR(shown.direction.x, 1.0F, 1e-3F);
    EXPECT_NEAR(shown.goal.x, 3.0F, 1e-3F);
    EXPECT_FLOAT_EQ(shown.speed, 1.5F);
    // Moved as the model said, and reported so.
    EXPECT_NEAR(agent.GetNode().GetPosition().x - before.x, navtest::FRAME, 1e-4F);
    EXPECT_NEAR(agent.GetVelocity().x, 1.0F, 1e-5F);

    // A step into the floor's rim, which would get nowhere, goes along the path instead.
    agent.Warp({0.0F, 0.0F, 4.74F});
    ASSERT_TRUE(agent.SetDestination({3.0F, 0.0F, 4.74F}));
    nav.scene.Tick(navtest::FRAME);
    model->velocity = {0.0F, 1.0F};
    const Vec3 atRim = agent.GetNode().GetPosition();
    nav.scene.Tick(navtest::FRAME);
    // The model now asks for motion along z alone, so progress along x can only come from
    // following the path.
    EXPECT_GT(agent.GetNode().GetPosition().x - atRim.x, 0.5F * navtest::FRAME);
}

}  // namespace
}  // namespace platform
