/*
 * Walks agents over a navigation mesh frame by frame and checks how they plan, arrive, stop, avoid
 * boxes and one another, and leave and rejoin the crowd. Each test builds its own scene, so
 * nothing carries over between them. Boxes that matter to a walk are settled into the mesh first;
 * then SetDestination asks for a route, and ticking the scene finds it and moves the node.
 * Conditions handed to TickUntil both end the walk and, in several tests, take measurements along
 * it.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/navigation/NavigationTestScene.h"

namespace platform {
namespace {

using navtest::FRAME;
using navtest::NavigationScene;

// A number of frames, not of seconds: 720 frames make ten seconds at 72 frames a second.
constexpr int TEN_SECONDS = 720;

// Leaves out y, so a height difference between node, mesh and target does not count as distance.
float HorizontalDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Reads the agent's own stopping distance, so one helper serves every agent here. An agent off the
// mesh also reports a remaining distance of 0, so the answer means something only after
// SetDestination has returned true.
bool Arrived(const NavMeshAgent& agent) {
    return !agent.PathPending() && agent.RemainingDistance() <= agent.stoppingDistance;
}

TEST(NavMeshAgent, WalksAroundABoxPlacedAfterTheBuildAndArrives) {
    NavigationScene s;
    NavMeshAgent& agent = s.AddAgent({-3.0F, 0.0F, 0.0F}, 0.3F);
    s.AddBox({0.0F, 0.0F, 0.0F}, {1.0F, 1.0F, 3.0F});  // across the straight line, from z -1.5 to 1.5
    ASSERT_TRUE(s.Settle());

    const Vec3 goal{3.0F, 0.0F, 0.0F};
    ASSERT_TRUE(agent.SetDestination(goal));
    // SetDestination only files the request: until the next tick the path is pending and the
    // distance infinite, which keeps a waiting agent from looking arrived.
    EXPECT_TRUE(agent.PathPending());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_TRUE(std::isinf(agent.RemainingDistance()));

    s.scene.Tick(FRAME);
    EXPECT_FALSE(agent.PathPending());
    EXPECT_TRUE(agent.HasPath());
    const float first = agent.RemainingDistance();
    // The straight line is 6 m. With 0.25 m clearance the corners to round are at x -0.75 and
    // 0.75, z 1.75: 2.85 + 1.5 + 2.85 makes about 7.2 m.
    EXPECT_GT(first, 7.0F);  // around the box, not through it

    Node& node = agent.GetNode();
    float widest = 0.0F;
    float last = first;
    bool shrinking = true;
    bool faced = false;
    const bool arrived = s.TickUntil(
        [&] {
            const Vec3 p = node.GetPosition();
            widest = std::max(widest, std::abs(p.z));
            EXPECT_FALSE(std::abs(p.x) < 0.5F && std::abs(p.z) < 1.5F) << "inside the box at " << p;
            // The distance may rise by at most 1 mm between checks. A single larger rise clears
            // the flag for good.
            shrinking = shrinking && agent.RemainingDistance() <= last + 1e-3F;
            last = agent.RemainingDistance();
            const Vec3 v = agent.GetVelocity();
            // Facing is judged only above 1 m/s, where the velocity gives a clear direction. A dot
            // product of 0.95 allows about 18 degrees, and one such frame is enough.
            if (v.Length() > 1.0F) {
                faced = faced || Vec3::Dot(node.Forward(), v.Normalized()) > 0.95F;
            }
            return Arrived(agent);
        },
        TEN_SECONDS);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(shrinking);
    EXPECT_TRUE(faced);
    // The box ends at z 1.5 on either side, so going wider than that shows the agent went round an
    // end.
    EXPECT_GT(widest, 1.5F);
    EXPECT_LE(agent.RemainingDistance(), 0.3F);
    EXPECT_LE(HorizontalDistance(node.GetPosition(), goal), 0.3F + 0.01F);
    EXPECT_TRUE(agent.HasPath());

    // Arrived agents stand still.
    const Vec3 stood = node.GetPosition();
    for (int i = 0; i < 30; ++i) {
        s.scene.Tick(FRAME);
    }
    EXPECT_LT(HorizontalDistance(node.GetPosition(), stood), 0.05F);
}

// With a stopping distance of 0, Arrived holds only once the remaining distance is exactly 0. A
// walk that merely came very close would run into the time limit.
TEST(NavMeshAgent, ReachesItsDestinationExactlyWithNoStoppingDistance) {
    NavigationScene s;
    NavMeshAgent& agent = s.AddAgent({0.0F, 0.0F, 0.0F}, 0.0F);
    ASSERT_TRUE(agent.SetDestination({1.5F, 0.0F, 1.0F}));
    ASSERT_TRUE(s.TickUntil([&] { return Arrived(agent); }, TEN_SECONDS));
    EXPECT_EQ(agent.RemainingDistance(), 0.0F);
    EXPECT_LT(HorizontalDistance(agent.GetNode().GetPosition(), {1.5F, 0.0F, 1.0F}), 1e-3F);
}

TEST(NavMeshAgent, RemainingDistanceTestAgreesWithTheDistanceAllAlongAWalkAroundABox) {
    NavigationScene s;
    s.AddBox({0.0F, 0.0F, 0.0F}, {2.0F, 1.0F, 2.0F});
    ASSERT_TRUE(s.Settle());
    NavMeshAgent& agent = s.AddAgent({-3.0F, 0.0F, 0.0F});
    ASSERT_TRUE(agent.SetDestination({3.0F, 0.0F, 0.3F}));
    int agreed = 0;
    const bool arrived = s.TickUntil(
        [&] {
            // The test first, so that it does not find the distance already worked out.
            for (const float distance : {0.0F, 0.2F, 0.5F, 1.0F, 2.0F, 4.0F, 6.5F, 1e9F}) {
                EXPECT_EQ(agent.IsRemainingDistanceAtMost(distance), agent.RemainingDistance() <= distance)
                    << distance << " at " << agent.RemainingDistance();
                ++agreed;
            }
            return Arrived(agent);
        },
        TEN_SECONDS);
    EXPECT_TRUE(arrived);
    // Eight distances are tried per check, so more than 8 * 72 * 3 = 1728 comparisons means over
    // three seconds of walking were covered. This keeps a walk that ends at once from passing.
    EXPECT_GT(agreed, 8 * 72 * 3);
}

TEST(NavMeshAgent, DisabledAgentLeavesTheCrowdAndReattachesAtTheNearestMeshPoint) {
    NavigationScene s;
    NavMeshAgent& agent = s.AddAgent({-3.0F, 0.0F, 0.0F});
    s.AddBox({2.0F, 0.0F, 2.0F}, {2.0F, 1.0F, 2.0F});
    ASSERT_TRUE(s.Settle());
    ASSERT_TRUE(agent.SetDestination({3.0F, 0.0F, -3.0F}));
    // Half a second of walking, so that the agent has a route under way to lose when it is
    // disabled.
    for (int i = 0; i < 36; ++i) {
        s.scene.Tick(FRAME);
    }

    agent.SetEnabled(false);
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.SetDestination({0.0F, 0.0F, 0.0F}));
    // Posed freely, even inside the box: the world leaves the node alone.
    Node& node = agent.GetNode();
    node.SetPosition({2.2F, 0.0F, 2.0F});
    for (int i = 0; i < 20; ++i) {
        s.scene.Tick(FRAME);
    }
    EXPECT_EQ(node.GetPosition(), Vec3(2.2F, 0.0F, 2.0F));

    agent.SetEnabled(true);
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath());
    // Nearest mesh point: out through the box's +x face (x 3), plus the 0.25 m clearance.
    const Vec3 placed = node.GetPosition();
    // From (2.2, 2) the +x face is 0.8 m away, the two z faces 1 m and the -x face 1.2 m, so there
    // is one nearest way out. The path from before is not taken up again; a new destination is
    // needed.
    EXPECT_NEAR(placed.x, 3.25F, 0.08F);
    EXPECT_NEAR(placed.z, 2.0F, 0.08F);
    EXPECT_TRUE(s.world.IsWalkable(placed));

    ASSERT_TRUE(agent.SetDestination({3.0F, 0.0F, -3.0F}));
    EXPECT_TRUE(s.TickUntil([&] { return Arrived(agent); }, TEN_SECONDS));
}

/// Positions after one agent sets off, five more join, all walk for two seconds.
std::vector<Vec3> WalkWithLateJoiners(int firstCrowdSize) {
    NavigationWorld::Settings settings = navtest::SmallFloor();
    // Must be set before the scene is made from these settings. It is the crowd's first size, not
    // a limit: the call with 2 still places six agents.
    settings.maxAgents = firstCrowdSize;
    NavigationScene s(settings);
    std::vector<NavMeshAgent*> agents{&s.AddAgent({-3.0F, 0.0F, -3.0F})};
    EXPECT_TRUE(agents[0]->SetDestination({3.0F, 0.0F, -3.0F}));
    for (int i = 0; i < 36; ++i) {
        s.scene.Tick(FRAME);
    }
    const Vec3 velocity = agents[0]->GetVelocity();
    for (int i = 0; i < 5; ++i) {
        agents.push_back(&s.AddAgent({-3.0F + 1.5F * static_cast<float>(i), 0.0F, 3.0F}));
        EXPECT_TRUE(agents.back()->IsOnNavMesh()) << "agent " << i;
        EXPECT_TRUE(agents.back()->SetDestination({0.0F, 0.0F, 0.0F}));
    }
    // The walker goes on as it was.
    EXPECT_EQ(agents[0]->GetVelocity(), velocity);
    EXPECT_TRUE(agents[0]->HasPath());
    std::vector<Vec3> positions;
    for (int i = 0; i < 144; ++i) {
        s.scene.Tick(FRAME);
    }
    for (const NavMeshAgent* agent : agents) {
        positions.push_back(agent->GetNode().GetPosition());
    }
    return positions;
}

TEST(NavMeshAgent, CrowdGrowsPastItsFirstSizeWithoutChangingAnyWalk) {
    // A crowd first made for two doubles twice as the joiners are placed; one made for all never grows.
    const std::vector<Vec3> grown = WalkWithLateJoiners(2);
    const std::vector<Vec3> roomy = WalkWithLateJoiners(64);
    ASSERT_EQ(grown.size(), 6U);
    // Compared without tolerance: growing must carry over all the state that steers a walk, or the
    // two runs drift apart. The next two checks rule out runs that agree only because nobody
    // moved.
    EXPECT_EQ(grown, roomy);
    EXPECT_GT(Vec3::Distance(grown[0], {-3.0F, 0.0F, -3.0F}), 2.0F);
    EXPECT_LT(Vec3::Distance(grown[1], {0.0F, 0.0F, 0.0F}), 3.5F);  // set off from 4.2 m away
}

TEST(NavMeshAgent, TwoAgentsPassEachOtherWithoutOverlapping) {
    NavigationScene s;
    NavMeshAgent& a = s.AddAgent({-3.0F, 0.0F, 0.0F});
    // Set 5 cm to the side, so the two do not meet exactly head on.
    NavMeshAgent& b = s.AddAgent({3.0F, 0.0F, 0.05F});
    ASSERT_TRUE(a.SetDestination({3.0F, 0.0F, 0.0F}));
    ASSERT_TRUE(b.SetDestination({-3.0F, 0.0F, 0.0F}));
    float closest = 100.0F;
    const bool both = s.TickUntil(
        [&] {
            closest =
                std::min(closest, HorizontalDistance(a.GetNode().GetPosition(), b.GetNode().GetPosition()));
            return Arrived(a) && Arrived(b);
        },
        TEN_SECONDS);
    EXPECT_TRUE(both);
    // The bodies may overlap by 2 cm at most at their closest.
    EXPECT_GE(closest, a.radius + b.radius - 0.02F);
}

TEST(NavMeshAgent, DestinationOffTheMeshLeadsToTheNearestReachablePoint) {
    NavigationScene s;
    // A closed pen of four walls around (3, 3): its inside is cut off from the rest of the floor.
    s.AddBox({3.0F, 0.0F, 2.0F}, {2.2F, 1.0F, 0.2F});
    // Each wall is 2.2 m long and centred 1 m from the middle, so it reaches from 1.9 to 4.1 and
    // the ends overlap at the corners, leaving no gap.
    s.AddBox({3.0F, 0.0F, 4.0F}, {2.2F, 1.0F, 0.2F});
    s.AddBox({2.0F, 0.0F, 3.0F}, {0.2F, 1.0F, 2.2F});
    s.AddBox({4.0F, 0.0F, 3.0F}, {0.2F, 1.0F, 2.2F});
    NavMeshAgent& outside = s.AddAgent({-2.0F, 0.0F, -2.0F});
    NavMeshAgent& penned = s.AddAgent({0.0F, 0.0F, 3.0F});
    ASSERT_TRUE(s.Settle());

    ASSERT_TRUE(outside.SetDestination({-8.0F, 0.0F, -2.0F}));  // 3 m beyond the rim
    ASSERT_TRUE(penned.SetDestination({3.0F, 0.0F, 3.0F}));     // inside the pen
    // Arrival is measured to the point the agent was led to, which GetDestination returns, not to
    // the point asked for.
    ASSERT_TRUE(s.TickUntil([&] { return Arrived(outside) && Arrived(penned); }, TEN_SECONDS));
    // The rim less the clearance, straight in from the target.
    EXPECT_NEAR(outside.GetDestination().x, -4.7F, 0.05F);
    EXPECT_NEAR(outside.GetDestination().z, -2.0F, 0.05F);
    EXPECT_LE(HorizontalDistance(outside.GetNode().GetPosition(), outside.GetDestination()), 0.2F + 0.01F);
    // Outside the pen's west wall (x 1.9 less the clearance), not on the island within it.
    EXPECT_NEAR(penned.GetDestination().x, 1.65F, 0.05F);
    // All four sides of the pen are equally near the target, 1.35 m away; the one expected is the
    // west side, which faces the agent's start at (0, 3).
    EXPECT_NEAR(penned.GetDestination().z, 3.0F, 0.05F);
    EXPECT_LE(HorizontalDistance(penned.GetNode().GetPosition(), penned.GetDestination()), 0.2F + 0.01F);
}

TEST(NavMeshAgent, StoppedAgentKeepsItsPathButDoesNotMove) {
    NavigationScene s;
    NavMeshAgent& agent = s.AddAgent({-3.0F, 0.0F, 0.0F});
    ASSERT_TRUE(agent.SetDestination({3.0F, 0.0F, 0.0F}));
    for (int i = 0; i < 72; ++i) {
        s.scene.Tick(FRAME);
    }
    agent.SetStopped(true);
    EXPECT_TRUE(agent.IsStopped());
    // Taken before any tick after the stop, so even a short glide while braking would show up as
    // movement.
    const Vec3 halted = agent.GetNode().GetPosition();
    for (int i = 0; i < 72; ++i) {
        s.scene.Tick(FRAME);
    }
    EXPECT_LT(HorizontalDistance(agent.GetNode().GetPosition(), halted), 1e-4F);
    EXPECT_TRUE(agent.HasPath());
    EXPECT_GT(agent.RemainingDistance(), 3.0F);

    agent.SetStopped(false);
    EXPECT_TRUE(s.TickUntil([&] { return Arrived(agent); }, TEN_SECONDS));
}

TEST(NavMeshAgent, NodeMovedFromOutsideCarriesTheAgentThereAndOnToItsDestination) {
    NavigationScene s;
    NavMeshAgent& agent = s.AddAgent({-3.0F, 0.0F, 0.0F});
    ASSERT_TRUE(agent.SetDestination({3.0F, 0.0F, 0.0F}));
    for (int i = 0; i < 36; ++i) {
        s.scene.Tick(FRAME);
    }
    // Writes the node directly, without Warp. The next tick must take this pose as the agent's new
    // place instead of putting the node back, and measure the route from there: 3 m in x and 3 m
    // in z, about 4.24 m.
    agent.GetNode().SetPosition({0.0F, 0.0F, -3.0F});
    s.scene.Tick(FRAME);
    EXPECT_LT(HorizontalDistance(agent.GetNode().GetPosition(), {0.0F, 0.0F, -3.0F}), 0.1F);
    EXPECT_NEAR(agent.RemainingDistance(), std::hypot(3.0F, 3.0F), 0.1F);
    EXPECT_TRUE(s.TickUntil([&] { return Arrived(agent); }, TEN_SECONDS));
}

TEST(NavMeshAgent, AgentFarFromTheMeshIsOffItUntilMovedOnto) {
    NavigationScene s;
    NavMeshAgent& agent = s.AddAgent({20.0F, 0.0F, 0.0F});
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({0.0F, 0.0F, 0.0F}));
    // Off the mesh the distance is 0, not infinite as it is for a pending path.
    EXPECT_EQ(agent.RemainingDistance(), 0.0F);
    s.scene.Tick(FRAME);
    EXPECT_EQ(agent.GetNode().GetPosition(), Vec3(20.0F, 0.0F, 0.0F));

    // No tick follows the move, so SetDestination itself has to find the agent on the mesh again.
    agent.GetNode().SetPosition({1.0F, 0.0F, 1.0F});
    EXPECT_TRUE(agent.SetDestination({0.0F, 0.0F, 0.0F}));
    EXPECT_TRUE(agent.IsOnNavMesh());
}

TEST(NavMeshAgent, PosesAndTargetsThatAreNotFiniteAreIgnored) {
    NavigationScene s;
    NavMeshAgent& agent = s.AddAgent({1.0F, 0.0F, 1.0F});
    const float nan = std::nanf("");
    // A box without a finite pose must neither cut the mesh nor leave the world waiting for an
    // update; the last two checks cover both.
    s.AddBox({nan, 0.0F, 0.0F}, {1.0F, 1.0F, 1.0F});
    EXPECT_FALSE(agent.SetDestination({nan, 0.0F, 0.0F}));
    EXPECT_FALSE(agent.Warp({0.0F, nan, 0.0F}));
    agent.GetNode().SetPosition({nan, 0.0F, 0.0F});
    s.scene.Tick(FRAME);
    EXPECT_TRUE(agent.IsOnNavMesh());
    // The tick puts the node back at its last good place. A NaN left in the position would fail
    // here, since comparisons with NaN are false.
    EXPECT_LT(HorizontalDistance(agent.GetNode().GetPosition(), {1.0F, 0.0F, 1.0F}), 1e-3F);
    EXPECT_TRUE(s.world.IsUpToDate());
    EXPECT_TRUE(s.world.IsWalkable({0.0F, 0.0F, 0.0F}));
}

TEST(NavMeshAgent, AnAgentThatYieldsWhenArrivedLetsOthersWalkWhereItStands) {
    for (const bool yield : {false, true}) {
        SCOPED_TRACE(yield ? "yields" : "holds its place");
        NavigationScene s;
        const Vec3 goal{2.0F, 0.0F, 0.0F};
        NavMeshAgent& first = s.AddAgent({0.0F, 0.0F, 0.0F}, 0.05F);
        NavMeshAgent& second = s.AddAgent({-2.0F, 0.0F, 0.0F}, 0.05F);
        first.yieldWhenArrived = yield;
        ASSERT_TRUE(first.SetDestination(goal));
        ASSERT_TRUE(s.TickUntil([&] { return Arrived(first); }, TEN_SECONDS));
        const Vec3 stood = first.GetNode().GetPosition();
        // Still on the mesh with its path, as an arrived agent is.
        EXPECT_TRUE(first.IsOnNavMesh());
        EXPECT_TRUE(first.HasPath());
        EXPECT_LE(first.RemainingDistance(), 0.05F);

        ASSERT_TRUE(second.SetDestination(goal));
        // The first pass is expected to use up this whole limit, so it is half the usual one: 360
        // frames for a 4 m walk.
        const bool reached = s.TickUntil([&] { return Arrived(second); }, TEN_SECONDS / 2);
        // Held in place, the first keeps the second a body away from the goal.
        EXPECT_EQ(reached, yield);
        if (yield) {
            EXPECT_LT(HorizontalDistance(first.GetNode().GetPosition(), stood), 1e-4F);
            EXPECT_LT(HorizontalDistance(second.GetNode().GetPosition(), stood), 0.2F);
            // Out of the crowd: nobody is its neighbour, and it is nobody's.
            std::array<Vec3, NavMeshAgent::MAX_NEIGHBOURS> around{};
            EXPECT_EQ(first.GetNeighbourPositions(around), 0U);
        }
        // A new destination takes it back into the crowd.
        ASSERT_TRUE(first.SetDestination({2.0F, 0.0F, 3.0F}));
        ASSERT_TRUE(s.TickUntil([&] { return Arrived(first); }, TEN_SECONDS));
        // The stopping distance of 0.05 plus 1 cm.
        EXPECT_LT(HorizontalDistance(first.GetNode().GetPosition(), {2.0F, 0.0F, 3.0F}), 0.06F);
    }
}

TEST(NavMeshAgent, KnowsTheNearestCrowdMembersAroundIt) {
    NavigationScene s;
    NavMeshAgent& agent = s.AddAgent({0.0F, 0.0F, 0.0F});
    s.AddAgent({1.0F, 0.0F, 0.0F});
    s.AddAgent({0.0F, 0.0F, -0.6F});
    s.AddAgent({4.0F, 0.0F, 4.0F});  // far beyond the neighbour range
    s.scene.Tick(FRAME);

    std::array<Vec3, NavMeshAgent::MAX_NEIGHBOURS> found{};
    // The member at 0.6 m was added after the one at 1 m, so the order found comes from distance
    // and not from the order of joining.
    ASSERT_EQ(agent.GetNeighbourPositions(found), 2U);
    // Nearest first.
    EXPECT_LT(HorizontalDistance(found[0], {0.0F, 0.0F, -0.6F}), 0.05F);
    EXPECT_LT(HorizontalDistance(found[1], {1.0F, 0.0F, 0.0F}), 0.05F);
    agent.SetEnabled(false);
    EXPECT_EQ(agent.GetNeighbourPositions(found), 0U);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(NavMeshAgent, StartsWhereItIsPutOnTileEdgesAndCornersAlike) {
    NavigationWorld::Settings floor;  // 20 m x 20 m in tiles of 3.2 m from x, z = -10 + 0.4 on
    navtest::NavigationScene nav(floor);
    nav.AddBox({0.0F, 0.0F, 4.0F}, {2.0F, 1.0F, 0.5F});  // some carving near by
    ASSERT_TRUE(nav.Settle());
    const float edge = nav.world.GetTileWorldSize();
    // The values 2.8, -0.4 and -3.6 lie 3.2 m apart, one tile, so these places fall on seams where
    // neighbouring tiles meet.
    const Vec3 places[] = {
        {2.8F, 0.0F, -8.0F},         // on a tile's edge along z
        {-0.4F, 0.0F, -3.6F},        // on a tile's corner
        {2.8F, 0.0F, 2.8F},          // on another corner
        {-0.4F + edge, 0.0F, 1.0F},  // on an edge again
        {1.234F, 0.0F, -5.678F},     // anywhere
        {-9.7F, 0.0F, 9.7F},         // near the floor's rim
        {1.4F, 0.0F, 3.7F},          // beside the box
    };
    for (const Vec3& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + ", " + std::to_string(place.z));
        // Checked first because an agent put on a blocked spot would rightly be moved, and the 5
        // cm check below would then say nothing about tile seams.
        ASSERT_TRUE(nav.world.IsWalkable(place));
        NavMeshAgent& agent = nav.AddAgent(place);
        nav.scene.Tick(navtest::FRAME);
        EXPECT_TRUE(agent.IsOnNavMesh());
        const Vec3 at = agent.GetNode().GetPosition();
        EXPECT_LT(std::hypot(at.x - place.x, at.z - place.z), 0.05F);
    }
}

}  // namespace
}  // namespace platform
