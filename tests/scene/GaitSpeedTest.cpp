/*
 * Checks how a person's walking and running speeds are drawn and how they reach the navigation
 * agent. Two tests build a scene, tick it and read the agent's speed: one switches the animator's
 * flags between ticks, the other places people close together and compares the result with
 * DensitySpeed. The remaining test needs no scene and calls DrawSpeeds directly on many people to
 * check the statistics of the draw.
 */
#include "scene/GaitSpeed.h"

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
        gait->walkSpeedMean = 1.2F;
        // With no spread the drawn speed is the mean itself, which is why the checks below can
        // compare floats exactly.
        gait->walkSpeedSpread = 0.0F;
        gait->runSpeedMean = 3.1F;
        gait->runSpeedSpread = 0.0F;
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
    // Every call starts from a fresh component, so the pair can depend only on the seed, the
    // person number and the default settings.
    const auto draw = [](std::int32_t seed, std::uint32_t person) {
        GaitSpeed gait;
        gait.seed = seed;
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
        // With mean 1.34 and spread 0.26 the walking range is 0.82 to 1.86; the 1e-5 allows for
        // float rounding.
        EXPECT_LE(walk, 1.34F + 2.0F * 0.26F + 1e-5F);
        // Both speeds must lie equally many spreads from their means: a walk of 1.60 is one spread
        // up, so its run is 1.8 + 0.35 = 2.15.
        EXPECT_NEAR((run - 1.8F) / 0.35F, (walk - 1.34F) / 0.26F, 1e-3F);
        sum += walk;
        squares += static_cast<double>(walk) * walk;
    }
    const double mean = sum / PEOPLE;
    // Standard deviation as the root of the mean square less the squared mean.
    const double spread = std::sqrt(squares / PEOPLE - mean * mean);
    EXPECT_NEAR(mean, 1.34, 0.02);
    // Clamping at two spreads narrows the spread a little (to about 0.96 of it).
    EXPECT_NEAR(spread, 0.26 * 0.96, 0.015);
    // Two draws clamped at the same limit are equal even under different seeds, so up to a tenth
    // may coincide.
    EXPECT_GT(differ, PEOPLE * 9 / 10);
}

TEST(GaitSpeedTest, TheCrowdAheadSlowsThePersonDown) {
    platform::Scene scene;
    platform::NavigationWorld::Settings floor;
    floor.areaSize = {10.0F, 10.0F};
    scene.AddSystem<platform::NavigationWorld>(floor);
    std::vector<GaitSpeed*> people;
    scene.Build([&] {
        // A person with three others close ahead on the way to the goal, and one alone.
        for (const platform::Vec3 at :
             {platform::Vec3{0.0F, 0.0F, 0.0F}, platform::Vec3{0.0F, 0.0F, 0.55F},
              platform::Vec3{0.45F, 0.0F, 0.35F}, platform::Vec3{-0.45F, 0.0F, 0.35F},
              platform::Vec3{4.0F, 0.0F, -4.0F}}) {
            platform::Node& person = scene.CreateNode("Person");
            person.SetPosition(at);
            platform::ProceduralHumanoid::Build(scene, person);
            person.AddComponent<platform::NavMeshAgent>();
            GaitSpeed& gait = person.AddComponent<GaitSpeed>();
            gait.walkSpeedSpread = 0.0F;
            people.push_back(&gait);
        }
    });
    for (GaitSpeed* person : people) {
        // Each goal lies 4 m along +z from its own start, so "ahead" is the same direction for
        // everyone.
        person->agent->SetDestination(person->GetNode().GetPosition() + platform::Vec3{0.0F, 0.0F, 4.0F});
    }
    // Two short ticks keep the spacing as placed: at 1.34 m/s, 0.02 s covers under 3 cm.
    scene.Tick(0.01F);
    scene.Tick(0.01F);

    const DensitySpeed rule;
    EXPECT_GT(people[0]->localDensity, 2.0F);
    // The expected speed follows from the measured density, so this holds for whatever density
    // above 2 is found.
    EXPECT_NEAR(people[0]->agent->speed, 1.34F * rule.SpeedFactor(people[0]->localDensity), 1e-5F);
    EXPECT_LT(people[0]->agent->speed, 0.6F * 1.34F);
    EXPECT_EQ(people[1]->localDensity, 0.0F);  // the front walks freely
    EXPECT_EQ(people[4]->agent->speed, 1.34F);
}

}  // namespace
}  // namespace roomevac
