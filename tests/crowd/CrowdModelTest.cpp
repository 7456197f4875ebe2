#include "crowd/CrowdModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace roomevac {
namespace {

using platform::CrowdMember;
using platform::Vec2;

constexpr float STEP = 1.0F / 30.0F;
constexpr float INF = std::numeric_limits<float>::infinity();

/// A person at `at` walking along `direction` (unit) to `goal` at 1.34 m/s, already at speed.
CrowdMember Walker(Vec2 at, Vec2 direction, Vec2 goal) {
    CrowdMember m;
    m.position = at;
    m.direction = direction;
    m.goal = goal;
    m.velocity = direction * 1.34F;
    m.radius = 0.25F;
    m.speed = 1.34F;
    m.acceleration = 8.0F;
    m.toEnd = INF;
    return m;
}

float Speed(Vec2 v) {
    return v.Length();
}

/// A dense, uneven crowd walking to one goal: every rule of the model has work to do.
std::vector<CrowdMember> Jam() {
    std::vector<CrowdMember> crowd;
    const Vec2 goal{0.0F, 6.0F};
    for (int i = 0; i < 60; ++i) {
        const auto f = static_cast<float>(i);
        const Vec2 at{std::fmod(f * 0.53F, 3.0F) - 1.5F, -std::floor(f / 6.0F) * 0.52F + 0.1F * std::sin(f)};
        const Vec2 to = goal - at;
        crowd.push_back(Walker(at, to * (1.0F / to.Length()), goal));
    }
    crowd[7].speed = 0.0F;  // one standing still
    return crowd;
}

TEST(CrowdModelTest, AnswersDoNotDependOnTheOrderOfTheMembers) {
    const std::vector<CrowdMember> crowd = Jam();
    std::vector<std::size_t> order(crowd.size());
    std::iota(order.begin(), order.end(), 0);
    std::reverse(order.begin(), order.end());
    std::rotate(order.begin(), order.begin() + 17, order.end());
    std::vector<CrowdMember> shuffled;
    for (const std::size_t i : order) {
        shuffled.push_back(crowd[i]);
    }

    CrowdModel model;
    std::vector<Vec2> velocities(crowd.size());
    std::vector<Vec2> shuffledVelocities(crowd.size());
    model.Steer(crowd, STEP, velocities);
    model.Steer(shuffled, STEP, shuffledVelocities);
    std::vector<Vec2> positions(crowd.size());
    std::vector<Vec2> moves(crowd.size());
    std::vector<Vec2> shuffledPositions(crowd.size());
    std::vector<Vec2> shuffledMoves(crowd.size());
    for (std::size_t k = 0; k < crowd.size(); ++k) {
        positions[k] = crowd[k].position + velocities[k] * STEP;
        shuffledPositions[k] = shuffled[k].position + shuffledVelocities[k] * STEP;
    }
    EXPECT_TRUE(model.Separate(crowd, positions, moves));
    EXPECT_TRUE(model.Separate(shuffled, shuffledPositions, shuffledMoves));

    int moving = 0;
    for (std::size_t k = 0; k < crowd.size(); ++k) {
        const std::size_t i = order[k];
        EXPECT_NEAR(shuffledVelocities[k].x, velocities[i].x, 1e-5F) << i;
        EXPECT_NEAR(shuffledVelocities[k].y, velocities[i].y, 1e-5F) << i;
        EXPECT_NEAR(shuffledMoves[k].x, moves[i].x, 1e-5F) << i;
        EXPECT_NEAR(shuffledMoves[k].y, moves[i].y, 1e-5F) << i;
        moving += Speed(velocities[i]) > 0.05F ? 1 : 0;
    }
    EXPECT_GT(moving, 10);  // not a crowd that simply stands
}

TEST(CrowdModelTest, DensityIsSmoothAndReadsTheCrowdAroundALattice) {
    CrowdModel model;
    std::vector<Vec2> velocities(2);
    // A neighbour drawn away from straight ahead: the density falls with every centimetre, never by a step.
    float previous = INF;
    for (float distance = 0.5F; distance <= 2.0F; distance += 0.01F) {
        const std::vector<CrowdMember> pair{Walker({0.0F, 0.0F}, {0.0F, 1.0F}, {0.0F, 9.0F}),
                                            Walker({0.0F, distance}, {0.0F, 1.0F}, {0.0F, 9.0F})};
        model.Steer(pair, STEP, velocities);
        const float density = model.Densities()[0];
        EXPECT_LE(density, previous);
        if (previous != INF) {
            EXPECT_LT(previous - density, 0.05F) << distance;
        }
        previous = density;
    }
    // Out of reach, and for the one ahead all along (nobody behind counts), the density is one's own place.
    const float alone = model.Densities()[0];
    EXPECT_GT(alone, 0.0F);
    const std::vector<CrowdMember> close{Walker({0.0F, 0.0F}, {0.0F, 1.0F}, {0.0F, 9.0F}),
                                         Walker({0.0F, 0.5F}, {0.0F, 1.0F}, {0.0F, 9.0F})};
    model.Steer(close, STEP, velocities);
    EXPECT_NEAR(model.Densities()[1], alone, 1e-5F);
    EXPECT_GT(model.Densities()[0], 2.0F * alone);
    // Square lattices of 1 to 4 persons/m²: the person in the middle reads about the lattice's density.
    for (const float density : {1.0F, 2.0F, 3.0F, 4.0F}) {
        const float spacing = 1.0F / std::sqrt(density);
        std::vector<CrowdMember> lattice;
        for (int x = -8; x <= 8; ++x) {
            for (int y = -8; y <= 8; ++y) {
                const Vec2 at{spacing * static_cast<float>(x), spacing * static_cast<float>(y)};
                lattice.push_back(Walker(at, {0.0F, 1.0F}, {at.x, 50.0F}));
            }
        }
        std::vector<Vec2> out(lattice.size());
        model.Steer(lattice, STEP, out);
        const float read = model.Densities()[lattice.size() / 2];
        EXPECT_NEAR(read, density, 0.15F * density) << density;
    }
}

TEST(CrowdModelTest, NobodyWalksIntoThePersonAheadAndOfTwoAtADoorOneGoes) {
    CrowdModel model;
    std::vector<Vec2> v(3);
    const Vec2 up{0.0F, 1.0F};
    const Vec2 goal{0.0F, 5.0F};
    struct Row {
        const char* what;
        std::vector<CrowdMember> crowd;
        std::vector<bool> goes;  // whether each walks on at more than 0.3 m/s
    };
    const Vec2 right{1.0F, 0.0F};
    const Vec2 left{-1.0F, 0.0F};
    const std::vector<Row> rows{
        {"alone: the free speed", {Walker({0.0F, 0.0F}, up, goal)}, {true}},
        {"touching the one ahead: waits; the front goes",
         {Walker({0.0F, 0.0F}, up, goal), Walker({0.0F, 0.5F}, up, goal)},
         {false, true}},
        {"behind someone standing: waits",
         {Walker({0.0F, 0.0F}, up, goal),
          [&] {
              CrowdMember standing = Walker({0.0F, 0.52F}, up, goal);
              standing.speed = 0.0F;
              return standing;
          }()},
         {false, false}},
        // Two at the two corners of a door, each heading across the other's way into it: the one nearer
        // to the goal goes, the other waits for it, never both.
        {"two converging at a door",
         {Walker({-0.24F, -0.25F}, right, {0.0F, 3.0F}), Walker({0.25F, -0.25F}, left, {0.0F, 3.0F})},
         {true, false}},
        {"side by side: both go",
         {Walker({-0.3F, 0.0F}, up, goal), Walker({0.3F, 0.0F}, up, goal)},
         {true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        model.Steer(row.crowd, STEP, v);
        for (std::size_t i = 0; i < row.crowd.size(); ++i) {
            EXPECT_EQ(Speed(v[i]) > 0.3F, row.goes[i]) << i << ": " << Speed(v[i]);
            EXPECT_LE(Speed(v[i]), row.crowd[i].speed + 1e-5F);
        }
    }
}

TEST(CrowdModelTest, OverlappingBodiesArePushedApartEachByHalf) {
    CrowdModel model;
    const std::vector<CrowdMember> pair{Walker({0.0F, 0.0F}, {0.0F, 1.0F}, {0.0F, 5.0F}),
                                        Walker({0.3F, 0.0F}, {0.0F, 1.0F}, {0.0F, 5.0F})};
    std::vector<Vec2> positions{pair[0].position, pair[1].position};
    std::vector<Vec2> moves(2);
    ASSERT_TRUE(model.Separate(pair, positions, moves));
    EXPECT_NEAR(moves[0].x, -0.1F, 1e-5F);
    EXPECT_NEAR(moves[1].x, 0.1F, 1e-5F);
    EXPECT_NEAR(moves[0].y, 0.0F, 1e-6F);
    // Touching within the tolerance: nothing to do.
    positions[1] = {0.495F, 0.0F};
    EXPECT_FALSE(model.Separate(pair, positions, moves));
}

}  // namespace
}  // namespace roomevac
