/*
 * Drives the obstacle manager through the steps a user takes: three presses mark floor corners,
 * the third creates a box and opens a height step, and a fourth press fixes the height. Further
 * tests edit, delete, hide, recreate and remove boxes, and place arcades below the same parent
 * node. PlaceObstacle leaves the height step open, so tests call RestartObstaclePlacement after it
 * when they need a finished box. The manager's lists change at once, but nodes go at the end of a
 * frame or later, hence the Tick before handles or child counts are checked.
 */
#include "environment/ObstacleManager.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment/EnvironmentRoom.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleEffect.h"

namespace roomevac::testing {
namespace {

using platform::Quat;
using platform::Vec2;
using platform::Vec3;

constexpr float EPS = 1e-4F;

// The tolerance is a parameter because the move test compares one frame's travel and asks for
// 1e-5.
void ExpectNear(const Vec3& actual, const Vec3& expected, float eps = EPS) {
    EXPECT_NEAR(actual.x, expected.x, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, eps) << actual << " vs " << expected;
}

/// World centre of the obstacle's box (its first box collider).
Vec3 BoxCentre(const platform::Node& obstacle) {
    // Works for a turned box too, since the world bounds of a box share its centre whichever way
    // it is turned.
    return obstacle.GetComponentInChildren<platform::BoxCollider>(true)->GetWorldBounds().center;
}

class ObstacleManagerTest : public EnvironmentRoom {
protected:
    // The same call serves corners and height: with fewer than three corners it collects a floor
    // point, and during the height step it fixes the height instead, although the mask passed
    // still names only the floor.
    void PressPlacement() { obstacles->HandleObstaclePlacement(POINTER, Layers::FLOOR_MASK); }
    [[nodiscard]] std::string Prompt(int index) const { return status->obstacleTexts.at(index); }
};

// ---- Placement ----------------------------------------------------------------------------------

TEST_F(ObstacleManagerTest, ThreeCornersCreateTheBoxAndTheHeightStepSetsItsHeight) {
    // First to second corner is the front edge, 2 along +x; second to third is the right edge, 2
    // along +z. These lengths become the x and z scale checked below.
    const std::vector<Vec3> corners{{-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F}};
    for (int i = 0; i < 3; ++i) {
        PointAt(corners[i]);
        PressPlacement();
        EXPECT_EQ(obstacles->obstaclePositionsCollected, i + 1);
        EXPECT_EQ(statusText->text, Prompt(i + 1));
        EXPECT_TRUE(cornerMarkers[i]->IsActiveSelf());
        ExpectNear(cornerMarkers[i]->GetPosition(), corners[i]);
        ExpectNear(obstacles->obstaclePositions.at(i), corners[i]);
    }
    ASSERT_EQ(obstacles->obstacles.size(), 1U);
    platform::Node& obstacle = *obstacles->obstacles.back().Get();
    EXPECT_EQ(obstacle.GetParent(), obstacleParent);
    // The node's origin is the second corner, the front right one, not the middle of the box. From
    // there the box reaches towards its own -x and +z.
    ExpectNear(obstacle.GetPosition(), {1.0F, 0.0F, 2.0F});
    EXPECT_LT(Quat::Angle(obstacle.GetRotation(), Quat::Identity()), 0.01F);
    ExpectNear(obstacle.GetLocalScale(), {2.0F, OBSTACLE_HEIGHT, 2.0F});
    // The height cube is shown over the same footprint with its own height.
    EXPECT_TRUE(obstacles->GetHeightAdjustmentInProgress());
    EXPECT_TRUE(obstacles->GetCreationInProgress());
    ExpectNear(heightCube->GetPosition(), {1.0F, 0.0F, 2.0F});
    ExpectNear(heightCube->GetLocalScale(), {2.0F, HEIGHT_CUBE_HEIGHT, 2.0F});

    // The height follows the pointer on the height cube's front face, then the press fixes it.
    platform::Node& pointer = scene.CreateNode("FloorPointer");
    PointAt({0.0F, 1.5F, 2.0F});
    // One update moves the marker, ends the pointer ray at the hit and sets the height. The box is
    // one unit high before scaling, so the y scale is the height itself: 1.5 above a floor at 0.
    obstacles->UpdateNewObstacleHeight(&pointer, POINTER);
    ExpectNear(pointer.GetPosition(), {0.0F, 1.5F, 2.0F});
    ExpectNear(hmd->rayPoints[1], {0.0F, 1.5F, 2.0F});
    EXPECT_NEAR(obstacle.GetLocalScale().y, 1.5F, EPS);

    // Aiming somewhere other than at the last update shows that the press measures anew: the box
    // ends at 1.2, not at the previewed 1.5.
    PointAt({0.5F, 1.2F, 2.0F});
    PressPlacement();
    EXPECT_NEAR(obstacle.GetLocalScale().y, 1.2F, EPS);
    EXPECT_NEAR(obstacle.GetLocalScale().x, 2.0F, EPS);
    EXPECT_FALSE(obstacles->GetHeightAdjustmentInProgress());
    EXPECT_FALSE(obstacles->GetCreationInProgress());
    EXPECT_EQ(statusText->text, Prompt(0));
    for (platform::Node* marker : cornerMarkers) {
        EXPECT_FALSE(marker->IsActiveSelf());
    }
}

// The height is the hit's y less the floor's y: 1.5 - 0.2 = 1.3. Taking the world height alone
// would give 1.5.
TEST_F(ObstacleManagerTest, HeightIsMeasuredFromTheFloorNode) {
    floor->SetPosition({0.0F, 0.2F, 0.0F});
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.2F, 2.0F}, {1.0F, 0.2F, 2.0F}, {1.0F, 0.2F, 4.0F});
    PointAt({0.0F, 1.5F, 2.0F});
    PressPlacement();
    EXPECT_NEAR(obstacle.GetLocalScale().y, 1.3F, EPS);
}

