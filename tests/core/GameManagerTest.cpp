/*
 * Drives a started scene frame by frame through a fake headset and checks which controls a frame
 * reads, in what order, and what they change. The start helpers build on one another: obstacle
 * placement, then target selection, then demo mode. Timing follows one pattern:
 * TickUntilCooldownPasses stops on the frame where exactly one cooldown has gone by, which does
 * not count yet, and the Tick after it is the first to accept input. The headset logs the name of
 * each control asked for in `queries`, so a test can compare a frame's reads as a list.
 */
#include "core/GameManager.h"

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "persistence/SaveLoadManager.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Log.h"
#include "platform/storage/TempDirectory.h"
#include "support/TestRoom.h"

namespace roomevac::testing {
namespace {

using Queries = std::vector<std::string>;

/// A started scene in a given mode, with the steps the tests share.
class Session {
public:
    // Must stay the first member: the two references below are bound to objects inside it, and
    // members are initialised in the order they are declared.
    TestRoom room{TestRoomOptions::FrameLoop()};
    GameManager& game = *room.game;
    FakeHmd& hmd = *room.hmd;

    /// Starts with the floor at height 0, so set-up is at obstacle placement.
    void StartAtObstaclePlacement() {
        // Has to be set before the first frame, which otherwise begins with the "Align floor"
        // step.
        game.useZeroAsFloorHeight = true;
        room.Tick();
    }
    void StartAtTargetSelection() {
        StartAtObstaclePlacement();
        game.SetCreationMode(false);
    }
    void StartInDemoMode() {
        StartAtTargetSelection();
        room.TickUntilCooldownPasses(game.interactionCooldown);
        // Both sticks are down for a single frame. Left held, they would switch demo mode off
        // again one cooldown later.
        hmd.leftStickClick = hmd.rightStickClick = true;
        room.Tick();
        hmd.leftStickClick = hmd.rightStickClick = false;
        // An ASSERT needs a function returning void, and on failure it leaves this helper but not
        // the test that called it.
        ASSERT_TRUE(game.demoMode);
    }
    /// The queries of the next frame, which is the first in which the cooldown has passed.
    Queries QueriesOfFirstFrameAfterCooldown() {
        room.TickUntilCooldownPasses(game.interactionCooldown);
        // Cleared after the wait, because the waited frames log their own reads, such as "grab",
        // and would hide those of the one frame of interest.
        hmd.queries.clear();
        room.Tick();
        return hmd.queries;
    }
    /// An obstacle whose picking box spans 0.5 m around `position` in x and z.
    platform::Node& AddObstacle(const platform::Vec3& position) {
        // The box spans -1..0 x and 0..1 z from its origin.
        room.obstacles->RecreateObstacle(position + platform::Vec3{0.5F, 0.0F, -0.5F},
                                         platform::Quat::Identity(), platform::Vec3::One());
        // Relies on the new obstacle being last in the list. For `position` (0.2, 0, 2) the origin
        // is (0.7, 0, 1.5), so the box spans x from -0.3 to 0.7 and z from 1.5 to 2.5.
        return *room.obstacles->obstacles.back().Get();
    }
};

// Inheriting Session lets the tests use its members and helpers directly. GoogleTest builds a new
// fixture for each TEST_F, so no scene is shared between tests. Table tests use plain TEST and
// make one Session per row instead.
class GameManagerTest : public ::testing::Test, public Session {};

TEST_F(GameManagerTest, StartUpShowsAlignFloorAndWaitsForTheCooldown) {
    // Held from the first frame on, so the cooldown is the one thing that can delay the floor
    // step.
    hmd.primaryButton = true;
    room.Tick();
    EXPECT_EQ(room.StatusText(), "Align floor");
    // Starting counts as an interaction, which is why the held button has to wait a full cooldown
    // first.
    EXPECT_FLOAT_EQ(game.lastInteraction, EXACT_FRAME);
    EXPECT_TRUE(game.creationMode);
    EXPECT_FALSE(game.demoMode);

    // Exactly one cooldown after start does not count yet; the next frame does.
    room.TickUntilCooldownPasses(game.interactionCooldown);
    // Makes sure the wait ended right on the boundary. Had it stopped earlier, the check below
    // would say nothing about whether the comparison is strict.
    ASSERT_FLOAT_EQ(room.scene.GetTime() - game.lastInteraction, game.interactionCooldown);
    EXPECT_FALSE(room.alignment->GetFloorHeightSet());
    room.Tick();
    EXPECT_TRUE(room.alignment->GetFloorHeightSet());
}

TEST_F(GameManagerTest, ZeroFloorHeightReplacesAlignFloorAtStart) {
    StartAtObstaclePlacement();
    EXPECT_TRUE(room.alignment->GetFloorHeightSet());
    EXPECT_EQ(room.floor->GetPosition(), platform::Vec3::Zero());
    EXPECT_EQ(room.StatusText(), "Obstacle placement\nfront left corner");
}

TEST(GameManagerHands, PrimaryControllerFollowsHandRoles) {
    for (const bool reverse : {false, true}) {
        Session t;
        t.game.reverseHandRoles = reverse;
        t.StartAtObstaclePlacement();
        // `true` means the right hand, as in FakeHmd::Side. Without reversal the flag is true and
        // the ray starts at Side(true); reversed, it is false and the ray starts at Side(false).
        EXPECT_EQ(t.game.primaryController, !reverse);
        // The drawn ray starts at the primary controller.
        ASSERT_TRUE(t.hmd.rayEnabled);
        EXPECT_EQ(t.hmd.rayPoints[0], t.hmd.Side(!reverse).position) << "reverse " << reverse;
    }
}

TEST_F(GameManagerTest, HeldPrimaryRepeatsOncePerCooldown) {
    // The tip lies 0.3 m along the ray, so the floor set there is where the ray then meets it.
    hmd.tipOffset = {0.0F, 0.0F, 0.3F};
    // Stays down for the whole test, so both actions below come from one long press.
    hmd.primaryButton = true;
    room.Tick();
    room.TickUntilCooldownPasses(game.interactionCooldown);
    room.Tick();
    ASSERT_TRUE(room.alignment->GetFloorHeightSet());
    const float floorSetAt = room.scene.GetTime();
    EXPECT_FLOAT_EQ(game.lastInteraction, floorSetAt);

    room.TickUntilCooldownPasses(game.interactionCooldown);
    // The same held button now serves obstacle placement. Exactly one cooldown after the floor was
    // set it collects nothing; one frame later it collects a single corner.
    EXPECT_EQ(room.obstacles->obstaclePositionsCollected, 0);
    room.Tick();
    EXPECT_EQ(room.obstacles->obstaclePositionsCollected, 1);
    EXPECT_GT(room.scene.GetTime() - floorSetAt, game.interactionCooldown);
}

// Each row brings a session into a state and compares the reads of the first accepted frame as a
// whole list, so an extra, missing or reordered read fails. A control whose gate is closed is
// absent from the list. In demo mode "grab" can appear twice: at the start of the frame, and again
// after the trigger, where the 0.5 threshold applies.
TEST(GameManagerFrameLoop, ControlsAreTestedInFixedOrderBehindGateClockAndDevice) {
    struct Case {
        const char* name;
        // Takes the row's session by reference, so what it sets is what the measured frame sees.
        std::function<void(Session&)> setUp;
        Queries expected;
    };
    const std::vector<Case> cases = {
        // Creation mode: no demo toggle, no trigger, grip or stick.
        {"obstacle placement",
         [](Session& t) { t.StartAtObstaclePlacement(); },
         {"grab", "primary", "secondary", "option"}},
        // A collected corner closes the secondary and option gates.
        {"corner collected",
         [](Session& t) {
             t.StartAtObstaclePlacement();
             t.room.obstacles->HandleObstaclePlacement(true, Layers::FLOOR_MASK);
             // On failure this leaves just the lambda; the comparison for the row still runs.
             ASSERT_EQ(t.room.obstacles->obstaclePositionsCollected, 1);
         },
         {"grab", "primary"}},
        {"target selection",
         [](Session& t) { t.StartAtTargetSelection(); },
         {"grab", "leftStickClick", "primary", "secondary", "option"}},
        // The primary button's action ends the frame, also when it does not restart the cooldown
        // (no floor point to add a destination at).
        {"target selection, primary and secondary held",
         [](Session& t) {
             t.StartAtTargetSelection();
             t.hmd.Aim(true, {0.2F, 1.3F, 0.35F}, {0.2F, 5.0F, 1.0F});
             // With both held, the list ending at "primary" shows that the secondary button is not
             // even asked.
             t.hmd.primaryButton = t.hmd.secondaryButton = true;
         },
         {"grab", "leftStickClick", "primary"}},
        {"demo mode",
         [](Session& t) { t.StartInDemoMode(); },
         {"grab", "leftStickClick", "primary", "secondary", "option", "trigger", "grab", "leftStick"}},
        // The trigger handler reads right, then left, and ends the frame.
        {"demo mode, trigger pulled",
         [](Session& t) {
             t.StartInDemoMode();
             // One trigger over the threshold is enough for a press. The left one is read as well
             // because the two values are compared to choose what to place.
             t.hmd.rightTrigger = 0.7F;
         },
         {"grab", "leftStickClick", "primary", "secondary", "option", "trigger", "rightTrigger",
          "leftTrigger"}},
        // The grip threshold is inclusive: exactly 0.5 is a press and ends the frame.
        {"demo mode, grip at threshold",
         [](Session& t) {
             t.StartInDemoMode();
             t.hmd.rightGrip = 0.5F;
         },
         {"grab", "leftStickClick", "primary", "secondary", "option", "trigger", "grab"}},
        {"demo mode, grip below threshold",
         [](Session& t) {
             t.StartInDemoMode();
             // A grip that is no press lets the frame go on to the stick, hence the extra
             // "leftStick" compared with the row before.
             t.hmd.rightGrip = 0.49F;
         },
         {"grab", "leftStickClick", "primary", "secondary", "option", "trigger", "grab", "leftStick"}},
    };
    for (const Case& c : cases) {
        // A new session per row keeps mode, cooldown and held buttons of one row from reaching the
        // next.
        Session t;
        c.setUp(t);
        EXPECT_EQ(t.QueriesOfFirstFrameAfterCooldown(), c.expected) << c.name;
    }
}

TEST_F(GameManagerTest, NoControlIsReadBeforeTheCooldownHasPassed) {
    StartAtTargetSelection();
    hmd.queries.clear();
    room.Tick();
    // Target selection leaves the gates for the stick click and the buttons open, so their absence
    // is due to the cooldown alone. The grip is read ahead of that check.
    EXPECT_EQ(hmd.queries, Queries{"grab"});
}

TEST_F(GameManagerTest, LeftStickCooldownIsExclusive) {
    StartInDemoMode();
    const float toggledAt = game.lastInteraction;
    hmd.queries.clear();
    room.TickUntilCooldownPasses(game.interactionCooldownJoystick);
    // Pins the wait to the exact boundary, so that the count of 0 below really tests a strict
    // comparison.
    ASSERT_FLOAT_EQ(room.scene.GetTime() - toggledAt, game.interactionCooldownJoystick);
    EXPECT_EQ(std::count(hmd.queries.begin(), hmd.queries.end(), "leftStick"), 0);
    hmd.queries.clear();
    room.Tick();
    // The stick has its own, shorter cooldown. The buttons are still waiting for theirs in this
    // frame, so they are missing from the list.
    EXPECT_EQ(hmd.queries, (Queries{"grab", "leftStick"}));
}

TEST_F(GameManagerTest, AnyGripOutsideDemoModeOpensTheMenuAndSuspendsInput) {
    StartAtObstaclePlacement();
    platform::Node& obstacle = AddObstacle({0.2F, 0.0F, 2.0F});
    const platform::Vec3 placed = obstacle.GetPosition();
    // Gives the stick an edited obstacle to act on; without one, an unchanged position would prove
    // nothing.
    room.obstacles->EnterObstacleEditMode(&obstacle);
    room.TickUntilCooldownPasses(game.interactionCooldown);

    // Outside demo mode anything above 0 counts, here 0.01, unlike the 0.5 threshold of the grip
    // control in demo mode. The cooldown has already passed, so the open menu is what keeps the
    // button and stick from being read.
    hmd.rightGrip = 0.01F;
    hmd.primaryButton = true;
    hmd.leftStick = {1.0F, 0.0F};
    hmd.queries.clear();
    room.Tick();
    EXPECT_EQ(hmd.queries, Queries{"grab"});
    EXPECT_FALSE(hmd.rayEnabled);
    EXPECT_EQ(obstacle.GetPosition(), placed);

    // Exactly 0 closes it: the ray is back and the other input is handled again.
    hmd.rightGrip = 0.0F;
    // Released together with the grip, so the frame that closes the menu has no action of its own
    // to carry out.
    hmd.primaryButton = false;
    hmd.leftStick = {};
    room.Tick();
    EXPECT_TRUE(hmd.rayEnabled);
    EXPECT_TRUE(room.canvas->IsActiveSelf());
}

TEST_F(GameManagerTest, GripInDemoModeNeverOpensTheMenu) {
    StartInDemoMode();
    // Well above 0, which would open the menu in the other modes.
    hmd.rightGrip = 0.7F;
    room.Tick(3);
    EXPECT_TRUE(hmd.rayEnabled);
    EXPECT_FALSE(room.canvas->IsActiveSelf());
}

TEST_F(GameManagerTest, NoRayDuringObjectAlignment) {
    game.performObjectAlignment = true;
    StartAtObstaclePlacement();
    room.Tick(3);
    // Obstacle placement draws the ray when this option is off, so its absence here comes from the
    // option.
    EXPECT_FALSE(hmd.rayEnabled);
}

TEST_F(GameManagerTest, RayIsDrawnDuringFloorStepWithoutObjectAlignment) {
    room.Tick();
    ASSERT_FALSE(room.alignment->GetFloorHeightSet());
    EXPECT_TRUE(hmd.rayEnabled);
    // Its end is not moved to a hit in the floor step.
    const FakeHmd::Controller& right = hmd.Side(true);
    // Point 0 is the start of the ray and point 1 its end. With no hit applied, the end lies
    // `pointerLength` along the controller's forward axis.
    EXPECT_EQ(hmd.rayPoints[1],
              right.position + right.rotation * platform::Vec3::Forward() * game.pointerLength);
}

TEST_F(GameManagerTest, PointerFollowsTheFloorHitAndStaysOnNoHit) {
    StartAtObstaclePlacement();
    // The floor is at height 0, so the aimed point (1, 0, 2) is itself where the ray meets it.
    hmd.Aim(true, {0.2F, 1.3F, 0.35F}, {1.0F, 0.0F, 2.0F});
    room.Tick();
    EXPECT_NEAR(room.floorPointer->GetPosition().x, 1.0F, 1e-4F);
    EXPECT_NEAR(room.floorPointer->GetPosition().z, 2.0F, 1e-4F);
    EXPECT_EQ(hmd.rayPoints[1], room.floorPointer->GetPosition());

    // Pointing at the sky: the marker stays and the ray keeps its full length.
    const platform::Vec3 marker = room.floorPointer->GetPosition();
    hmd.Aim(true, {0.2F, 1.3F, 0.35F}, {0.2F, 5.0F, 1.0F});
    room.Tick();
    // Compared exactly, since a marker that is left alone keeps the very same coordinates.
    EXPECT_EQ(room.floorPointer->GetPosition(), marker);
    const FakeHmd::Controller& right = hmd.Side(true);
    EXPECT_EQ(hmd.rayPoints[1],
              right.position + right.rotation * platform::Vec3::Forward() * game.pointerLength);
}

TEST(GameManagerPointer, PointerUsesFireSpawnLayersInDemoMode) {
    for (const bool demo : {false, true}) {
        Session t;
        if (demo) {
            t.StartInDemoMode();
        } else {
            t.StartAtTargetSelection();
        }
        // An obstacle top (1 m high at scale 1), on the fire layers only, right below the controller.
        t.AddObstacle({1.0F, 0.0F, 2.0F});
        t.hmd.Aim(true, {1.0F, 1.3F, 2.0F}, {1.0F, 0.0F, 2.0F});
        t.room.Tick();
        // The ray goes straight down from 1.3 m. In demo mode it stops at the obstacle's top, y =
        // 1; in target selection it passes through to the floor, y = 0.
        EXPECT_NEAR(t.room.floorPointer->GetPosition().y, demo ? 1.0F : 0.0F, 1e-4F) << "demo " << demo;
    }
}

TEST_F(GameManagerTest, SetCreationModeBothWays) {
    StartAtObstaclePlacement();
    // Two separate objects, because the checks tell the materials apart by pointer.
    auto mask = std::make_shared<platform::Material>();
    auto normal = std::make_shared<platform::Material>();
    room.obstacles->obstacleMaterialMask = mask;
    room.obstacles->obstacleMaterialDefault = normal;
    // The renderer checked belongs to the obstacle that is not being edited, so edit mode has no
    // part in which material it shows.
    const auto* look = AddObstacle({0.2F, 0.0F, 2.0F}).GetComponentInChildren<platform::MeshRenderer>(true);
    platform::Node& edited = AddObstacle({2.0F, 0.0F, 2.0F});
    // An open edit, so that leaving creation mode has one to end.
    room.obstacles->EnterObstacleEditMode(&edited);

    game.SetCreationMode(false);
    EXPECT_FALSE(game.creationMode);
    EXPECT_FALSE(room.creationModeToggle->IsOn());
    EXPECT_FALSE(room.obstacles->GetEditModeActive());
    EXPECT_EQ(look->GetSharedMaterial(), mask);
    EXPECT_EQ(room.StatusText(), "A/X: new goal, B/Y: reset\nOption: start/stop rewind");

    game.SetCreationMode(true);
    EXPECT_TRUE(game.creationMode);
    EXPECT_TRUE(room.creationModeToggle->IsOn());
    EXPECT_EQ(look->GetSharedMaterial(), normal);
    EXPECT_EQ(room.StatusText(), "Obstacle placement\nfront left corner");
}

TEST_F(GameManagerTest, BothThumbsticksToggleDemoModeOnlyOutsideCreationMode) {
    StartAtObstaclePlacement();
    hmd.leftStickClick = hmd.rightStickClick = true;
    room.Tick(20);
    EXPECT_FALSE(game.demoMode);

    game.SetCreationMode(false);
    // Sets the timer going beforehand, so that its visibility can be seen to follow demo mode on
    // the way in and out.
    room.status->ShowTimer(3.0F);
    room.TickUntilCooldownPasses(game.interactionCooldown);
    room.Tick();
    EXPECT_TRUE(game.demoMode);
    EXPECT_FALSE(room.canvas->IsActiveSelf());
    EXPECT_TRUE(room.tooltips->IsActiveSelf());
    EXPECT_TRUE(room.timerParent->IsActiveSelf());

    // Still held: one cooldown later it leaves again.
    room.TickUntilCooldownPasses(game.interactionCooldown);
    EXPECT_TRUE(game.demoMode);
    room.Tick();
    EXPECT_FALSE(game.demoMode);
    EXPECT_TRUE(room.canvas->IsActiveSelf());
    EXPECT_FALSE(room.tooltips->IsActiveSelf());
    EXPECT_FALSE(room.timerParent->IsActiveSelf());
}

TEST_F(GameManagerTest, SecondaryButtonEditsThePointedObstacle) {
    StartAtObstaclePlacement();
    platform::Node& obstacle = AddObstacle({0.2F, 0.0F, 2.0F});

    // Pointing at nothing and editing nothing: no action, the cooldown is not restarted.
    hmd.Aim(true, {0.2F, 1.3F, 0.35F}, {0.2F, 5.0F, 1.0F});
    hmd.secondaryButton = true;
    room.TickUntilCooldownPasses(game.interactionCooldown);
    // Kept to show that a press without effect leaves the clock untouched, which the next step
    // depends on.
    const float before = game.lastInteraction;
    room.Tick();
    EXPECT_FALSE(room.obstacles->GetEditModeActive());
    EXPECT_EQ(game.lastInteraction, before);

    // Pointing at the obstacle's box (a child of its root): the root is edited.
    hmd.Aim(true, {0.2F, 1.3F, 0.35F}, {0.2F, 0.2F, 2.0F});
    // No wait is needed: the press that did nothing left the cooldown passed, so the button, still
    // held, counts in this very frame.
    room.Tick();
    EXPECT_EQ(room.obstacles->obstacleToEdit.Get(), &obstacle);

    // The next press ends the edit.
    room.TickUntilCooldownPasses(game.interactionCooldown);
    room.Tick();
    // The controller still points at the same obstacle, so an open edit takes precedence over
    // picking one.
    EXPECT_FALSE(room.obstacles->GetEditModeActive());
}

TEST_F(GameManagerTest, OptionButtonDeletesThePointedObstacleUnlessEditing) {
    StartAtObstaclePlacement();
    platform::Node& kept = AddObstacle({0.2F, 0.0F, 2.0F});
    room.obstacles->EnterObstacleEditMode(&kept);
    // Aimed at the obstacle, so that the open edit is the one reason it survives the press.
    hmd.Aim(true, {0.2F, 1.3F, 0.35F}, {0.2F, 0.2F, 2.0F});
    hmd.optionButton = true;
    room.TickUntilCooldownPasses(game.interactionCooldown);
    room.Tick();
    EXPECT_EQ(room.obstacles->GetObstacles().size(), 1U);

    room.obstacles->ExitObstacleEditMode();
    // Waiting again makes the next press count whether or not the refused one restarted the
    // cooldown. Aim and button are unchanged; the edit state is what differs.
    room.TickUntilCooldownPasses(game.interactionCooldown);
    room.Tick();
    EXPECT_TRUE(room.obstacles->GetObstacles().empty());
}

TEST_F(GameManagerTest, OptionButtonInDemoModeOnlyLogs) {
    StartInDemoMode();
    auto log = std::make_shared<platform::CaptureLogSink>();
    // Attached after the switch to demo mode, so messages from the set-up are not in the captured
    // log.
    platform::ScopedLogSink attached(log);
    hmd.optionButton = true;
    room.TickUntilCooldownPasses(game.interactionCooldown);
    room.Tick();
    EXPECT_TRUE(log->Contains(platform::Log::Level::info, "Option button demo mode"));
}

TEST(GameManagerDemo, TriggerPlacesFireOrArcadeFromThreshold) {
    struct Case {
        float left;
        float right;
        std::size_t fires;
        std::size_t arcades;
    };
    const std::vector<Case> cases = {
        {0.0F, 0.5F, 1, 0},   // threshold inclusive; right further: a fire
        {0.0F, 0.49F, 0, 0},  // below the threshold: nothing
        {0.6F, 0.6F, 0, 1},   // equal values go to the arcade
        {0.8F, 0.3F, 0, 1},   // left further: an arcade
    };
    for (const Case& c : cases) {
        Session t;
        t.StartInDemoMode();
        // Points at open floor, so a row that places nothing does so because of its trigger
        // values.
        t.hmd.Aim(true, {0.2F, 1.3F, 0.35F}, {1.0F, 0.0F, 2.0F});
        t.hmd.leftTrigger = c.left;
        t.hmd.rightTrigger = c.right;
        // Called for its timing; the returned list is not needed. The triggers stay pulled, but
        // one accepted frame passes, so a row yields at most one object.
        t.QueriesOfFirstFrameAfterCooldown();
        EXPECT_EQ(t.room.fires->fires.size(), c.fires) << c.left << " " << c.right;
        EXPECT_EQ(t.room.obstacles->arcades.size(), c.arcades) << c.left << " " << c.right;
    }
}

TEST_F(GameManagerTest, SecondaryButtonInDemoModeRemovesArcades) {
    StartInDemoMode();
    hmd.Aim(true, {0.2F, 1.3F, 0.35F}, {1.0F, 0.0F, 2.0F});
    // Placed through the handler without a press or a frame. The aim must be set before this call,
    // since the spot comes from where the controller points.
    room.obstacles->HandleArcadePlacement(true, Layers::FLOOR_MASK);
    ASSERT_EQ(room.obstacles->arcades.size(), 1U);
    hmd.secondaryButton = true;
    QueriesOfFirstFrameAfterCooldown();
    EXPECT_TRUE(room.obstacles->arcades.empty());
}

TEST_F(GameManagerTest, PrimaryInTargetSelectionAddsThenDeletesADestination) {
    StartAtTargetSelection();
    // No aim is set, so the controller's default pose has to meet the floor for a destination to
    // be added.
    hmd.primaryButton = true;
    QueriesOfFirstFrameAfterCooldown();
    ASSERT_EQ(room.characters->currentDestinations.size(), 1U);
    // Held on the same spot, the next accepted press deletes it again.
    QueriesOfFirstFrameAfterCooldown();
    EXPECT_TRUE(room.characters->currentDestinations.empty());
}

TEST_F(GameManagerTest, PrimaryInDemoModeStartsTheRunAndSecondaryResets) {
    StartInDemoMode();
    // Shows the timer, so that the reset at the end has something to hide.
    room.status->ShowTimer(1.0F);
    hmd.primaryButton = true;
    QueriesOfFirstFrameAfterCooldown();
    // Must be released before the secondary press: the primary button's action ends the frame, and
    // the secondary would then not be read.
    hmd.primaryButton = false;
    // No frame has run since the press, so the start time equals the current scene time exactly.
    EXPECT_EQ(room.characters->simulationStartTime, room.scene.GetTime());

    hmd.secondaryButton = true;
    QueriesOfFirstFrameAfterCooldown();
    EXPECT_FALSE(room.timerParent->IsActiveSelf());
}

TEST_F(GameManagerTest, PrimaryInCharacterCreationPlacesACharacter) {
    StartAtObstaclePlacement();
    room.characters->EnterCharacterCreationMode();
    hmd.primaryButton = true;
    QueriesOfFirstFrameAfterCooldown();
    EXPECT_TRUE(room.characters->newCharacter.IsSet());
    // The button that collects obstacle corners in this step went to the character instead.
    EXPECT_EQ(room.obstacles->obstaclePositionsCollected, 0);
}

TEST_F(GameManagerTest, SaveLoadInProgressTakesOnlyThePrimaryButton) {
    const platform::TempDirectory dataDir;
    // Filled in by the lambda below; the scene's node holds the component, and this pointer merely
    // observes it.
    SaveLoadManager* saveLoad = nullptr;
    room.scene.Build([&] {
        saveLoad = &room.scene.CreateNode("SaveLoad").AddComponent<SaveLoadManager>();
        saveLoad->dataDirectory = dataDir.Path().string();
    });
    StartAtTargetSelection();
    // Set by hand, which puts the manager into the state without running a save or load.
    saveLoad->inProgress = true;
    hmd.rightGrip = 1.0F;  // would open the menu, were it read
    hmd.primaryButton = true;

    // Even the grip, which otherwise opens the frame's reads, is left out.
    EXPECT_EQ(QueriesOfFirstFrameAfterCooldown(), Queries{"primary"});
    EXPECT_TRUE(saveLoad->alignmentPositionSet) << "the press went to the anchor spot";
}

TEST_F(GameManagerTest, QuitEndsTheApplication) {
    room.Tick();
    game.Quit();
    // Quitting is recorded as a request, so the test process goes on and can look at it.
    EXPECT_TRUE(room.scene.IsQuitRequested());
}

}  // namespace
}  // namespace roomevac::testing
