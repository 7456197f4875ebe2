#include "scene/DensitySpeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace roomevac {
namespace {

using platform::Vec3;

TEST(DensitySpeedTest, SpeedFollowsWeidmannsFundamentalDiagram) {
    const DensitySpeed rule;
    struct Row {
        float density;  // persons/m²
        float low;
        float high;
    };
    const Row rows[] = {
        {0.0F, 1.0F, 1.0F},                        // free speed
        {0.5F, 0.96F, 0.98F},                      // hardly slower
        {2.0F, 0.43F, 0.47F},                      // about half
        {4.0F, 0.10F, 0.13F}, {5.4F, 0.0F, 0.0F},  // standstill
        {8.0F, 0.0F, 0.0F},
    };
    float previous = 2.0F;
    for (const Row& row : rows) {
        const float factor = rule.SpeedFactor(row.density);
        EXPECT_GE(factor, row.low) << row.density;
        EXPECT_LE(factor, row.high) << row.density;
        EXPECT_LE(factor, previous);
        previous = factor;
    }
}

TEST(DensitySpeedTest, CountsOnlyThePeopleAheadOnTheWayToTheDestination) {
    DensitySpeed rule;
    rule.senseRadius = 1.0F;
    const Vec3 position{0.0F, 0.0F, 0.0F};
    const Vec3 destination{0.0F, 0.0F, 5.0F};
    const std::vector<Vec3> around{
        {0.0F, 0.0F, 0.6F},   // ahead
        {0.5F, 0.0F, 0.3F},   // ahead, to the side
        {0.0F, 0.0F, -0.6F},  // behind
        {0.9F, 0.0F, -0.1F},  // beside, a little further from the destination
        {0.0F, 0.0F, 1.5F},   // ahead, out of reach
    };
    const float halfDisc = std::numbers::pi_v<float> / 2.0F;
    EXPECT_FLOAT_EQ(rule.LocalDensity(position, destination, around), 2.0F / halfDisc);
    // The front of a queue walks freely.
    const std::vector<Vec3> behind{{0.0F, 0.0F, 0.0F}};
    EXPECT_EQ(rule.LocalDensity({0.0F, 0.0F, 0.7F}, destination, behind), 0.0F);
    rule.senseRadius = 0.0F;  // off
    EXPECT_EQ(rule.LocalDensity(position, destination, around), 0.0F);
}

}  // namespace
}  // namespace roomevac
