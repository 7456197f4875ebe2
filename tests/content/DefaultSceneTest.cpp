/*
 * Builds the whole default scene against a scripted headset and a temporary directory, then checks
 * the result through its managers, navigation and colliders. The fixture applies the floor setting
 * and ticks once, so its tests begin after start-up with the managers running. From there a test
 * adds obstacles or aims the right controller, lets frames pass and reads the outcome. The floor
 * size test builds its own scenes, because the size has to be in the options before the build.
 */
#include "content/DefaultScene.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

#include "content/Layers.h"
#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "persistence/SaveLoadManager.h"
#include "platform/anchors/SpatialAnchorSystem.h"
#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/storage/TempDirectory.h"
#include "platform/xr/ScriptedXrInput.h"
#include "ui/StatusTextManager.h"

namespace roomevac {
namespace {

using platform::Vec3;

// Seconds per frame at 72 frames a second, about 0.0139.
constexpr float FRAME = 1.0F / 72.0F;

/// The default scene, its floor set at height 0 by setting before the start.
class DefaultSceneTest : public ::testing::Test {
protected:
    platform::Scene scene;
    std::shared_ptr<platform::ScriptedXrInput> input = std::make_shared<platform::ScriptedXrInput>();
    platform::TempDirectory dataDir;
    // Declared last because its initialiser uses the scene, the input and the directory; members
    // are also destroyed in reverse order, so those three outlive it.
    DefaultScene content = DefaultScene::Build(scene, {input, {}, dataDir.Path(), {}});

    DefaultSceneTest() {
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        scene.Tick(FRAME);
    }

    // Ticks whole frames until their summed time reaches `seconds`: 1.0 takes about 72 ticks, zero
    // or less takes none.
    void Run(float seconds) {
        for (float t = 0.0F; t < seconds; t += FRAME) {
            scene.Tick(FRAME);
        }
    }
    /// Puts the right controller at `from`, pointing at `to`, as of the next frame.
    void Point(const Vec3& from, const Vec3& to) {
        // The aim is the difference of the two points, so they must not coincide.
        input->SetControllerPose(platform::XrSide::right, {from, platform::Quat::LookRotation(to - from)});
        scene.Tick(FRAME);
    }
};

TEST_F(DefaultSceneTest, EveryManagerIsRegisteredAndStartedWithTheSettingsApplied) {
    // The collection's pointers are static and shared by all tests in the program, so equality
    // shows that this scene registered its own managers over any earlier ones.
    EXPECT_EQ(ManagerCollection::gameManager, content.gameManager);
    EXPECT_EQ(ManagerCollection::alignmentManager, content.alignmentManager);
    EXPECT_EQ(ManagerCollection::obstacleManager, content.obstacleManager);
    EXPECT_EQ(ManagerCollection::fireManager, content.fireManager);
    EXPECT_EQ(ManagerCollection::statusTextManager, content.statusTextManager);
    EXPECT_EQ(ManagerCollection::characterManager, content.characterManager);
    EXPECT_EQ(ManagerCollection::saveLoadManager, content.saveLoadManager);
    // Save files and anchors go to the directory the scene was given.
    EXPECT_EQ(content.saveLoadManager->persistentPath, dataDir.Path().string());
    EXPECT_NE(platform::SpatialAnchorSystem::Find(scene), nullptr);
    // The floor setting reached the start-up: the floor step is over at once.
    EXPECT_EQ(content.statusTextManager->text->text, "Obstacle placement\nfront left corner");
}

TEST_F(DefaultSceneTest, WalkableFloorCoversTwentyMetresBelowTheHeadAndObstaclesCarveIt) {
    content.obstacleManager->RecreateObstacle({1.0F, 0.0F, 2.0F}, platform::Quat::Identity(),
                                              {2.0F, 1.5F, 2.0F});
    Run(1.0F);

    // Twenty metres centred on the origin reach from -10 to 10, so 9.5 lies inside and 10.5
    // outside. The obstacle spans z 2 to 4: its middle at z 3 is carved out, while z 5, a metre
    // behind it, stays walkable.
    EXPECT_TRUE(content.navigation->IsWalkable({9.5F, 0.0F, -9.5F}));
    EXPECT_FALSE(content.navigation->IsWalkable({10.5F, 0.0F, 0.0F}));
    EXPECT_FALSE(content.navigation->IsWalkable({0.0F, 0.0F, 3.0F}));
    EXPECT_TRUE(content.navigation->IsWalkable({0.0F, 0.0F, 5.0F}));
}

TEST(DefaultSceneFloor, AnotherSizeMakesTheFloorAndItsWalkableAreaThatBigAndNonsenseIsRefused) {
    platform::TempDirectory dataDir;
    DefaultScene::Options options{std::make_shared<platform::ScriptedXrInput>(), {}, dataDir.Path(), {}};
    for (const float nonsense :
         {0.0F, -5.0F, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        // A fresh scene for each value keeps a refused build from affecting the next one.
        platform::Scene refused;
        options.walkableSize = nonsense;
        EXPECT_THROW((void)DefaultScene::Build(refused, options), std::invalid_argument) << nonsense;
    }
    platform::Scene scene;
    options.walkableSize = 40.0F;
    DefaultScene content = DefaultScene::Build(scene, options);
    content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
    for (int i = 0; i < 72; ++i) {
        scene.Tick(FRAME);
    }
    EXPECT_EQ(content.walkableSize, 40.0F);
    // A size of 40 puts the edge at 20, so 19.5 is walkable and 20.5 is not. Both points would
    // fail the first check with the default size, whose edge is at 10.
    EXPECT_TRUE(content.navigation->IsWalkable({19.5F, 0.0F, -19.5F}));
    EXPECT_FALSE(content.navigation->IsWalkable({20.5F, 0.0F, 0.0F}));
    const auto* floorBox = scene.FindNode("Floor")->GetComponent<platform::BoxCollider>();
    EXPECT_EQ(floorBox->GetSize(), Vec3(40.0F, 0.02F, 40.0F));
}

TEST_F(DefaultSceneTest, FireStandsOnAnObstacleTopButBelowItsSide) {
    // An obstacle from (-1, 0, 2) to (1, 1.5, 4).
    content.obstacleManager->RecreateObstacle({1.0F, 0.0F, 2.0F}, platform::Quat::Identity(),
                                              {2.0F, 1.5F, 2.0F});
    FireManager& fires = *content.fireManager;
    const int mask = content.gameManager->fireSpawnLayers;

    // The ray falls 1.5 over 2.5 of depth. Above the front edge at z 2 it is still at height 2.1,
    // clear of the 1.5 high box, and it lands in the middle of the top at z 3.
    Point({0.0F, 3.0F, 0.5F}, {0.0F, 1.5F, 3.0F});
    fires.SpawnFire(true, mask);
    // This ray is level at 0.7, so it meets the front side at z 2. The fire keeps that z but is
    // expected on the floor, at height 0.
    Point({0.0F, 0.7F, 0.5F}, {0.0F, 0.7F, 3.0F});
    fires.SpawnFire(true, mask);

    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(fires.firePositions.size(), 2U);
    EXPECT_NEAR(fires.firePositions[0].y, 1.5F, 1e-3F);
    EXPECT_NEAR(fires.firePositions[0].z, 3.0F, 1e-3F);
    EXPECT_NEAR(fires.firePositions[1].y, 0.0F, 1e-6F);
    EXPECT_NEAR(fires.firePositions[1].z, 2.0F, 1e-3F);
}

}  // namespace
}  // namespace roomevac