// c0 to c1 gives the width and the direction of the x axis; c1 to c2 gives only the depth, as a
// plain distance. In the skewed case c2 - c1 is (1, 0, 1), so the depth is the square root of 2
// while the box still faces along +z.
struct FootprintCase {
    const char* name;
    Vec3 c0, c1, c2;
    Vec3 right;  ///< Expected +x axis: along the front edge.
    float width, depth;
};

class ObstacleFootprintTest : public ObstacleManagerTest,
                              public ::testing::WithParamInterface<FootprintCase> {};

TEST_P(ObstacleFootprintTest, BoxFollowsTheFrontEdgeAndStandsUpright) {
    const FootprintCase& c = GetParam();
    platform::Node& obstacle = PlaceObstacle(c.c0, c.c1, c.c2);
    // In the quarter turn case the origin is {1, 0, 3} and the width is 2 along +z, so local x =
    // -1 lands on {1, 0, 1}, which is c0.
    ExpectNear(obstacle.GetPosition(), c.c1);
    ExpectNear(obstacle.Right(), c.right);
    // Matters most for the half turn: turning +x into -x has no unique axis, and a half turn about
    // z would leave the box upside down.
    ExpectNear(obstacle.Up(), Vec3::Up());
    EXPECT_NEAR(obstacle.GetLocalScale().x, c.width, EPS);
    EXPECT_NEAR(obstacle.GetLocalScale().z, c.depth, EPS);
    // The box's front left corner lies on the first marked corner.
    ExpectNear(obstacle.TransformPoint({-1.0F, 0.0F, 0.0F}), c.c0);
}

const float ROOT2 = std::sqrt(2.0F);
INSTANTIATE_TEST_SUITE_P(
    Corners, ObstacleFootprintTest,
    ::testing::Values(
        // Front edge along +z: a quarter turn, the back reaching towards -x.
        FootprintCase{"quarterTurn", {1, 0, 1}, {1, 0, 3}, {0, 0, 3}, {0, 0, 1}, 2.0F, 1.0F},
        // Diagonal front edge.
        FootprintCase{"diagonal", {0, 0, 0}, {1, 0, 1}, {0, 0, 2}, {1 / ROOT2, 0, 1 / ROOT2}, ROOT2, ROOT2},
        // Front edge exactly along -x: a half turn about the vertical, still upright.
        FootprintCase{"halfTurn", {1, 0, 0}, {-1, 0, 0}, {-1, 0, -1}, {-1, 0, 0}, 2.0F, 1.0F},
        // No right angle: only the front edge orients, the right edge gives the depth.
        FootprintCase{"skewed", {0, 0, 2}, {2, 0, 2}, {3, 0, 3}, {1, 0, 0}, 2.0F, ROOT2}),
    CaseName{});

