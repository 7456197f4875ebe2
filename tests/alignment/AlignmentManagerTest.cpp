/*
 * Takes the alignment step from the floor setting to the confirmed room pose inside a TestRoom and
 * checks floor, target, markers, status text and collected points on the way. Options go into the
 * game object first, one tick then starts the scene with them, and presses follow after that. A
 * press comes either straight through HandleAlignmentInput, with no ticks needed between calls, or
 * from a held button that the frame loop reads. Fixture tests work on one room, while the
 * table-driven ones build a new room for each case.
 */
#include "alignment/AlignmentManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestRoom.h"

namespace roomevac::testing {
namespace {

constexpr float EPS = 1e-5F;

void ExpectNear(const platform::Vec3& actual, const platform::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, EPS);
    EXPECT_NEAR(actual.y, expected.y, EPS);
    EXPECT_NEAR(actual.z, expected.z, EPS);
}

class AlignmentManagerTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so room has to stay above the two references
    // that point into it.
    TestRoom room{TestRoomOptions::FrameLoop()};
    AlignmentManager& alignment = *room.alignment;
    FakeHmd& hmd = *room.hmd;

    /// Starts the scene with the frame loop idle (nothing pressed).
    void Start(bool performObjectAlignment, bool zeroFloor) {
        // Both options have to be set before the tick: the first frame already zeroes the floor or
        // removes the alignment target according to them.
        room.game->performObjectAlignment = performObjectAlignment;
        room.game->useZeroAsFloorHeight = zeroFloor;
        room.Tick();
    }
    /// One press of the alignment step with the right controller's tip at `tip`.
    void PressAt(const platform::Vec3& tip) {
        hmd.PlaceTip(true, tip);
        alignment.HandleAlignmentInput(true);
    }
};

TEST_F(AlignmentManagerTest, FloorFollowsTheTipUntilSetAndUsesItUnchanged) {
    Start(false, false);
    // The tip 2 cm above the real floor: the floor goes exactly there, x and z included.
    hmd.PlaceTip(true, {0.3F, 0.02F, 0.6F});
    room.Tick();
    EXPECT_EQ(room.floor->GetPosition(), platform::Vec3(0.3F, 0.02F, 0.6F));
    EXPECT_FALSE(alignment.GetFloorHeightSet());

    alignment.AdjustFloorHeightToCurrentTip(true);
    EXPECT_TRUE(alignment.GetFloorHeightSet());
    EXPECT_EQ(room.floor->GetPosition(), platform::Vec3(0.3F, 0.02F, 0.6F));
    EXPECT_FLOAT_EQ(room.game->lastInteraction, room.scene.GetTime());
    EXPECT_EQ(room.StatusText(), "Obstacle placement\nfront left corner");

    // Once set it stays where it is.
    hmd.PlaceTip(true, {1.0F, 0.5F, 1.0F});
    room.Tick();
    EXPECT_EQ(room.floor->GetPosition(), platform::Vec3(0.3F, 0.02F, 0.6F));
}

TEST_F(AlignmentManagerTest, FloorVisualGoesAfterTheDelayAndTheNodeStays) {
    Start(false, false);
    alignment.delayForFloorHiding = 1.0F;
    alignment.AdjustFloorHeightToCurrentTip(true);
    // With a delay of 1 s the renderer is still there after seven ticks and gone after the eighth,
    // so both sides of the limit are covered.
    room.Tick(7);
    EXPECT_NE(room.floor->GetComponent<platform::MeshRenderer>(), nullptr);
    room.Tick(1);
    EXPECT_EQ(room.floor->GetComponent<platform::MeshRenderer>(), nullptr);
    // Only the renderer is removed. The collider and the node itself stay, so the floor can still
    // be hit and GetFloor keeps returning it.
    EXPECT_NE(room.floor->GetComponent<platform::BoxCollider>(), nullptr);
    EXPECT_EQ(alignment.GetFloor(), room.floor);
}

