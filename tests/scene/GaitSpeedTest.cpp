#include "scene/GaitSpeed.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace roomevac