TEST_F(ObstacleManagerTest, PointerMissStoresNothingButRestartsTheCooldown) {
    // One corner is stored first, so that the miss can be seen to keep the count at 1 rather than
    // reset it to 0.
    PointAt({-1.0F, 0.0F, 2.0F});
    PressPlacement();
    Tick();
    ForgetInteraction();
    PointAtNothing();
    PressPlacement();
    EXPECT_TRUE(InteractionRecordedNow());
    EXPECT_EQ(obstacles->obstaclePositionsCollected, 1);
    EXPECT_EQ(statusText->text, Prompt(1));
    EXPECT_FALSE(cornerMarkers[1]->IsActiveSelf());

    // A miss in the height step keeps the step and the box's height.
    obstacles->RestartObstaclePlacement();
    // The restart above drops the corner already collected; without it the first of these three
    // would be taken as the second.
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    EXPECT_EQ(obstacles->obstacles.size(), 1U);
    PointAtNothing();
    platform::Node& pointer = scene.CreateNode("FloorPointer");
    obstacles->UpdateNewObstacleHeight(&pointer, POINTER);
    PressPlacement();
    EXPECT_TRUE(obstacles->GetHeightAdjustmentInProgress());
    // The count rests at 3 during the height step, and a restart puts it back to 0.
    EXPECT_EQ(obstacles->obstaclePositionsCollected, 3);
    EXPECT_NEAR(obstacle.GetLocalScale().y, OBSTACLE_HEIGHT, EPS);
    // The marker node starts at the origin, so zero means that the miss did not move it.
    ExpectNear(pointer.GetPosition(), Vec3::Zero());
}

TEST_F(ObstacleManagerTest, RestartKeepsTheBoxOfTheHeightStepWithItsLastHeight) {
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    PointAt({0.0F, 1.1F, 2.0F});
    // The marker may be null; the height is updated all the same.
    obstacles->UpdateNewObstacleHeight(nullptr, POINTER);
    obstacles->RestartObstaclePlacement();
    EXPECT_FALSE(obstacles->GetHeightAdjustmentInProgress());
    EXPECT_EQ(obstacles->obstaclePositionsCollected, 0);
    ASSERT_EQ(obstacles->obstacles.size(), 1U);
    // The restart accepts the height as it stands instead of going back to OBSTACLE_HEIGHT or
    // dropping the box.
    EXPECT_NEAR(obstacle.GetLocalScale().y, 1.1F, EPS);
}

TEST_F(ObstacleManagerTest, RemovingEverythingDuringTheHeightStepLeavesTheCubeShown) {
    PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    // Removal resets the lists, the corner count and the edit state but leaves the height step
    // open, so a height update has to cope with an empty obstacle list.
    obstacles->RemoveAllObstaclesAndArcades();
    EXPECT_TRUE(obstacles->GetHeightAdjustmentInProgress());
    EXPECT_TRUE(obstacles->obstacles.empty());
    EXPECT_EQ(obstacles->obstaclePositionsCollected, 0);
    Tick();

    // With no obstacle the height update only moves the marker.
    platform::Node& pointer = scene.CreateNode("FloorPointer");
    PointAt({0.0F, 1.5F, 2.0F});
    obstacles->UpdateNewObstacleHeight(&pointer, POINTER);
    ExpectNear(pointer.GetPosition(), {0.0F, 1.5F, 2.0F});

    // Once an obstacle exists again, the update acts on the newest one.
    obstacles->RecreateObstacle({3.0F, 0.0F, 3.0F}, Quat::Identity(), {1.0F, 0.5F, 1.0F});
    // The pointer has not moved: its hit at height 1.5 takes the recreated box from 0.5 to 1.5,
    // although that box stands elsewhere.
    obstacles->UpdateNewObstacleHeight(&pointer, POINTER);
    EXPECT_NEAR(obstacles->obstacles.back()->GetLocalScale().y, 1.5F, EPS);
}

