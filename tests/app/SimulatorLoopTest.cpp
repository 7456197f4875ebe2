/*
 * Plays the desktop simulator without a window: the tests feed key and mouse states to
 * SimulatorLoop::Step at 60 frames a second and read back the scene, the view's texts and the
 * files it writes. One offscreen target is shared by the suite, while SetUp starts a new session
 * for each test on that fixture's own folders. Table-driven tests reset the session and call SetUp
 * again for each case. Taps and clicks are followed by enough empty frames to outlast the
 * cooldown, so the next press counts. Tests that go beyond the floor step tap T first.
 */
#include "app/simulator/SimulatorLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "alignment/AlignmentManager.h"
#include "app/simulator/SimulatorView.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "content/PassthroughRoom.h"
#include "core/GameManager.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "gfx/GfxUnavailableError.h"
#include "gfx/OffscreenTarget.h"
#include "platform/scene/Log.h"
#include "platform/scene/Node.h"
#include "platform/storage/TempDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetRect.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "ui/MenuSettingsFile.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using platform::DesktopKey;

constexpr float FRAME = 1.0F / 60.0F;
constexpr float COOLDOWN = 0.2F;          ///< Shorter than the scene's, to keep the test quick, seconds.
// At 60 frames a second 20 frames are 0.33 s, against a cooldown of 0.2 s.
constexpr int FRAMES_PAST_COOLDOWN = 20;  ///< Longer than COOLDOWN and the touch's linger.

/// The simulator without a window, drawn offscreen, played key by key as the window hands them over.
class SimulatorLoopTest : public ::testing::Test {
public:  // the table-driven cases arrange the scene through it
    // One drawing target serves the whole suite. Where offscreen drawing is not available the
    // error is kept as text instead of leaving this function, and SetUp turns it into a skip with
    // that reason.
    static void SetUpTestSuite() {
        try {
            target = std::make_unique<gfx::OffscreenTarget>(320, 180, 1);
        } catch (const gfx::GfxUnavailableError& error) {
            skipReason = error.what();
        }
    }
    static void TearDownTestSuite() { target.reset(); }

    // Declared before the session, both folders outlive it: members are destroyed in reverse
    // order.
    platform::TempDirectory data;
    platform::TempDirectory pictures;
    std::unique_ptr<SimulatorLoop> session;

