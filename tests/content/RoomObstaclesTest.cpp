/*
 * Runs the action that turns the room model into obstacles and exits, inside a whole default
 * scene. Each test starts the action, ticks the scene until the model has answered, then reads the
 * obstacle list, the destinations and the status panels. Repeated runs are the main concern: a run
 * may add only what is not yet there, whether the earlier obstacles were moved, deleted or brought
 * back by other means. The look of new obstacles and the case of no room model are covered too.
 */
#include "environment/RoomObstacleMaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "content/PassthroughRoom.h"
#include "core/GameManager.h"
#include "environment/ObstacleManager.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/TempDirectory.h"
#include "platform/ui/TextLabel.h"
#include "platform/xr/ScriptedXrInput.h"
#include "ui/StatusTextManager.h"

namespace roomevac {
namespace {

using platform::Vec3;

constexpr float FRAME = 1.0F / 72.0F;
/// The stand-in room: six stretches of wall (two walls have a door), seven pieces of furniture.
constexpr std::size_t ROOM_OBSTACLES = 13;

/// "Obstacles from the room" in the default scene over the stand-in room, floor at height 0.
class RoomObstaclesTest : public ::testing::Test {
protected:
    platform::Scene scene;
    std::shared_ptr<platform::ScriptedXrInput> input = std::make_shared<platform::ScriptedXrInput>();
    platform::TempDirectory dataDir;
    // Build takes the input and the data directory, so both are declared before it; the two
    // references below point into the built content and must come after it.
    DefaultScene content = DefaultScene::Build(scene, {input, {}, dataDir.Path()});
    RoomObstacleMaker& maker = *content.roomObstacleMaker;
    ObstacleManager& obstacles = *content.obstacleManager;

    RoomObstaclesTest() {
        // The floor setting goes in before the first frame runs, so no frame sees the content
        // without it.
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        scene.Tick(FRAME);
    }

    /// The action, and the frames it takes the room model to answer.
    void RunAction() {
        maker.CreateObstaclesFromRoom();
        scene.Tick(FRAME);
        scene.Tick(FRAME);
    }