// ---- Picking and editing ------------------------------------------------------------------------

TEST_F(ObstacleManagerTest, PointingYieldsTheColliderChildOfTheObstacle) {
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    PointAt({0.0F, 0.4F, 2.0F});
    platform::Node* hit = obstacles->GetObstacleHitByRay(POINTER);
    ASSERT_NE(hit, nullptr);
    // The hit is the node that carries the collider, while editing and deleting take the
    // obstacle's root, so a caller passes on the parent of the hit.
    EXPECT_EQ(hit->GetParent(), &obstacle);

    // The floor beside it is not on the obstacle layer.
    PointAt({3.0F, 0.0F, 2.0F});
    EXPECT_EQ(obstacles->GetObstacleHitByRay(POINTER), nullptr);
}

TEST_F(ObstacleManagerTest, EditModeSwitchesMaterialsAndTextAndExitDropsCollectedCorners) {
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    Tick();
    ForgetInteraction();
    obstacles->EnterObstacleEditMode(&obstacle);
    EXPECT_TRUE(InteractionRecordedNow());
    EXPECT_TRUE(obstacles->GetEditModeActive());
    EXPECT_EQ(SwitchedRenderer(obstacle).GetSharedMaterial(), materials.obstacleEditMode);
    EXPECT_EQ(statusText->text, "Obstacle edit mode.\nLeft stick for movement, right stick for rotation.");

    // Corners collected meanwhile are thrown away on exit.
    PointAt({3.0F, 0.0F, 1.0F});
    PressPlacement();
    // Two corners only, since a third would create another box and open the height step.
    PointAt({4.0F, 0.0F, 1.0F});
    PressPlacement();
    ForgetInteraction();
    obstacles->ExitObstacleEditMode();
    EXPECT_TRUE(InteractionRecordedNow());
    EXPECT_FALSE(obstacles->GetEditModeActive());
    EXPECT_EQ(SwitchedRenderer(obstacle).GetSharedMaterial(), materials.obstacleDefault);
    EXPECT_EQ(obstacles->obstaclePositionsCollected, 0);
    EXPECT_EQ(statusText->text, Prompt(0));
    EXPECT_FALSE(cornerMarkers[0]->IsActiveSelf());
    // The shared material itself is never changed.
    EXPECT_EQ(materials.obstacleEditMode->name, "ObstacleEditMode");
}

// The stick's y scales the head's forward and its x the head's right, with the vertical part
// dropped and no renormalising. Looking 60 degrees down leaves cos 60 = 0.5 of forward, so a full
// stick moves at half speed. With the head a quarter turn to the right, y = 0.5 gives 0.5 along
// +x.
struct MoveCase {
    const char* name;
    Vec2 leftStick;
    Vec3 headEuler;  ///< Head rotation, Euler degrees.
    Vec3 direction;  ///< Expected movement per metre of speed and second.
};

class ObstacleMoveTest : public ObstacleManagerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ObstacleMoveTest, LeftStickMovesOverTheFloorAlongTheHeadAxes) {
    const MoveCase& c = GetParam();
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    obstacles->EnterObstacleEditMode(&obstacle);
    // Set here so that the expected step does not hang on the default speed: one frame moves the
    // direction times 2 times the frame time.
    obstacles->obstacleTranslationSpeed = 2.0F;
    head->SetRotation(Quat::Euler(c.headEuler));
    hmd->leftStick = c.leftStick;
    Tick();
    // Read after the Tick, so that whatever the frame itself does to the obstacle stays out of the
    // difference.
    const Vec3 before = obstacle.GetPosition();
    const Quat rotationBefore = obstacle.GetRotation();
    obstacles->HandleObstacleEditInput();
    const float step = 2.0F * scene.GetFrameTime();
    ExpectNear(obstacle.GetPosition() - before, c.direction * step, 1e-5F);
    EXPECT_LT(Quat::Angle(obstacle.GetRotation(), rotationBefore), 0.01F);
}