    // Also called from inside tests after session.reset() to start the simulator again. The two
    // folders belong to the fixture, so a restarted session finds the files of the one before it.
    void SetUp() override {
        if (target == nullptr) {
            GTEST_SKIP() << "no offscreen drawing on this machine: " << skipReason;
        }
        session = std::make_unique<SimulatorLoop>(*target, data.Path(), pictures.Path());
        // From 1.6 m up, 45 degrees down meets the floor 1.6 m ahead, at (0, 0, 1.6).
        session->GetInput().SetHead({0.0F, 1.6F, 0.0F}, 0.0F, 45.0F);  // looking down at the floor ahead
        Content().gameManager->interactionCooldown = COOLDOWN;
        // Gives the scene its first frames and lets the shortened cooldown run out, so that the
        // first tap of a test counts.
        Frames(FRAMES_PAST_COOLDOWN);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            session->Step({}, FRAME, true);
        }
    }
    /// One frame with `keys` down, as a tap shorter than a frame arrives, then frames past the cooldown.
    void Tap(std::initializer_list<DesktopKey> keys) {
        platform::DesktopInputState state;
        for (const DesktopKey key : keys) {
            state.SetHeld(key, true);
        }
        // The state with the keys down is passed once; the empty states that Frames passes
        // afterwards are what releases them.
        session->Step(state, FRAME, true);
        Frames(FRAMES_PAST_COOLDOWN);
    }
    /// A mouse click (pressed and let go within the frame), then frames past the cooldown.
    void Click(platform::DesktopMouseButton button = platform::DesktopMouseButton::left) {
        platform::DesktopInputState click;
        click.SetHeld(button, true);
        session->Step(click, FRAME, true);
        Frames(FRAMES_PAST_COOLDOWN);
    }
    /// Steps up to `point` from the room's middle, looks at it and touches it with T.
    void TouchAt(const platform::Vec3& point) {
        const platform::Vec3 middle{0.0F, 0.0F, 1.0F};
        // The eye is 0.8 m from the point on the way to the room's middle and, for a point on the
        // floor, 1.6 m above it, so it stays inside the room even for a corner. The middle itself
        // cannot be touched this way, as it gives no direction.
        const platform::Vec3 eye =
            point + (middle - point).Normalized() * 0.8F + platform::Vec3{0.0F, 1.6F, 0.0F};
        const platform::Vec3 to = point - eye;
        constexpr float DEGREES = 180.0F / 3.14159265F;
        const float yaw = std::atan2(to.x, to.z) * DEGREES;
        // Yaw 0 looks along +z and grows towards +x; pitch is positive downwards, hence the minus.
        // 1.6 m down over 0.8 m ahead gives about 63 degrees.
        const float pitch = std::atan2(-to.y, std::hypot(to.x, to.z)) * DEGREES;
        session->GetInput().SetHead(eye, yaw, pitch);
        Frames(1);
        Tap({DesktopKey::t});
    }
    /// Where the floor is seen at the screen's centre.
    [[nodiscard]] platform::Vec3 FloorAtGaze() {
        const platform::Pose head = session->GetInput().GetHeadPose();
        const platform::Vec3 forward = head.Forward();
        // Scales the gaze until it has dropped by the eye's height: at 1.6 m and 45 degrees down
        // forward.y is -0.707, the factor 2.26 and the point 1.6 m ahead. Whatever stands in
        // between is ignored. The gaze has to be below the horizon; a level one would divide by
        // zero.
        return head.position + forward * (-head.position.y / forward.y);
    }
    /// The floor set, `people` on a grid 1 m to 4 m ahead, one exit, demo mode on.
    void EnterDemoWithCrowd(int people) {
        Tap({DesktopKey::t});
        CharacterManager& characters = *Content().characterManager;
        for (int i = 0; i < people; ++i) {
            // Ten to a row, 0.3 m apart: person 0 stands at (-1.5, 0, 1), person 9 at x 1.2, and
            // person 10 starts the next row at z 1.3.
            const platform::Vec3 place{-1.5F + 0.3F * static_cast<float>(i % 10), 0.0F,
                                       1.0F + 0.3F * static_cast<float>(i / 10)};
            characters.RecreateCharacter(place, platform::Quat::Identity(), platform::Vec3::One());
        }
        characters.AddDestination({2.5F, 0.0F, 0.3F}, false);
        // Creation mode has to be left before the tap below, because V is refused while it is on.
        Content().gameManager->SetCreationMode(false);
        Tap({DesktopKey::v});
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Content().gameManager->demoMode);
    }
    [[nodiscard]] DefaultScene& Content() { return session->GetContent(); }
    [[nodiscard]] std::string Status() { return Content().statusTextManager->text->text; }

    static inline std::unique_ptr<gfx::OffscreenTarget> target;
    static inline std::string skipReason;
};

TEST_F(SimulatorLoopTest, ATouchTapSetsTheFloorOnTheRoomsFloor) {
    // The virtual floor starts off the room's; the touch puts the tip where the room's floor is seen.
    ASSERT_FALSE(Content().alignmentManager->GetFloorHeightSet());
    Tap({DesktopKey::t});
    EXPECT_TRUE(Content().alignmentManager->GetFloorHeightSet());
    EXPECT_NEAR(Content().floor->GetPosition().y, 0.0F, 0.01F);
    EXPECT_EQ(Status(), "Obstacle placement\nfront left corner");
    // Let go, the tip goes back to the hand.
    EXPECT_FALSE(session->GetInput().tipTarget.has_value());
}