TEST_F(AlignmentManagerTest, PressWithoutTipIsIgnoredAndRetriedByAHeldButton) {
    // An inactive right controller gives no tip, while the primary button stays held throughout,
    // so the frames after the cooldown keep trying the press again.
    hmd.Side(true).active = false;
    hmd.primaryButton = true;
    room.Tick();
    // The cooldown has to be over here, or it alone would explain why nothing happens in the next
    // frames.
    room.TickUntilCooldownPasses(room.game->interactionCooldown);
    const float startedAt = room.game->lastInteraction;
    room.Tick(3);
    EXPECT_FALSE(alignment.GetFloorHeightSet());
    // A press without a tip must not restart the cooldown; otherwise the frame in which the
    // controller returns could not set the floor.
    EXPECT_EQ(room.game->lastInteraction, startedAt);

    // The controller comes back: the held button sets the floor in the very next frame.
    hmd.Side(true).active = true;
    room.Tick();
    EXPECT_TRUE(alignment.GetFloorHeightSet());
}

TEST(AlignmentManagerStart, ZeroFloorHeightAtStart) {
    struct Case {
        bool performObjectAlignment;
        const char* text;
    };
    for (const Case& c :
         {Case{false, "Obstacle placement\nfront left corner"}, Case{true, "Object align position 1/3"}}) {
        TestRoom room{TestRoomOptions::FrameLoop()};
        room.game->performObjectAlignment = c.performObjectAlignment;
        room.game->useZeroAsFloorHeight = true;
        // Starting away from the origin in all three axes shows that x and z are zeroed along with
        // the height.
        room.floor->SetPosition({1.0F, 2.0F, 3.0F});
        room.Tick();
        EXPECT_TRUE(room.alignment->GetFloorHeightSet());
        EXPECT_EQ(room.floor->GetPosition(), platform::Vec3::Zero());
        EXPECT_EQ(room.StatusText(), c.text);
        // The visual goes at the end of that same frame.
        EXPECT_EQ(room.floor->GetComponent<platform::MeshRenderer>(), nullptr);
    }
}

TEST_F(AlignmentManagerTest, ThreePointsThenConfirmExecuteTheAlignment) {
    Start(true, true);
    ASSERT_EQ(room.StatusText(), "Object align position 1/3");
    // The order is P0, then the corner P1, then P2 along the wall. Here P2 - P1 is (0, 0, 3), so
    // the target has to end at (1, 0, 2) facing +z; P0 does not enter the expected pose.
    const std::vector<platform::Vec3> points = {{4.0F, 0.0F, 4.0F}, {1.0F, 0.0F, 2.0F}, {1.0F, 0.0F, 5.0F}};
    const std::vector<std::string> texts = {"Object align position 2/3", "Object align position 3/3",
                                            "Execute object alignment"};
    for (std::size_t i = 0; i < points.size(); ++i) {
        PressAt(points[i]);
        EXPECT_EQ(alignment.GetAlignmentPositionsCollected(), static_cast<int>(i) + 1);
        EXPECT_EQ(alignment.alignmentPositions[i], points[i]);
        EXPECT_TRUE(room.alignmentMarkers[i]->IsActiveSelf());
        ExpectNear(room.alignmentMarkers[i]->GetPosition(), points[i]);
        EXPECT_EQ(room.StatusText(), texts[i]);
    }
    // The fourth press executes; its tip is not stored.
    PressAt({9.0F, 9.0F, 9.0F});
    // A count of 4 means executed: three stored points plus the confirming press.
    EXPECT_EQ(alignment.GetAlignmentPositionsCollected(), 4);
    EXPECT_EQ(alignment.alignmentPositions[0], points[0]);
    ExpectNear(room.alignmentTarget->GetPosition(), points[1]);
    ExpectNear(room.alignmentTarget->Forward(), platform::Vec3::Forward());
    ExpectNear(room.alignmentTarget->Up(), platform::Vec3::Up());
    for (platform::Node* marker : room.alignmentMarkers) {
        EXPECT_FALSE(marker->IsActiveSelf());
    }
    EXPECT_EQ(room.StatusText(), "Obstacle placement\nfront left corner");
}