INSTANTIATE_TEST_SUITE_P(
    Sticks, ObstacleMoveTest,
    ::testing::Values(MoveCase{"forward", {0, 1}, {0, 0, 0}, {0, 0, 1}},
                      MoveCase{"right", {1, 0}, {0, 0, 0}, {1, 0, 0}},
                      // Diagonal deflection is not normalised.
                      MoveCase{"diagonal", {1, 1}, {0, 0, 0}, {1, 0, 1}},
                      // Head turned right by a quarter: forward is world +x.
                      MoveCase{"headTurned", {0, 0.5F}, {0, 90, 0}, {0.5F, 0, 0}},
                      // Head looking 60 degrees down: only the horizontal part of forward counts.
                      MoveCase{"headTilted", {0, 1}, {60, 0, 0}, {0, 0, 0.5F}}),
    CaseName{});

// The stick axis of larger magnitude wins and the other is ignored: {0.8, 0.3} turns by 0.8 about
// up, {0.2, -0.9} by -0.9 about right.
struct TurnCase {
    const char* name;
    Vec2 rightStick;
    bool aboutUp;  ///< Turns about the obstacle's own up axis, else about its own right axis.
    float amount;  ///< Stick value that scales the turn.
};

class ObstacleTurnTest : public ObstacleManagerTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(ObstacleTurnTest, RightStickTurnsAboutTheBoxCentre) {
    const TurnCase& c = GetParam();
    // A turned obstacle, so that its own axes differ from the world's.
    platform::Node& obstacle = PlaceObstacle({0.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 1.0F}, {0.0F, 0.0F, 2.0F});
    obstacles->RestartObstaclePlacement();
    obstacles->EnterObstacleEditMode(&obstacle);
    hmd->rightStick = c.rightStick;
    Tick();
    const Vec3 centre = BoxCentre(obstacle);
    const Quat before = obstacle.GetRotation();
    // Taken before the input is handled, as a tilt changes the obstacle's axes. The axis is in
    // world space, so the expected turn is multiplied from the left onto the old rotation.
    const Vec3 axis = c.aboutUp ? obstacle.Up() : obstacle.Right();
    obstacles->HandleObstacleEditInput();
    const float degrees = c.amount * obstacles->obstacleRotationSpeed * scene.GetFrameTime();
    EXPECT_LT(Quat::Angle(obstacle.GetRotation(), Quat::AngleAxis(degrees, axis) * before), 0.01F);
    // Guards the check above, which an obstacle that did not turn would pass if the expected angle
    // were tiny.
    EXPECT_GT(Quat::Angle(obstacle.GetRotation(), before), 0.5F);
    // The node's origin is a corner, so a turn about the centre has to shift the position as well;
    // changing the rotation alone would swing the box around that corner.
    ExpectNear(BoxCentre(obstacle), centre);
}

INSTANTIATE_TEST_SUITE_P(Sticks, ObstacleTurnTest,
                         ::testing::Values(TurnCase{"sideways", {0.8F, 0.3F}, true, 0.8F},
                                           TurnCase{"sidewaysLeft", {-1.0F, 0.0F}, true, -1.0F},
                                           TurnCase{"forward", {0.2F, -0.9F}, false, -0.9F},
                                           // Equal magnitudes tilt about the right axis.
                                           TurnCase{"tie", {0.6F, 0.6F}, false, 0.6F}),
                         CaseName{});

// ---- Deleting -----------------------------------------------------------------------------------

TEST_F(ObstacleManagerTest, DeleteShowsTheDeletedLookUntilTheDelayRunsOut) {
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    const platform::NodeHandle handle(obstacle);
    // With false the obstacle leaves the list at once but its node stays for a delay, which the
    // two waits below bracket between roughly 1.5 and 2.1 seconds.
    obstacles->DeleteObstacle(&obstacle, false);
    EXPECT_TRUE(obstacles->obstacles.empty());
    EXPECT_EQ(SwitchedRenderer(obstacle).GetSharedMaterial(), materials.obstacleDeleted);

    // Still pointable until destroyed; deleting it again does nothing beyond the cooldown.
    Tick(static_cast<int>(1.5F / FRAME_TIME));
    ASSERT_TRUE(handle.IsSet());
    PointAt({0.0F, 0.4F, 2.0F});
    platform::Node* hit = obstacles->GetObstacleHitByRay(POINTER);
    ASSERT_NE(hit, nullptr);
    // Puts a different material in the manager's slot, so a second delete that switched the look
    // again would show the mask material instead of the deleted one.
    obstacles->obstacleMaterialDeleted = materials.obstacleMask;
    ForgetInteraction();
    obstacles->DeleteObstacle(hit->GetParent(), false);
    EXPECT_TRUE(InteractionRecordedNow());
    EXPECT_EQ(SwitchedRenderer(obstacle).GetSharedMaterial(), materials.obstacleDeleted);

    // Counted from the first delete this makes about 2.1 seconds, so the node's end also shows
    // that the second delete did not start the delay anew.
    Tick(static_cast<int>(0.6F / FRAME_TIME));
    EXPECT_FALSE(handle.IsSet());
}