TEST_F(SimulatorLoopTest, TheRoomAlignmentTakesOneTouchPerPointAndRefusesAFitThatCannotBeTheRoom) {
    // The stand-in room spans x -3..3 and z -1.5..3.5; its model is laid from the corner at -x, -z.
    struct Case {
        const char* name;
        platform::Vec3 corner;
        platform::Vec3 wall;
        const char* refusal;  ///< Start of the error message; empty: the fit is taken.
        const char* status;   ///< The status text after the confirming press.
    };
    // P0 is (0.5, 0, 0.6) in each case. Seen along corner -> wall, it lies 3.45 m to the right in
    // the first case and 2.45 m to the right in the second, where the direction is -z and right is
    // therefore -x. In the third the direction is also -z, but from the corner at -x, which puts
    // P0 3.45 m to the left: mirrored. In the fourth the two touched points are only 0.85 m apart.
    const Case cases[] = {
        {"the corner behind on the left, then along the left wall past the sofa",
         {-2.95F, 0.0F, -1.45F},
         {-2.95F, 0.0F, 2.2F},
         "",
         "Obstacle placement\nfront left corner"},
        {"the opposite corner and wall: the same outline",
         {2.95F, 0.0F, 3.45F},
         {2.95F, 0.0F, 1.0F},
         "",
         "Obstacle placement\nfront left corner"},
        // The corner in front on the left, read as the wall one faces: the model would lie beyond the wall.
        {"the wrong corner: mirrored",
         {-2.95F, 0.0F, 3.45F},
         {-2.95F, 0.0F, -1.0F},
         StatusTextManager::ALIGNMENT_MIRRORED,
         "Object align position 2/3"},
        {"the wall point close to the corner",
         {-2.95F, 0.0F, -1.45F},
         {-2.95F, 0.0F, -0.6F},
         StatusTextManager::ALIGNMENT_TOO_CLOSE,
         "Object align position 3/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old session has to go first: SetUp builds the new one before its assignment would
        // destroy the old, and for that time both would hold the same target and data folder.
        session.reset();
        SetUp();
        // N asks for the room alignment. It comes before the floor is set, since that step leads
        // on either to the first alignment point or straight to the obstacles.
        Tap({DesktopKey::n});
        Tap({DesktopKey::t});  // the floor
        EXPECT_EQ(Status(), "Object align position 1/3");
        TouchAt({0.5F, 0.0F, 0.6F});
        TouchAt(c.corner);
        EXPECT_EQ(Status(), "Object align position 3/3");
        TouchAt(c.wall);
        EXPECT_EQ(Status(), "Execute object alignment");
        // Before the confirming press the model already shows where it goes.
        const platform::Node& model = *Content().alignmentManager->alignmentTarget.Get();
        EXPECT_LT(platform::Vec3::Distance(model.GetPosition(), c.corner), 0.05F);
        // Space is enough here, since the confirming press stores no point.
        Tap({DesktopKey::space});
        EXPECT_EQ(Status(), c.status);
        const std::string error = Content().statusTextManager->errorText->text;
        const bool errorShown = Content().statusTextManager->errorParent.Get()->IsActiveSelf();
        if (std::string(c.refusal).empty()) {
            EXPECT_FALSE(errorShown) << error;
            EXPECT_TRUE(model.IsActiveInHierarchy());
            const platform::Vec3 along = (c.wall - c.corner).Normalized();
            // A dot product above 0.999 keeps the model's forward within about 2.6 degrees of the
            // touched wall line.
            EXPECT_GT(platform::Vec3::Dot(model.Forward(), along), 0.999F);
        } else {
            EXPECT_TRUE(errorShown);
            // With position 0 rfind looks at the very start only, so this is a prefix test.
            EXPECT_EQ(error.rfind(c.refusal, 0), 0U) << error;
        }
    }
}

TEST_F(SimulatorLoopTest, WithoutNTheAlignmentIsSkippedAndItsModelHidden) {
    const platform::Node* model = Content().alignmentManager->alignmentTarget.Get();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsActiveInHierarchy());
    Tap({DesktopKey::t});
    EXPECT_EQ(Status(), "Obstacle placement\nfront left corner");
}

TEST_F(SimulatorLoopTest, GOpensTheMenuUntilPressedAgainAndTheMouseThenAimsAtIt) {
    Tap({DesktopKey::t});
    const auto menuShown = [&] { return Content().uiManager->controllerUI.Get()->IsActiveInHierarchy(); };
    session->GetInput().SetHead({0.0F, 1.6F, 0.0F}, -20.0F, 25.0F);  // towards the menu on the left hand
    Tap({DesktopKey::g});
    EXPECT_TRUE(menuShown());
    EXPECT_TRUE(session->GetInput().freeAim);
    const platform::Vec3 forward = session->GetInput().GetHeadPose().Forward();
    platform::DesktopInputState mouse;
    mouse.mouseDelta = {40.0F, 0.0F};
    // The first step delivers the movement, and the empty one after it gives a turned head the
    // time to show.
    session->Step(mouse, FRAME, true);
    session->Step({}, FRAME, true);
    EXPECT_EQ(session->GetInput().GetHeadPose().Forward(), forward) << "the mouse turned the head";
    Tap({DesktopKey::g});
    EXPECT_FALSE(menuShown());
}

