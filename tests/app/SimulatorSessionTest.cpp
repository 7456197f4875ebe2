/*
 * Plays simulator sessions against an offscreen target by handing key and mouse states to Step,
 * then reads the outcome from the status text, the scene's nodes, the view's content and the files
 * written. The drawing target is shared by the whole suite, while the session and its two
 * temporary folders are new for each test. Time moves only through Step, in frames of fixed
 * length, so a test decides exactly how long a key is down. A key state lasts for the one Step it
 * is passed to; the empty state of the next frame is the release.
 */
#include "app/SimulatorSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "alignment/AlignmentManager.h"
#include "app/SimulatorView.h"
#include "characters/CharacterManager.h"
#include "core/GameManager.h"
#include "gfx/GfxUnavailableError.h"
#include "gfx/OffscreenTarget.h"
#include "platform/scene/Log.h"
#include "platform/scene/Node.h"
#include "platform/storage/TempDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetRect.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "scene/DefaultScene.h"
#include "scene/PassthroughRoom.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using platform::DesktopKey;

constexpr float FRAME = 1.0F / 60.0F;
constexpr float COOLDOWN = 0.2F;          ///< Shorter than the scene's, to keep the test quick, seconds.
// 20 frames of 1/60 s are about 0.33 s, against a cooldown of 0.2 s. Raising COOLDOWN means
// raising this too, or a second tap may be ignored.
constexpr int FRAMES_PAST_COOLDOWN = 20;  ///< Longer than COOLDOWN and the touch's linger.

/// The simulator without a window, drawn offscreen, played key by key as the window hands them over.
class SimulatorSessionTest : public ::testing::Test {
protected:
    // Leaves target null when drawing is unavailable, which SetUp turns into a skip. Another kind
    // of exception is not caught here and fails the suite.
    static void SetUpTestSuite() {
        try {
            target = std::make_unique<gfx::OffscreenTarget>(320, 180, 1);
        } catch (const gfx::GfxUnavailableError& error) {
            skipReason = error.what();
        }
    }
    static void TearDownTestSuite() { target.reset(); }

    // Both folders are declared before the session, so the session is destroyed first, while its
    // folders still exist.
    platform::TempDirectory data;
    platform::TempDirectory pictures;
    std::unique_ptr<SimulatorSession> session;

    // After a skip the session stays null; GoogleTest then leaves out the test body, so nothing
    // dereferences it.
    void SetUp() override {
        if (target == nullptr) {
            GTEST_SKIP() << "no offscreen drawing on this machine: " << skipReason;
        }
        session = std::make_unique<SimulatorSession>(*target, data.Path(), pictures.Path());
        session->GetInput().SetHead({0.0F, 1.6F, 0.0F}, 0.0F, 45.0F);  // looking down at the floor ahead
        // Replaced before the frames below run, so that they are enough to outlast the cooldown
        // and the test's first tap is taken.
        Content().gameManager->interactionCooldown = COOLDOWN;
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
        // The first empty frame after this one releases the keys, so two taps of the same key
        // count as two presses.
        session->Step(state, FRAME, true);
        Frames(FRAMES_PAST_COOLDOWN);
    }
    [[nodiscard]] DefaultScene& Content() { return session->GetContent(); }
    [[nodiscard]] std::string Status() { return Content().statusTextManager->text->text; }

    static inline std::unique_ptr<gfx::OffscreenTarget> target;
    static inline std::string skipReason;
};

TEST_F(SimulatorSessionTest, ATouchTapSetsTheFloorOnTheRoomsFloor) {
    // The virtual floor starts off the room's; the touch puts the tip where the room's floor is seen.
    ASSERT_FALSE(Content().alignmentManager->GetFloorHeightSet());
    Tap({DesktopKey::t});
    EXPECT_TRUE(Content().alignmentManager->GetFloorHeightSet());
    EXPECT_NEAR(Content().floor->GetPosition().y, 0.0F, 0.01F);
    EXPECT_EQ(Status(), "Obstacle placement\nfront left corner");
    // Let go, the tip goes back to the hand.
    EXPECT_FALSE(session->GetInput().tipTarget.has_value());
}

// Four touches in all: the first sets the floor and brings up point 1/3, the next two lead to 3/3,
// and the fourth takes the last point. Space then carries out the alignment.
TEST_F(SimulatorSessionTest, TheRoomAlignmentStartsWithNAndTakesOneTouchPerPoint) {
    Tap({DesktopKey::n});
    Tap({DesktopKey::t});
    EXPECT_EQ(Status(), "Object align position 1/3");
    Tap({DesktopKey::t});
    Tap({DesktopKey::t});
    EXPECT_EQ(Status(), "Object align position 3/3");
    Tap({DesktopKey::t});
    EXPECT_EQ(Status(), "Execute object alignment");
    Tap({DesktopKey::space});
    EXPECT_EQ(Status(), "Obstacle placement\nfront left corner");
    EXPECT_TRUE(Content().alignmentManager->alignmentTarget.Get()->IsActiveInHierarchy());
}

TEST_F(SimulatorSessionTest, WithoutNTheAlignmentIsSkippedAndItsModelHidden) {
    const platform::Node* model = Content().alignmentManager->alignmentTarget.Get();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsActiveInHierarchy());
    Tap({DesktopKey::t});
    EXPECT_EQ(Status(), "Obstacle placement\nfront left corner");
}