TEST_F(ObstacleManagerTest, InstantDeleteEndsEditModeOnceTheNodeIsGone) {
    platform::Node& kept = PlaceObstacle({3.0F, 0.0F, 2.0F}, {4.0F, 0.0F, 2.0F}, {4.0F, 0.0F, 3.0F});
    obstacles->RestartObstaclePlacement();
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    const platform::NodeHandle handle(obstacle);
    obstacles->EnterObstacleEditMode(&obstacle);
    obstacles->DeleteObstacle(&obstacle, true);
    // Edit mode hangs on the life of the edited node rather than on the delete call, so it still
    // reads active until the Tick destroys the node.
    EXPECT_TRUE(obstacles->GetEditModeActive());
    Tick();
    EXPECT_FALSE(handle.IsSet());
    EXPECT_FALSE(obstacles->GetEditModeActive());
    EXPECT_EQ(obstacles->GetObstacles(), std::vector<platform::Node*>{&kept});
}

TEST_F(ObstacleManagerTest, ObstaclesCarveTheNavigationMeshUntilDeleted) {
    platform::NavigationWorld::Settings settings;
    // The second component is z: the area spans x from -4 to 4 and z from -1 to 7, which holds
    // both probe points below.
    settings.areaCenter = {0.0F, 3.0F};
    settings.areaSize = {8.0F, 8.0F};
    auto& navigation = scene.AddSystem<platform::NavigationWorld>(settings);
    // Replaced before the first box is placed, because placed boxes are built from it. The unit
    // box reaches from its origin towards -x, +y and +z, so its middle, where the carving is
    // centred, is {-0.5, 0.5, 0.5}.
    obstacles->obstaclePrefab = {
        "Obstacle",
        [box = ObstacleBox(Layers::OBSTACLE, {1.0F, OBSTACLE_HEIGHT, 1.0F})](platform::Node& root) {
            box.build(root);
            root.GetChild(0).AddComponent<platform::NavMeshObstacle>().center = {-0.5F, 0.5F, 0.5F};
        }};
    // Destruction takes effect at the end of a frame, the carving in the frames after it.
    const auto settle = [&] {
        Tick();
        // The frame limit keeps a navigation update that does not finish from hanging the test.
        for (int frame = 0; frame < 200 && !navigation.IsUpToDate(); ++frame) {
            Tick();
        }
        // A failed assertion leaves only this lambda and the test body goes on; the macro also
        // needs the lambda to return void.
        ASSERT_TRUE(navigation.IsUpToDate());
    };
    // The box will cover x from -1 to 1 and z from 2 to 4: this point is the middle of its
    // footprint, and the next one lies 2 outside its right side.
    const Vec3 inside{0.0F, 0.0F, 3.0F};
    const Vec3 beside{3.0F, 0.0F, 3.0F};
    settle();
    EXPECT_TRUE(navigation.IsWalkable(inside));

    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    settle();
    EXPECT_FALSE(navigation.IsWalkable(inside));
    EXPECT_TRUE(navigation.IsWalkable(beside));

    obstacles->DeleteObstacle(&obstacle, true);
    settle();
    EXPECT_TRUE(navigation.IsWalkable(inside));
}

// ---- Looks, save and load -----------------------------------------------------------------------