TEST_F(SimulatorLoopTest, WhileTheMenuIsOpenAClickPressesTheControlUnderTheCrossHair) {
    Tap({DesktopKey::t});
    Tap({DesktopKey::g});
    const platform::Button& button = *Content().menu.placeCharactersButton.Get();
    const platform::Node& node = button.GetNode();
    const platform::Vec2 centre = platform::WidgetRect::Of(button).centre;
    const platform::Vec3 target = node.TransformPoint({centre.x, centre.y, 0.0F});
    // The mouse moves the aim, not the head (which carries the menu's hand), onto the button.
    const platform::Pose head = session->GetInput().GetHeadPose();
    // The direction is brought into the head's space because the mouse moves the aim relative to
    // the view.
    const platform::Vec3 look = head.rotation.Inverse() * (target - head.position).Normalized();
    constexpr float DEGREES = 180.0F / 3.14159265F;
    const float sensitivity = session->GetInput().lookSensitivity;
    platform::DesktopInputState aim;
    // Reverses the input's own conversion, in which movement times sensitivity gives degrees: at a
    // sensitivity of 0.1, 10 degrees to the right take a movement of 100. The aim has to start at
    // the centre of the view for this to land on the button.
    aim.mouseDelta = {std::atan2(look.x, look.z) * DEGREES / sensitivity,
                      std::asin(-look.y) * DEGREES / sensitivity};
    session->Step(aim, FRAME, true);
    Frames(2);
    // Pointing alone must not have pressed the button, otherwise the click would prove nothing.
    ASSERT_FALSE(Content().characterManager->GetCreationMode());

    platform::DesktopInputState click;  // pressed and let go within the frame
    click.SetHeld(platform::DesktopMouseButton::left, true);
    session->Step(click, FRAME, true);
    Frames(2);
    EXPECT_TRUE(Content().characterManager->GetCreationMode());
}

TEST_F(SimulatorLoopTest, F12WritesNumberedScreenshotsAndTellsWhere) {
    Tap({DesktopKey::f12});
    // The second shot gets the next number, so the first file is kept.
    Tap({DesktopKey::f12});
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures.Path() / "roomevac-screenshot-1.png"));
    ASSERT_TRUE(session->GetLastScreenshot().has_value());
    EXPECT_EQ(session->GetLastScreenshot()->filename(), "roomevac-screenshot-2.png");
    EXPECT_NE(session->GetView().BuildContent().notice.find(session->GetLastScreenshot()->string()),
              std::string::npos);
}

TEST_F(SimulatorLoopTest, F3ShowsAndHidesTheWholeFrameBesideTheSimulationAndTheDrawing) {
    EXPECT_FALSE(session->GetView().BuildContent().frameMilliseconds.has_value());
    Tap({DesktopKey::f3});
    const auto times = session->GetView().BuildContent().frameMilliseconds;
    ASSERT_TRUE(times.has_value());
    EXPECT_GT(times->simulation, 0.0F);
    EXPECT_GT(times->drawing, 0.0F);
    EXPECT_GT(times->whole, 0.0F);
    Tap({DesktopKey::f3});
    EXPECT_FALSE(session->GetView().BuildContent().frameMilliseconds.has_value());
}

// The folder went away while the simulator ran: F12 makes it again rather than failing.
TEST_F(SimulatorLoopTest, F12MakesTheScreenshotFolderIfItIsGone) {
    std::filesystem::remove_all(pictures.Path());
    Tap({DesktopKey::f12});
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures.Path() / "roomevac-screenshot-1.png"));
}

TEST_F(SimulatorLoopTest, WarningsAndErrorsOfTheSystemAreShownNotOnlyLogged) {
    platform::Log::Info("Nothing to see");
    platform::Log::Warning("Wrote save-data to file: /data/environment0.json");
    Frames(1);
    EXPECT_EQ(session->GetView().BuildContent().notice, "Wrote save-data to file: /data/environment0.json");
}