TEST(AlignmentManagerPose, TargetPose) {
    struct Case {
        const char* name;
        platform::Vec3 p1;
        platform::Vec3 p2;
        platform::Vec3 translationOffset;
        platform::Vec3 rotationOffset;
        platform::Vec3 position;
        platform::Vec3 forward;
        platform::Vec3 right;
    };
    const float h = std::sqrt(0.5F);
    // In the first case P2 - P1 = (1, 1, 0) gives forward (h, h, 0), and right, world up crossed
    // with forward, is (0, 0, -1). In the second the offset of 0.5 goes along world x, giving 1.5,
    // and 90 degrees of yaw turn +z into +x. In the third the pitch tips +x down to -y; about the
    // world's x axis it would have left +x unchanged.
    const std::vector<Case> cases = {
        {"tilted up 45 degrees, right axis horizontal",
         {0, 0, 0},
         {1, 1, 0},
         {},
         {},
         {0, 0, 0},
         {h, h, 0},
         {0, 0, -1}},
        {"offsets: moved in world axes, turned about its own up",
         {1, 0, 2},
         {1, 0, 5},
         {0.5F, 0, 0},
         {0, 90, 0},
         {1.5F, 0, 2},
         {1, 0, 0},
         {0, 0, -1}},
        {"facing +x, then turned about its own right axis",
         {0, 0, 0},
         {1, 0, 0},
         {},
         {90, 0, 0},
         {0, 0, 0},
         {0, -1, 0},
         {0, 0, -1}},
        {"P1 = P2: the look rotation of a zero vector",
         {1, 0, 1},
         {1, 0, 1},
         {},
         {},
         {1, 0, 1},
         {0, 0, 1},
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRoom room{TestRoomOptions::FrameLoop()};
        room.game->performObjectAlignment = true;
        room.game->useZeroAsFloorHeight = true;
        room.Tick();
        room.alignment->alignmentTranslationOffset = c.translationOffset;
        room.alignment->alignmentRotationOffset = c.rotationOffset;
        // Four presses: a P0 that is the same in each case, P1, P2 and the confirming one, whose
        // tip is not used.
        for (const platform::Vec3& tip : {platform::Vec3(7, 0, 7), c.p1, c.p2, platform::Vec3(0, 0, 0)}) {
            room.hmd->PlaceTip(true, tip);
            room.alignment->HandleAlignmentInput(true);
        }
        ExpectNear(room.alignmentTarget->GetPosition(), c.position);
        ExpectNear(room.alignmentTarget->Forward(), c.forward);
        ExpectNear(room.alignmentTarget->Right(), c.right);
    }
}

TEST(AlignmentManagerFit, AFitThatCannotBeTheRoomIsRefusedAndThePointToTouchAgainAsked) {
    // A 6 m x 5 m outline from the corner P1 along P1 -> P2 (its +z) and to the right of it (its +x).
    struct Case {
        const char* name;
        platform::Vec3 p0, p1, p2;
        AlignmentManager::Fit fit;
        const char* status;  ///< After the confirming press.
    };
    using Fit = AlignmentManager::Fit;
    // P0 is judged against the 5 m along P1 -> P2 and the 6 m to the right of it. (6, 0, 0) sits
    // exactly on the edge and still fits. A rightward distance of -2 means mirrored, while 7 along
    // or 9 to the right is outside. P2 raised by 0.6 m over 3 m is not level, and a span of 1 m is
    // below the minimum of 1.5 m.
    const std::vector<Case> cases = {
        {"P0 inside", {2, 0, 2}, {0, 0, 0}, {0, 0, 3}, Fit::good, "Obstacle placement\nfront left corner"},
        {"P0 on the outline",
         {6, 0, 0},
         {0, 0, 0},
         {0, 0, 3},
         Fit::good,
         "Obstacle placement\nfront left corner"},
        {"P0 left of the wall line",
         {-2, 0, 2},
         {0, 0, 0},
         {0, 0, 3},
         Fit::mirrored,
         "Object align position 2/3"},
        {"P0 beyond the far wall",
         {2, 0, 7},
         {0, 0, 0},
         {0, 0, 3},
         Fit::outside,
         "Object align position 2/3"},
        {"P0 far to the right", {9, 0, 2}, {0, 0, 0}, {0, 0, 3}, Fit::outside, "Object align position 2/3"},
        {"P2 touched up the wall",
         {2, 0, 2},
         {0, 0, 0},
         {0, 0.6F, 3},
         Fit::notLevel,
         "Object align position 2/3"},
        {"P2 1 m from the corner",
         {2, 0, 2},
         {0, 0, 0},
         {0, 0, 1},
         Fit::pointsTooClose,
         "Object align position 3/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRoom room{TestRoomOptions::FrameLoop()};
        room.game->performObjectAlignment = true;
        room.game->useZeroAsFloorHeight = true;
        room.Tick();
        AlignmentManager& alignment = *room.alignment;
        alignment.alignmentFootprint = {6.0F, 5.0F};
        alignment.minAlignmentSpan = 1.5F;
        // CheckFit takes the points as arguments, so it can be asked before anything is touched;
        // the presses below then check that the input handling acts on the same verdict.
        EXPECT_EQ(alignment.CheckFit(c.p0, c.p1, c.p2), c.fit);
        const platform::Vec3 before = room.alignmentTarget->GetPosition();
        for (const platform::Vec3& tip : {c.p0, c.p1, c.p2, platform::Vec3(0, 0, 0)}) {
            room.hmd->PlaceTip(true, tip);
            alignment.HandleAlignmentInput(true);
        }
        EXPECT_EQ(room.StatusText(), c.status);
        if (c.fit == Fit::good) {
            EXPECT_EQ(alignment.GetAlignmentPositionsCollected(), 4);
            continue;
        }
        // Refused: the target stays, the later markers go, and the user reads what to do.
        EXPECT_EQ(room.alignmentTarget->GetPosition(), before);
        // Points too close cost only P2, so P0 and P1 stay and point 3 is asked for again. The
        // other refusals drop P1 as well: only P0 stays and the user goes on with point 2.
        EXPECT_EQ(alignment.GetAlignmentPositionsCollected(), c.fit == Fit::pointsTooClose ? 2 : 1);
        EXPECT_FALSE(room.alignmentMarkers[2]->IsActiveSelf());
        EXPECT_TRUE(room.alignmentMarkers[0]->IsActiveSelf());
        const std::string error = room.status->errorText->text;
        EXPECT_NE(error.find("Alignment refused"), std::string::npos) << error;
        EXPECT_NE(error.find("Touch point"), std::string::npos) << error;
        EXPECT_NE(error.find("\n"), std::string::npos) << error;
    }
}

TEST_F(AlignmentManagerTest, WithoutObjectAlignmentTheTargetIsRemovedAtStart) {
    // A NodeHandle is kept rather than a pointer, because it can still be asked after the node is
    // gone.
    const platform::NodeHandle target = room.alignmentTarget;
    Start(false, false);
    EXPECT_FALSE(target.IsSet());
}

TEST_F(AlignmentManagerTest, AlignmentPressWithoutTipIsIgnored) {
    Start(true, true);
    const float before = room.game->lastInteraction;
    hmd.Side(true).active = false;
    alignment.HandleAlignmentInput(true);
    EXPECT_EQ(alignment.GetAlignmentPositionsCollected(), 0);
    EXPECT_EQ(room.game->lastInteraction, before);
    EXPECT_EQ(room.StatusText(), "Object align position 1/3");
}

}  // namespace
}  // namespace roomevac::testing