    // Gives the label's text only while its panel is really on display; a missing or hidden panel
    // gives an empty string, so text left over in a hidden label cannot pass for a message.
    [[nodiscard]] std::string Shown(const platform::NodeHandle& panel,
                                    const platform::Handle<platform::TextLabel>& label) const {
        return panel.Get() != nullptr && panel->IsActiveInHierarchy() ? label->text : std::string();
    }
    [[nodiscard]] std::string Success() const {
        const StatusTextManager& status = *content.statusTextManager;
        return Shown(status.successParent, status.successText);
    }
    [[nodiscard]] std::string Error() const {
        const StatusTextManager& status = *content.statusTextManager;
        return Shown(status.errorParent, status.errorText);
    }
};

TEST_F(RoomObstaclesTest, MakesOrdinaryObstaclesAndAnExitOutsideEachDoor) {
    maker.CreateObstaclesFromRoom();
    EXPECT_TRUE(obstacles.GetObstacles().empty());  // the model answers in a later frame
    scene.Tick(FRAME);
    scene.Tick(FRAME);

    // Two unbroken walls give one stretch each and the two with a door give two each, which makes
    // 6; table, couch, storage and four chairs add 7. The window adds none.
    EXPECT_EQ(obstacles.GetObstacles().size(), ROOM_OBSTACLES);
    EXPECT_EQ(Success(), "Obstacles from the room: 13 new obstacles, 2 new exits");
    // Obstacles of the template, below the obstacles' parent, with the creation mode's look.
    for (const platform::Node* obstacle : obstacles.GetObstacles()) {
        EXPECT_EQ(obstacle->GetParent(), obstacles.obstacleParent.Get());
        EXPECT_EQ(obstacle->GetComponentInChildren<platform::MeshRenderer>(true)->GetSharedMaterial(),
                  obstacles.obstacleMaterialDefault);
    }
    const std::vector<Vec3> exits = content.characterManager->GetCurrentDestinations();
    // The checks below rely on the order, left door first. Each exit keeps its door's z and lies
    // exitDistance beyond the wall: towards -x on the left, towards +x on the right.
    ASSERT_EQ(exits.size(), 2U);
    const float outside = maker.exitDistance;
    EXPECT_LT(
        Vec3::Distance(exits[0], {PassthroughRoom::MIN_X - outside, 0.0F, PassthroughRoom::LEFT_DOOR_Z}),
        1e-4F);
    EXPECT_LT(Vec3::Distance(exits[1], {PassthroughRoom::MIN_X + PassthroughRoom::WIDTH + outside, 0.0F,
                                        PassthroughRoom::RIGHT_DOOR_Z}),
              1e-4F);
}

TEST_F(RoomObstaclesTest, RunningAgainMakesOnlyWhatTheUserDeleted) {
    RunAction();
    // This is a copy of the list, so the indices used below do not shift when an obstacle is
    // deleted.
    std::vector<platform::Node*> made = obstacles.GetObstacles();
    ASSERT_EQ(made.size(), ROOM_OBSTACLES);
    // The user moves one, deletes another; both stay as the user left them.
    made[0]->Translate({0.5F, 0.0F, 0.0F});
    obstacles.DeleteObstacle(made[1], true);
    scene.Tick(FRAME);
    ASSERT_EQ(obstacles.GetObstacles().size(), ROOM_OBSTACLES - 1);

    RunAction();

    // One and not two: the moved obstacle no longer stands where the room has it, yet it must not
    // be replaced at its old place. The text also switches to the singular for 1.
    EXPECT_EQ(Success(), "Obstacles from the room: 1 new obstacle, 0 new exits");
    EXPECT_EQ(obstacles.GetObstacles().size(), ROOM_OBSTACLES);
    EXPECT_EQ(content.characterManager->GetCurrentDestinations().size(), 2U);
    // A third run shows that the replacement made by the second is not doubled either.
    RunAction();
    EXPECT_EQ(obstacles.GetObstacles().size(), ROOM_OBSTACLES);
}

TEST_F(RoomObstaclesTest, ObstaclesAlreadyStandingWhereTheRoomHasThemAreNotMadeAgain) {
    RunAction();
    // As a load brings them back: the same boxes, made by the load, not by the action.
    std::vector<RoomObstacleLayout::Box> saved;
    // The boxes are kept by value, because the nodes they are read from are removed next.
    for (const platform::Node* obstacle : obstacles.GetObstacles()) {
        saved.push_back(
            {obstacle->GetLocalPosition(), obstacle->GetLocalRotation(), obstacle->GetLocalScale()});
    }
    obstacles.RemoveAllObstaclesAndArcades();
    scene.Tick(FRAME);
    for (const RoomObstacleLayout::Box& box : saved) {
        obstacles.RecreateObstacle(box.position, box.rotation, box.scale);
    }

    RunAction();

    EXPECT_EQ(obstacles.GetObstacles().size(), ROOM_OBSTACLES);
    // The obstacles now standing came from RecreateObstacle, so the action has to accept boxes it
    // did not make itself.
    EXPECT_EQ(Success(), "Obstacles from the room: 0 new obstacles, 0 new exits");
}

TEST_F(RoomObstaclesTest, WithoutARoomModelItSaysSoAndMakesNothing) {
    // Dropped before the action starts, so no request can be made; the message has to appear on
    // the error panel.
    maker.roomModel.reset();

    RunAction();

    EXPECT_EQ(Error(), "This headset offers no room model");
    EXPECT_TRUE(obstacles.GetObstacles().empty());
    EXPECT_TRUE(content.characterManager->GetCurrentDestinations().empty());
}

TEST_F(RoomObstaclesTest, OutsideCreationModeTheObstaclesWearTheMaskLook) {
    // The mode is switched before the obstacles exist, so this checks the material they are given
    // when made, not a later change of look.
    content.gameManager->SetCreationMode(false);

    RunAction();

    // Checked first, as the loop below would pass without testing anything on an empty list.
    ASSERT_EQ(obstacles.GetObstacles().size(), ROOM_OBSTACLES);
    for (const platform::Node* obstacle : obstacles.GetObstacles()) {
        EXPECT_EQ(obstacle->GetComponentInChildren<platform::MeshRenderer>(true)->GetSharedMaterial(),
                  obstacles.obstacleMaterialMask);
    }
}

}  // namespace
}  // namespace roomevac