TEST_F(ObstacleManagerTest, VisibilitySwitchesEveryObstacleButNoArcade) {
    platform::Node& first = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    platform::Node& second = PlaceObstacle({3.0F, 0.0F, 2.0F}, {4.0F, 0.0F, 2.0F}, {4.0F, 0.0F, 3.0F});
    obstacles->RestartObstaclePlacement();
    // Gives one box the edit look, so that the switch starts from two different materials. Both
    // boxes come back with the default one, not with the edit look.
    obstacles->EnterObstacleEditMode(&second);
    PointAt({-2.0F, 0.0F, 1.0F});
    obstacles->HandleArcadePlacement(POINTER, Layers::FLOOR_MASK);
    platform::Node& arcade = *obstacles->arcades.back().Get();
    const auto arcadeMaterial = SwitchedRenderer(arcade).GetSharedMaterial();

    obstacles->SetObstacleVisibility(false);
    EXPECT_EQ(SwitchedRenderer(first).GetSharedMaterial(), materials.obstacleMask);
    EXPECT_EQ(SwitchedRenderer(second).GetSharedMaterial(), materials.obstacleMask);
    EXPECT_EQ(SwitchedRenderer(arcade).GetSharedMaterial(), arcadeMaterial);

    obstacles->SetObstacleVisibility(true);
    EXPECT_EQ(SwitchedRenderer(first).GetSharedMaterial(), materials.obstacleDefault);
    EXPECT_EQ(SwitchedRenderer(second).GetSharedMaterial(), materials.obstacleDefault);
    EXPECT_EQ(SwitchedRenderer(arcade).GetSharedMaterial(), arcadeMaterial);
}

TEST_F(ObstacleManagerTest, RecreatedObstaclesTakeTheLocalPoseBelowTheParent) {
    // Moves and turns the parent so that local and world poses differ; a saved local pose applied
    // as a world pose would then fail.
    obstacleParent->SetPosition({0.5F, 0.0F, -1.0F});
    obstacleParent->SetRotation(Quat::Euler(0.0F, 30.0F, 0.0F));
    const Vec3 localPos{1.0F, 0.0F, 2.0F};
    const Quat localRot = Quat::Euler(0.0F, -45.0F, 0.0F);
    const Vec3 localScale{2.0F, 1.5F, 0.5F};
    platform::Node& placed = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    obstacles->RecreateObstacle(localPos, localRot, localScale);

    const std::vector<platform::Node*> all = obstacles->GetObstacles();
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0], &placed);
    platform::Node& recreated = *all[1];
    EXPECT_EQ(recreated.GetParent(), obstacleParent);
    // Compared exactly, since a detour through world space could leave rounding errors in the
    // restored pose.
    EXPECT_EQ(recreated.GetLocalPosition(), localPos);
    EXPECT_EQ(recreated.GetLocalRotation(), localRot);
    EXPECT_EQ(recreated.GetLocalScale(), localScale);
    EXPECT_EQ(SwitchedRenderer(recreated).GetSharedMaterial(), obstacleTemplateMaterial);
}

TEST_F(ObstacleManagerTest, RemoveAllClearsObstaclesArcadesAndEditState) {
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    obstacles->RecreateObstacle({3.0F, 0.0F, 3.0F}, Quat::Identity(), Vec3::One());
    obstacles->EnterObstacleEditMode(&obstacle);
    PointAt({-2.0F, 0.0F, 1.0F});
    obstacles->HandleArcadePlacement(POINTER, Layers::FLOOR_MASK);
    PressPlacement();  // one corner collected
    // The handles are taken now, because the removal empties the list that leads to the arcade and
    // a plain reference could not tell whether its node still exists.
    const platform::NodeHandle obstacleHandle(obstacle);
    const platform::NodeHandle arcadeHandle(obstacles->arcades.back());

    obstacles->RemoveAllObstaclesAndArcades();
    EXPECT_TRUE(obstacles->obstacles.empty());
    EXPECT_TRUE(obstacles->arcades.empty());
    // Off at once here, whereas deleting the edited obstacle ends edit mode only together with its
    // node.
    EXPECT_FALSE(obstacles->GetEditModeActive());
    EXPECT_EQ(obstacles->obstaclePositionsCollected, 0);
    // The corner markers are left as they were.
    EXPECT_TRUE(cornerMarkers[0]->IsActiveSelf());
    Tick();
    EXPECT_FALSE(obstacleHandle.IsSet());
    EXPECT_FALSE(arcadeHandle.IsSet());
    EXPECT_EQ(obstacleParent->GetChildCount(), 0U);
}