TEST_F(SimulatorLoopTest, AFireLandsWhereTheCrossHairIsAlsoInACrowd) {
    // A crowd in front and the gaze at the floor among them, short of them and beyond them.
    EnterDemoWithCrowd(20);
    // The gaze meets the floor 1.6 / tan(pitch) from the point below the eye: at 1.6 m, 4.4 m and
    // 0.92 m, while the crowd's two rows stand at z 1.0 and 1.3.
    for (const float pitch : {45.0F, 20.0F, 60.0F}) {
        session->GetInput().SetHead({0.0F, 1.6F, 0.0F}, 10.0F, pitch);
        Frames(2);
        const auto crossHair = session->GetView().PointingHit();
        ASSERT_TRUE(crossHair.has_value());
        const std::size_t before = Content().fireManager->firePositions.size();
        Click();
        ASSERT_EQ(Content().fireManager->firePositions.size(), before + 1) << "no fire at pitch " << pitch;
        const platform::Vec3 fire = Content().fireManager->firePositions.back();
        const platform::Vec3 seen = FloorAtGaze();
        // The cross-hair's height is replaced by 0, so the fire has to lie on the floor under it.
        EXPECT_LT(platform::Vec3::Distance(fire, {crossHair->x, 0.0F, crossHair->z}), 0.05F)
            << "pitch " << pitch << ": the fire is not under the cross-hair";
        // FloorAtGaze is worked out from the head pose alone, so this also fails if fire and
        // cross-hair agree but both stopped at a person.
        EXPECT_LT(platform::Vec3::Distance(fire, seen), 0.05F)
            << "pitch " << pitch << ": fire at " << fire.x << ", " << fire.z << ", the gaze on the floor at "
            << seen.x << ", " << seen.z;
    }
}

TEST_F(SimulatorLoopTest, AfterTheMenuTheAimIsBackAtTheCentreOfTheView) {
    Tap({DesktopKey::t});
    Tap({DesktopKey::g});
    platform::DesktopInputState mouse;  // the mouse aims at the menu, down and to the left
    mouse.mouseDelta = {-150.0F, 200.0F};
    session->Step(mouse, FRAME, true);
    Frames(2);
    // Closing the menu has to drop the aim that the mouse moved away; if it stayed, the person
    // below would land off the gaze.
    Tap({DesktopKey::g});
    Content().characterManager->EnterCharacterCreationMode();
    Tap({DesktopKey::space});  // a person, then its height
    Tap({DesktopKey::space});
    ASSERT_EQ(Content().characterManager->characters.size(), 1U);
    const platform::Vec3 person = Content().characterManager->characters.front().Get()->GetPosition();
    EXPECT_LT(platform::Vec3::Distance(person, FloorAtGaze()), 0.05F)
        << "the person stands at " << person.x << ", " << person.z;
}

TEST_F(SimulatorLoopTest, ThePlacementMarkerAndTheCrossHairAreOneBehindAnObstacle) {
    Tap({DesktopKey::t});
    // An obstacle 1 m ahead between the eye and the floor it looks at.
    Content().obstacleManager->RecreateObstacle({0.0F, 0.0F, 1.2F}, platform::Quat::Identity(),
                                                {1.0F, 0.8F, 0.3F});
    Content().characterManager->EnterCharacterCreationMode();
    // 30 degrees down meets the floor 1.6 / tan(30) = 2.77 m ahead, behind the obstacle at 1.2 m.
    session->GetInput().SetHead({0.0F, 1.6F, 0.0F}, 0.0F, 30.0F);
    Frames(2);
    const auto crossHair = session->GetView().PointingHit();
    ASSERT_TRUE(crossHair.has_value());
    // The first press places the person, the second sets the height. Both come after the
    // cross-hair was read, with the head unmoved.
    Tap({DesktopKey::space});
    Tap({DesktopKey::space});
    ASSERT_EQ(Content().characterManager->characters.size(), 1U);
    const platform::Vec3 person = Content().characterManager->characters.front().Get()->GetPosition();
    EXPECT_LT(platform::Vec3::Distance(person, *crossHair), 0.05F)
        << "person at " << person.x << ", " << person.y << ", " << person.z << "; cross-hair at "
        << crossHair->x << ", " << crossHair->y << ", " << crossHair->z;
}

