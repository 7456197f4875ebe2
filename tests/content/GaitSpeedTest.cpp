#include "content/GaitSpeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/animation/ProceduralHumanoid.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Scene.h"

namespace roomevac {
namespace {

TEST(GaitSpeedTest, AgentTakesTheSpeedOfTheGaitBeingPlayed) {
    platform::Scene scene;
    scene.AddSystem<platform::NavigationWorld>();
    platform::Node& person = scene.CreateNode("Person");
    GaitSpeed* gait = nullptr;
    platform::ProceduralHumanoid::Parts figure;
    scene.Build([&] {
        figure = platform::ProceduralHumanoid::Build(scene, person);
        person.AddComponent<platform::NavMeshAgent>();
        // Settings before the creation step, which draws this person's speeds from them.
        gait = &person.AddComponent<GaitSpeed>();
        gait->distribution = {
            .walkSpeedMean = 1.2F, .walkSpeedSpread = 0.0F, .runSpeedMean = 3.1F, .runSpeedSpread = 0.0F};
    });
    platform::NavMeshAgent& agent = *person.GetComponent<platform::NavMeshAgent>();

    scene.Tick(0.1F);
    EXPECT_EQ(agent.speed, 1.2F);
    figure.animator->SetBool("isRunning", true);
    scene.Tick(0.1F);
    EXPECT_EQ(agent.speed, 3.1F);
    // Walking while running still runs; dropping the run walks again.
    figure.animator->SetBool("isWalking", true);
    scene.Tick(0.1F);
    EXPECT_EQ(agent.speed, 3.1F);
    figure.animator->SetBool("isRunning", false);
    scene.Tick(0.1F);
    EXPECT_EQ(agent.speed, 1.2F);
}

TEST(GaitSpeedTest, EachPersonDrawsDesiredSpeedsFromTheDistributionRepeatably) {
    constexpr int PEOPLE = 2000;
    const auto draw = [](std::int32_t seed, std::uint32_t person) {
        GaitSpeed gait;
        gait.distribution.seed = seed;
        gait.person = person;
        gait.DrawSpeeds();
        return std::pair{gait.walkSpeed, gait.runSpeed};
    };
    double sum = 0.0;
    double squares = 0.0;
    int differ = 0;
    for (std::uint32_t person = 0; person < PEOPLE; ++person) {
        const auto [walk, run] = draw(7, person);
        EXPECT_EQ(draw(7, person), std::pair(walk, run));  // the same scene and seed: the same person
        differ += draw(8, person) != std::pair(walk, run) ? 1 : 0;
        // Clamped at two spreads; a fast walker is a fast runner.
        EXPECT_GE(walk, 1.34F - 2.0F * 0.26F - 1e-5F);
        EXPECT_LE(walk, 1.34F + 2.0F * 0.26F + 1e-5F);
        EXPECT_NEAR((run - 1.8F) / 0.35F, (walk - 1.34F) / 0.26F, 1e-3F);
        sum += walk;
        squares += static_cast<double>(walk) * walk;
    }
    const double mean = sum / PEOPLE;
    const double spread = std::sqrt(squares / PEOPLE - mean * mean);
    EXPECT_NEAR(mean, 1.34, 0.02);
    // Clamping at two spreads narrows the spread a little (to about 0.96 of it).
    EXPECT_NEAR(spread, 0.26 * 0.96, 0.015);
    EXPECT_GT(differ, PEOPLE * 9 / 10);
}

}  // namespace
}  // namespace roomevac