// ---- Arcades ------------------------------------------------------------------------------------

struct ArcadeCase {
    const char* name;
    Vec3 from;     ///< Controller position.
    Vec3 target;   ///< Pointed floor point.
    Vec3 forward;  ///< Expected forward axis of the arcade.
};

class ArcadePlacementTest : public ObstacleManagerTest, public ::testing::WithParamInterface<ArcadeCase> {};

// The heading runs from the spot to the head above the origin, not to the controller. From {2, 0,
// 2} that is (-2, 0, -2), or -1 / ROOT2 in x and z once normalised. In the first two cases the
// controller sits off centre, so facing it would give another result.
TEST_P(ArcadePlacementTest, ArcadeStandsAtThePointedSpotFacingTheHead) {
    const ArcadeCase& c = GetParam();
    hmd->Aim(POINTER, c.from, c.target);
    Tick();
    ForgetInteraction();
    obstacles->HandleArcadePlacement(POINTER, Layers::FLOOR_MASK);
    EXPECT_TRUE(InteractionRecordedNow());
    ASSERT_EQ(obstacles->arcades.size(), 1U);
    platform::Node& arcade = *obstacles->arcades.back().Get();
    EXPECT_EQ(arcade.GetParent(), obstacleParent);
    ExpectNear(arcade.GetPosition(), c.target);
    ExpectNear(arcade.Forward(), c.forward);
    // The head is well above the spot, so an arcade aimed straight at it would lean back; only the
    // horizontal direction may count.
    ExpectNear(arcade.Up(), Vec3::Up());
}

INSTANTIATE_TEST_SUITE_P(
    Spots, ArcadePlacementTest,
    ::testing::Values(ArcadeCase{"ahead", {0.2F, 1.3F, 0.35F}, {0, 0, 3}, {0, 0, -1}},
                      ArcadeCase{"diagonal", {0.2F, 1.3F, 0.35F}, {2, 0, 2}, {-1 / ROOT2, 0, -1 / ROOT2}},
                      ArcadeCase{"behind", {0.0F, 1.3F, -0.2F}, {0, 0, -2}, {0, 0, 1}},
                      // Right below the head the identity rotation stays.
                      ArcadeCase{"belowHead", {0.0F, 1.3F, 0.0F}, {0, 0, 0}, {0, 0, 1}}),
    CaseName{});

TEST_F(ObstacleManagerTest, ArcadeMissPlacesNothingButRestartsTheCooldown) {
    Tick();
    ForgetInteraction();
    PointAtNothing();
    obstacles->HandleArcadePlacement(POINTER, Layers::FLOOR_MASK);
    EXPECT_TRUE(InteractionRecordedNow());
    EXPECT_TRUE(obstacles->arcades.empty());
    EXPECT_EQ(obstacleParent->GetChildCount(), 0U);
}

TEST_F(ObstacleManagerTest, RemoveAllArcadesKeepsTheObstacles) {
    platform::Node& obstacle = PlaceObstacle({-1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 4.0F});
    obstacles->RestartObstaclePlacement();
    // More than one arcade, so that a removal stopping after the first would fail.
    for (const Vec3& spot : {Vec3{-2.0F, 0.0F, 1.0F}, Vec3{2.0F, 0.0F, 1.0F}}) {
        PointAt(spot);
        obstacles->HandleArcadePlacement(POINTER, Layers::FLOOR_MASK);
    }
    ASSERT_EQ(obstacles->arcades.size(), 2U);
    obstacles->RemoveAllArcades();
    EXPECT_TRUE(obstacles->arcades.empty());
    Tick();
    // Boxes and arcades share this parent, so one remaining child after the Tick means that both
    // arcade nodes are gone and the box is not.
    ASSERT_EQ(obstacleParent->GetChildCount(), 1U);
    EXPECT_EQ(&obstacleParent->GetChild(0), &obstacle);
    EXPECT_EQ(obstacles->GetObstacles(), std::vector<platform::Node*>{&obstacle});
}

}  // namespace
}  // namespace roomevac::testing