TEST_F(SimulatorLoopTest, ExitsArcadesAndObstacleCornersLandAtTheCrossHair) {
    struct Case {
        const char* name;
        // A case first brings the scene to the step in question with arrange, then places the
        // thing with press, and placed reads back where it went. The fixture comes in as an
        // argument, so lambdas without captures can fill the table.
        std::function<void(SimulatorLoopTest&)> arrange;
        std::function<void(SimulatorLoopTest&)> press;
        std::function<platform::Vec3(SimulatorLoopTest&)> placed;
    };
    const auto space = [](SimulatorLoopTest& t) { t.Tap({DesktopKey::space}); };
    const Case cases[] = {
        {"the first corner of an obstacle", [](SimulatorLoopTest& t) { t.Tap({DesktopKey::t}); }, space,
         [](SimulatorLoopTest& t) { return t.Content().obstacleManager->obstaclePositions[0]; }},
        {"an exit",
         [](SimulatorLoopTest& t) {
             t.Tap({DesktopKey::t});
             t.Content().gameManager->SetCreationMode(false);
         },
         space,
         [](SimulatorLoopTest& t) { return t.Content().characterManager->GetCurrentDestinations().back(); }},
        {"an arcade", [](SimulatorLoopTest& t) { t.EnterDemoWithCrowd(1); },
         [](SimulatorLoopTest& t) { t.Click(platform::DesktopMouseButton::right); },
         [](SimulatorLoopTest& t) {
             const auto& arcades = t.Content().obstacleManager->arcades;
             // Calling back() on an empty list is undefined, so without an arcade the no-hit
             // position is returned instead.
             return arcades.empty() ? platform::Vec3::NoHit() : arcades.back()->GetPosition();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.reset();
        SetUp();
        c.arrange(*this);
        // Set after arrange, whose T tap needs the gaze at the floor from SetUp.
        session->GetInput().SetHead({0.0F, 1.6F, 0.0F}, 15.0F, 35.0F);
        Frames(2);
        const auto crossHair = session->GetView().PointingHit();
        ASSERT_TRUE(crossHair.has_value());
        c.press(*this);
        const platform::Vec3 placed = c.placed(*this);
        EXPECT_LT(std::hypot(placed.x - crossHair->x, placed.z - crossHair->z), 0.05F)
            << "placed at " << placed.x << ", " << placed.z << "; cross-hair at " << crossHair->x << ", "
            << crossHair->z;
    }
}

TEST_F(SimulatorLoopTest, ATouchTappedDuringTheCooldownTouchesTheSpotWhenItEnds) {
    Content().gameManager->interactionCooldown = 1.0F;
    // Starts a cooldown of 1 s now, so that T, down for a single frame, falls well inside it. The
    // 80 frames that follow last 1.33 s.
    Content().gameManager->UpdateLastInteractionTime();
    platform::DesktopInputState t;
    t.SetHeld(DesktopKey::t, true);
    session->Step(t, FRAME, true);
    Frames(80);
    ASSERT_TRUE(Content().alignmentManager->GetFloorHeightSet());
    // By the time the floor is set T has long been let go, so the tip has to be held at the
    // touched spot until then.
    EXPECT_NEAR(Content().floor->GetPosition().y, 0.0F, 0.01F) << "the tip had left the spot";
}

TEST_F(SimulatorLoopTest, AKeyTappedDuringTheCooldownActsWhenItEnds) {
    // A menu operation restarts the cooldown; V right after it used to be lost.
    Tap({DesktopKey::t});
    Content().gameManager->interactionCooldown = 1.0F;
    Content().gameManager->SetCreationMode(false);
    Content().gameManager->UpdateLastInteractionTime();
    platform::DesktopInputState v;
    v.SetHeld(DesktopKey::v, true);
    // V is down for this one frame only, while the cooldown has just begun, so demo mode can start
    // only if the press is remembered.
    session->Step(v, FRAME, true);
    Frames(80);  // past the cooldown and the press's grace
    EXPECT_TRUE(Content().gameManager->demoMode);
}

TEST_F(SimulatorLoopTest, AKeyThatCannotActSaysWhyOnTheContextLine) {
    struct Case {
        const char* name;
        std::function<void(SimulatorLoopTest&)> arrange;
        std::function<void(SimulatorLoopTest&)> press;
        const char* reason;  ///< Start of the context line afterwards.
    };
    // The key is captured by value, because the returned function runs after this call has ended.
    const auto tap = [](DesktopKey key) { return [key](SimulatorLoopTest& t) { t.Tap({key}); }; };
    // The flags say what is there: demoWithout(true, false) has a person but no exits, and
    // demoWithout(true, true) has both.
    const auto demoWithout = [](bool people, bool exits) {
        return [people, exits](SimulatorLoopTest& t) {
            t.Tap({DesktopKey::t});
            if (people) {
                t.Content().characterManager->RecreateCharacter(
                    {0.0F, 0.0F, 2.0F}, platform::Quat::Identity(), platform::Vec3::One());
            }
            if (exits) {
                t.Content().characterManager->AddDestination({2.5F, 0.0F, 0.3F}, false);
            }
            t.Content().gameManager->SetCreationMode(false);
            t.Tap({DesktopKey::v});
        };
    };
    const auto floorSet = [](SimulatorLoopTest& t) { t.Tap({DesktopKey::t}); };
    const Case cases[] = {
        {"V in creation mode", floorSet, tap(DesktopKey::v), "V: demo mode starts from the exits step"},
        {"Space in demo mode without people", demoWithout(false, false), tap(DesktopKey::space),
         "Space: no people to run"},
        {"Space in demo mode without exits", demoWithout(true, false), tap(DesktopKey::space),
         "Space: no exits for the people to run to"},
        {"Space once the run is on", demoWithout(true, true),
         [](SimulatorLoopTest& t) {
             t.Tap({DesktopKey::space});
             // The first tap starts the run, and the second is the one that gets the reason.
             t.Tap({DesktopKey::space});
         },
         "Space: the run has started already"},
        {"G in demo mode away from any trail", demoWithout(true, true), tap(DesktopKey::g),
         "G: the menu opens outside demo mode"},
        {"M in demo mode", demoWithout(true, true), tap(DesktopKey::m), "M: the option button"},
        {"a click outside demo mode", floorSet, [](SimulatorLoopTest& t) { t.Click(); },
         "Left click: fires and arcades are placed in demo mode"},
        {"2 with nothing under the cross-hair to edit", floorSet, tap(DesktopKey::digit2),
         "2: aim at an obstacle to edit it"},
        {"Space with the cross-hair off the floor",
         [](SimulatorLoopTest& t) {
             t.Tap({DesktopKey::t});
             t.session->GetInput().SetHead({0.0F, 1.6F, 0.0F}, 0.0F, -30.0F);  // at the ceiling
             t.Frames(2);
         },
         tap(DesktopKey::space), "Space: the cross-hair is not on the floor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.reset();
        SetUp();
        c.arrange(*this);
        c.press(*this);
        const std::string line = session->GetView().BuildContent().contextLine;
        EXPECT_EQ(line.rfind(c.reason, 0), 0U) << line;
    }
}

TEST_F(SimulatorLoopTest, SpaceThatSetsAHeightAboveTheFloorActsWithoutSayingItCannot) {
    Tap({DesktopKey::t});
    Content().characterManager->EnterCharacterCreationMode();
    Tap({DesktopKey::space});  // a person 1.6 m ahead; its height is set where the gaze meets its capsule
    // A level gaze does not meet the floor, but it meets the person's capsule, so the next press
    // still has something to act on.
    session->GetInput().SetHead({0.0F, 1.6F, 0.0F}, 0.0F, 0.0F);
    Frames(2);
    Tap({DesktopKey::space});
    // The adjustment being over shows that the press was taken, so the context line must not claim
    // otherwise.
    ASSERT_FALSE(Content().characterManager->GetHeightAdjustmentInProgress());
    EXPECT_EQ(Content().characterManager->characters.size(), 1U);
    const std::string line = session->GetView().BuildContent().contextLine;
    EXPECT_EQ(line.find("not on the floor"), std::string::npos) << line;
}

TEST_F(SimulatorLoopTest, TheSavePageSaysPeopleAreSavedWhereTheyStandAndPutsThemBack) {
    Tap({DesktopKey::t});
    CharacterManager& characters = *Content().characterManager;
    characters.RecreateCharacter({0.0F, 0.0F, 2.0F}, platform::Quat::Identity(), platform::Vec3::One());
    Frames(2);
    platform::Node& person = *characters.characters.front().Get();
    UIManager& ui = *Content().uiManager;
    const platform::NodeHandle note = ui.movedPeopleNote;
    ui.SetSaveLoadVisibility(true);
    ui.OnToggleSaveLoadMode(false);
    // The menu has not been opened yet, so only the note's own flag is asked; after G has opened
    // it, the whole hierarchy has to be active.
    EXPECT_FALSE(note.Get()->IsActiveSelf()) << "nobody has moved yet";
    ui.SetSaveLoadVisibility(false);

    person.SetPosition({2.4F, 0.0F, 0.3F});  // where a run left them, at the door
    Tap({DesktopKey::g});
    ui.SetSaveLoadVisibility(true);
    Frames(1);
    ASSERT_TRUE(note.Get()->IsActiveInHierarchy());
    std::string text;
    platform::Button* back = nullptr;
    // Keeps the first label text that is not empty and the last button found, so the note's
    // sentence has to come before the button's caption in the hierarchy.
    note.Get()->VisitHierarchy([&](platform::Node& node) {
        if (const auto* label = node.GetComponent<platform::TextLabel>(); label != nullptr && text.empty()) {
            text = label->text;
        }
        if (auto* button = node.GetComponent<platform::Button>()) {
            back = button;
        }
    });
    EXPECT_NE(text.find("saved where they stand"), std::string::npos) << text;
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Click());
    Frames(2);
    // The button returns the person to the spot given to RecreateCharacter.
    EXPECT_LT(platform::Vec3::Distance(person.GetPosition(), {0.0F, 0.0F, 2.0F}), 0.05F);
    EXPECT_FALSE(note.Get()->IsActiveSelf());
}

TEST_F(SimulatorLoopTest, LooksAndTracesAreKeptAcrossStartsInTheDataFolder) {
    const std::filesystem::path file = data.Path() / MenuSettingsFile::FILE_NAME;
    Frames(2);
    EXPECT_FALSE(std::filesystem::exists(file)) << "written before any change";
    // As clicks on the menu would: spheres 40 % transparent, sphere ghosts with their own length.
    Content().menu.sphereToggle.Get()->SetIsOn(true);
    // Transparency and opacity are opposites: 0.4 here becomes an opacity of 1 - 0.4 = 0.6 and the
    // label 40%.
    Content().uiManager->sphereTransparencySlider.Get()->SetValue(0.4F);
    Content().menu.sphereGhostToggle.Get()->SetIsOn(true);
    Content().uiManager->traceLengthSlider.Get()->SetValue(0.5F);
    Content().uiManager->traceTransparencySlider.Get()->SetValue(0.3F);
    Frames(2);
    // Checked while the session still runs, so the file has to be written during the frames and
    // not just at shutdown.
    ASSERT_TRUE(std::filesystem::exists(file));

    session.reset();
    SetUp();  // the next start, on the same data folder
    const CharacterManager& characters = *Content().characterManager;
    EXPECT_EQ(characters.activeVisualization, CharacterManager::VisualizationMode::sphere);
    EXPECT_NEAR(characters.currentMaterialOpacity, 0.6F, 1e-5F);
    EXPECT_EQ(characters.activeTrace, CharacterManager::TraceMode::ghostSphere);
    EXPECT_TRUE(Content().menu.sphereToggle.Get()->IsOn());
    EXPECT_FALSE(Content().menu.trailToggle.Get()->IsOn());
    EXPECT_NEAR(Content().uiManager->traceLengthSlider.Get()->GetValue(), 0.5F, 1e-5F);
    EXPECT_NEAR(Content().uiManager->traceTransparencySlider.Get()->GetValue(), 0.3F, 1e-5F);
    EXPECT_EQ(Content().uiManager->sphereTransparencyText.Get()->text, "40%");
}

TEST_F(SimulatorLoopTest, AnUnreadableSettingsFileIsIgnoredWithANotice) {
    // Three kinds of bad content: text that is not JSON, JSON whose top level is not an object,
    // and an object with a string in place of a number.
    for (const char* text : {"{ not json", "[1, 2]", R"({"humanoidTransparency": "half"})"}) {
        SCOPED_TRACE(text);
        // The session is closed before the file is overwritten, so it cannot write its own
        // settings over the text.
        session.reset();
        { std::ofstream(data.Path() / MenuSettingsFile::FILE_NAME) << text; }
        SetUp();
        EXPECT_EQ(Content().characterManager->activeVisualization,
                  CharacterManager::VisualizationMode::humanoid);
        EXPECT_NEAR(Content().characterManager->currentMaterialOpacity, 1.0F, 1e-5F);
        // The notice has to outlast the 20 frames that SetUp runs after the start.
        const std::string notice = session->GetView().BuildContent().notice;
        EXPECT_EQ(notice.rfind("Menu settings not read", 0), 0U) << notice;
    }
}

}  // namespace
}  // namespace roomevac