TEST_F(SimulatorSessionTest, GOpensTheMenuUntilPressedAgainAndTheMouseThenAimsAtIt) {
    Tap({DesktopKey::t});
    // Looks the node up again at each call, so it reports the state after the latest Step.
    const auto menuShown = [&] { return Content().uiManager->controllerUI.Get()->IsActiveInHierarchy(); };
    session->GetInput().SetHead({0.0F, 1.6F, 0.0F}, -20.0F, 25.0F);  // towards the menu on the left hand
    Tap({DesktopKey::g});
    EXPECT_TRUE(menuShown());
    EXPECT_TRUE(session->GetInput().freeAim);
    // Held by value, so it keeps the direction from before the mouse moved.
    const platform::Vec3 forward = session->GetInput().GetHeadPose().Forward();
    platform::DesktopInputState mouse;
    mouse.mouseDelta = {40.0F, 0.0F};
    session->Step(mouse, FRAME, true);
    // One more frame without mouse movement, so that a turn applied a frame late would show as
    // well.
    session->Step({}, FRAME, true);
    EXPECT_EQ(session->GetInput().GetHeadPose().Forward(), forward) << "the mouse turned the head";
    Tap({DesktopKey::g});
    EXPECT_FALSE(menuShown());
}

TEST_F(SimulatorSessionTest, WhileTheMenuIsOpenAClickPressesTheControlUnderTheCrossHair) {
    Tap({DesktopKey::t});
    Tap({DesktopKey::g});
    const platform::Button& button = *Content().menu.placeCharactersButton.Get();
    const platform::Node& node = button.GetNode();
    const platform::Vec2 centre = platform::WidgetRect::Of(button).centre;
    // The button's centre lies in its own plane, hence z = 0 before the change to world space.
    // Within this test the name hides the fixture's drawing target.
    const platform::Vec3 target = node.TransformPoint({centre.x, centre.y, 0.0F});
    // The mouse moves the aim, not the head (which carries the menu's hand), onto the button.
    const platform::Pose head = session->GetInput().GetHeadPose();
    // Direction to the button as seen from the head: +z is straight ahead, so a button dead ahead
    // gives (0, 0, 1) and needs no mouse movement.
    const platform::Vec3 look = head.rotation.Inverse() * (target - head.position).Normalized();
    constexpr float DEGREES = 180.0F / 3.14159265F;
    const float sensitivity = session->GetInput().lookSensitivity;
    platform::DesktopInputState aim;
    // Yaw comes from x and z, pitch from -y because looking down counts as positive. Dividing by
    // the sensitivity turns degrees into mouse travel: 30 degrees at a sensitivity of 0.1 would be
    // 300. The angles start from the head's forward direction, so the mouse must not have moved
    // earlier in the test.
    aim.mouseDelta = {std::atan2(look.x, look.z) * DEGREES / sensitivity,
                      std::asin(-look.y) * DEGREES / sensitivity};
    session->Step(aim, FRAME, true);
    Frames(2);
    // Aiming alone must not press the button, otherwise the check after the click would prove
    // nothing.
    ASSERT_FALSE(Content().characterManager->GetCreationMode());

    platform::DesktopInputState click;  // pressed and let go within the frame
    click.SetHeld(platform::DesktopMouseButton::left, true);
    session->Step(click, FRAME, true);
    Frames(2);
    EXPECT_TRUE(Content().characterManager->GetCreationMode());
}

// The second picture must get a number of its own instead of replacing the first, and the notice
// must contain the full path of the latest one.
TEST_F(SimulatorSessionTest, F12WritesNumberedScreenshotsAndTellsWhere) {
    Tap({DesktopKey::f12});
    Tap({DesktopKey::f12});
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures.Path() / "roomevac-screenshot-1.png"));
    ASSERT_TRUE(session->GetLastScreenshot().has_value());
    EXPECT_EQ(session->GetLastScreenshot()->filename(), "roomevac-screenshot-2.png");
    EXPECT_NE(session->GetView().BuildContent().notice.find(session->GetLastScreenshot()->string()),
              std::string::npos);
}

TEST_F(SimulatorSessionTest, F3ShowsAndHidesTheWholeFrameBesideTheSimulationAndTheDrawing) {
    EXPECT_FALSE(session->GetView().BuildContent().frameMilliseconds.has_value());
    Tap({DesktopKey::f3});
    // A copy, so the three times below belong to the same moment.
    const auto times = session->GetView().BuildContent().frameMilliseconds;
    ASSERT_TRUE(times.has_value());
    EXPECT_GT(times->simulation, 0.0F);
    EXPECT_GT(times->drawing, 0.0F);
    EXPECT_GT(times->whole, 0.0F);
    Tap({DesktopKey::f3});
    EXPECT_FALSE(session->GetView().BuildContent().frameMilliseconds.has_value());
}

// The folder went away while the simulator ran: F12 makes it again rather than failing.
TEST_F(SimulatorSessionTest, F12MakesTheScreenshotFolderIfItIsGone) {
    // Removes the folder itself and not just its contents, so the session has to create it before
    // writing.
    std::filesystem::remove_all(pictures.Path());
    Tap({DesktopKey::f12});
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures.Path() / "roomevac-screenshot-1.png"));
}

TEST_F(SimulatorSessionTest, WarningsAndErrorsOfTheSystemAreShownNotOnlyLogged) {
    platform::Log::Info("Nothing to see");
    platform::Log::Warning("Wrote save-data to file: /data/environment0.json");
    // The notice is read after a frame has run. Comparing the whole text also rules out the
    // information line being joined to the warning.
    Frames(1);
    EXPECT_EQ(session->GetView().BuildContent().notice, "Wrote save-data to file: /data/environment0.json");
}

}  // namespace
}  // namespace roomevac
