/*
 * Checks what the simulator's view draws by rendering the default scene into a small offscreen
 * target and reading the pixels back. Most checks draw two pictures that differ in one respect,
 * such as a hidden node or a disabled renderer, and count or compare the pixels that changed. Tick
 * advances the scene without drawing and Draw renders without a call to Tick, so a test can alter
 * a node and draw it before the scene's update runs again. World points are turned into pixels
 * after a Draw, so that they match the camera of that picture. The target is shared by the suite;
 * the scene, its content and the view are built anew for each test.
 */
#include "app/simulator/SimulatorView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "alignment/AlignmentManager.h"
#include "app/common/OverviewSubjects.h"
#include "app/simulator/ContextLine.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "core/GameManager.h"
#include "environment/FireManager.h"
#include "gfx/GfxUnavailableError.h"
#include "gfx/OffscreenTarget.h"
#include "gfx/RgbaImage.h"
#include "gfx/SceneRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/storage/TempDirectory.h"
#include "platform/ui/Image.h"
#include "platform/ui/LineChart.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "rewind/Rewindable.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using platform::Vec3;

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;
constexpr float FRAME = 1.0F / 60.0F;

// Sum of the differences in red, green and blue, leaving out alpha. With (0.2, 0.5, 0.1) and (0.3,
// 0.3, 0.1) it is 0.1 + 0.2 + 0 = 0.3; channels from 0 to 1 give at most 3.
float ColorDistance(const platform::Rgba& a, const platform::Rgba& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

/// Pixels of the rows `fromRow`..`toRow` (excluded) that differ between two pictures of one size.
int DifferingPixels(const gfx::RgbaImage& a, const gfx::RgbaImage& b, int fromRow = 0, int toRow = HEIGHT) {
    int count = 0;
    for (int y = fromRow; y < toRow; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // The threshold applies to the sum of the channels: 0.03 in each makes 0.09 and does
            // not count, 0.04 in each makes 0.12 and does.
            count += ColorDistance(a.At(x, y), b.At(x, y)) > 0.1F ? 1 : 0;
        }
    }
    return count;
}

// False for a point without a pixel. The upper bounds are excluded, so a position that passes can
// be cut to whole numbers and used as an index into the picture.
bool InPicture(const std::optional<platform::Vec2>& pixel) {
    return pixel.has_value() && pixel->x >= 0.0F && pixel->x < WIDTH && pixel->y >= 0.0F && pixel->y < HEIGHT;
}

/// The default scene with the desktop input, drawn offscreen by the simulator's view; skipped on a
/// machine without offscreen drawing.
class SimulatorViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            target = std::make_unique<gfx::OffscreenTarget>(WIDTH, HEIGHT, 1);
        } catch (const gfx::GfxUnavailableError& error) {
            skipReason = error.what();
        }
    }
    static void TearDownTestSuite() { target.reset(); }

    platform::TempDirectory data;
    // Shared with the content built below, so what a test sets here is what the scene reads.
    std::shared_ptr<platform::DesktopSimulatorXrInput> input =
        std::make_shared<platform::DesktopSimulatorXrInput>();
    platform::Scene scene;
    // Its initializer uses data, input and scene, which therefore have to be declared above it.
    DefaultScene content = DefaultScene::Build(scene, {input, {}, data.Path()});
    // Built in SetUp from the target and the members above; declared last, it is destroyed before
    // them.
    std::unique_ptr<SimulatorView> view;

    void SetUp() override {
        if (target == nullptr) {
            GTEST_SKIP() << "no offscreen drawing on this machine: " << skipReason;
        }
        view = std::make_unique<SimulatorView>(*target, scene, content, *input);
        // Keeps the help out of the pictures, where it would cover part of what the tests compare.
        view->help = gfx::ControlsOverlay::Help::hidden;
        Tick();
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME);
        }
    }
    gfx::RgbaImage Draw() {
        view->Draw(FRAME);
        return target->ReadPixels();
    }
    [[nodiscard]] std::optional<platform::Vec2> Pixel(const Vec3& world) {
        return view->GetRenderer().WorldToPixel(world);
    }

    static inline std::unique_ptr<gfx::OffscreenTarget> target;
    static inline std::string skipReason;
};

TEST_F(SimulatorViewTest, PanelsAreDrawnOverTheStandInRoom) {
    // Close to the back wall and facing it: the head-up panels hang behind the wall.
    input->SetHead({0.0F, 1.6F, -1.0F}, 180.0F);
    Tick();
    const platform::Node* hud = scene.FindNode("Hud");
    ASSERT_NE(hud, nullptr);
    const auto* statusImage = scene.FindNode("StatusCanvas")->GetComponent<platform::Image>();
    const Vec3 statusPanel =
        hud->TransformPoint({statusImage->anchoredPosition.x, statusImage->anchoredPosition.y, 0.0F});
    ASSERT_LT(statusPanel.z, -1.5F) << "the panel is not behind the wall";

    const gfx::RgbaImage over = Draw();
    const auto pixel = Pixel(statusPanel);
    ASSERT_TRUE(InPicture(pixel));
    // With no layer treated as background, the wall takes part in the depth test and covers the
    // panel behind it. That gives the wall's own colour at the same pixel for comparison.
    view->GetRenderer().backgroundLayerMask = 0;  // the room as an ordinary mesh
    const gfx::RgbaImage hidden = Draw();

    const int x = static_cast<int>(pixel->x);
    const int y = static_cast<int>(pixel->y);
    const platform::Rgba wall = hidden.At(x, y);
    const platform::Rgba panel = over.At(x, y);
    EXPECT_GT(ColorDistance(panel, wall), 0.3F);
    // A difference alone could come from either side, so the sum of the channels also tells that
    // the darker of the two is the panel.
    EXPECT_LT(panel.r + panel.g + panel.b, wall.r + wall.g + wall.b) << "the dark panel is not in front";
}

TEST_F(SimulatorViewTest, MessagesAreDrawnOverTheHeldMenu) {
    content.statusTextManager->ShowSuccessMessage("Saved");
    Tick();
    const platform::Node* hud = scene.FindNode("Hud");
    platform::Node* menu = &content.menu.quitButton.Get()->GetNode();  // hidden: found from a control
    // Climbs from the button to the menu's root by name; if no ancestor has that name the loop
    // ends with null, which the check below reports.
    while (menu != nullptr && menu->GetName() != "ControllerMenu") {
        menu = menu->GetParent();
    }
    platform::Node* message = scene.FindNode("SuccessPanel");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->IsActiveInHierarchy());
    // A point of the message's backdrop away from its text, and the menu held halfway in front of it.
    const Vec3 onMessage = hud->TransformPoint({250.0F, -190.0F, 0.0F});
    const Vec3 eye = hud->GetParent()->GetPosition();  // the head
    menu->SetActive(true);
    // Halfway along the line from the eye to the message point and turned like the head-up
    // display, so the menu covers that very pixel. No tick follows before drawing, so the scene's
    // update cannot move it away.
    menu->SetPositionAndRotation(eye + (onMessage - eye) * 0.5F, hud->GetRotation());

    const gfx::RgbaImage over = Draw();
    const auto pixel = Pixel(onMessage);
    ASSERT_TRUE(InPicture(pixel));
    // Without onTop the nearer menu wins, which proves that the menu really was in front in the
    // first picture.
    message->GetComponent<platform::Image>()->onTop = false;  // as the menu's own widgets are drawn
    const gfx::RgbaImage behind = Draw();

    const int x = static_cast<int>(pixel->x);
    const int y = static_cast<int>(pixel->y);
    const platform::Rgba shown = over.At(x, y);
    const platform::Rgba menuColour = behind.At(x, y);
    EXPECT_GT(ColorDistance(shown, menuColour), 0.15F) << "the menu hides the message";
    EXPECT_GT(shown.g, shown.r + 0.1F) << "not the message's green";
    EXPECT_LT(menuColour.g, menuColour.r + 0.1F) << "the menu is not in front of the message";
}

TEST_F(SimulatorViewTest, TheVirtualFloorShowsItsHeightWithoutTintingTheRoom) {
    // Before the floor is set it follows the controller tip, at hand height here.
    ASSERT_GT(content.floor->GetPosition().y, 0.5F);
    auto* floorVisual = content.floor->GetComponent<platform::MeshRenderer>();
    ASSERT_NE(floorVisual, nullptr);
    const gfx::RgbaImage withFloor = Draw();
    // Disables just the renderer; the floor node keeps its place and no tick runs, so the two
    // pictures differ in the floor's drawing alone.
    floorVisual->SetEnabled(false);
    const gfx::RgbaImage without = Draw();

    const int changed = DifferingPixels(withFloor, without);
    std::cout << "pixels the virtual floor changes: " << changed << " of " << WIDTH * HEIGHT << "\n";
    // Of 57600 pixels, more than 576 must change for the floor to be noticed, and fewer than 7200
    // for the room to stay visible.
    EXPECT_GT(changed, WIDTH * HEIGHT / 100) << "the floor's height is not shown";
    EXPECT_LT(changed, WIDTH * HEIGHT / 8) << "the floor covers the room";
}

TEST_F(SimulatorViewTest, TheOverviewFramesTheRoomAndEveryPerson) {
    content.alignmentManager->SetFloorHeightTo(0.0F);
    // In the corners, under the table and outside the room.
    for (const Vec3& place :
         {Vec3{-2.7F, 0.0F, 3.3F}, Vec3{2.7F, 0.0F, -1.2F}, Vec3{0.0F, 0.0F, 1.6F}, Vec3{6.0F, 0.0F, 7.0F}}) {
        content.characterManager->RecreateCharacter(place, platform::Quat::Identity(), Vec3::One());
    }
    Tick(3);
    view->ToggleOverview();
    // Drawn before the pixel checks, so that those use the overview's camera, and kept as the
    // reference picture with all four persons in it.
    const gfx::RgbaImage all = Draw();
    for (const Vec3& corner : OverviewSubjects::Of(scene)) {
        EXPECT_TRUE(InPicture(Pixel(corner))) << corner.x << ", " << corner.y << ", " << corner.z;
    }
    ASSERT_EQ(content.characterManager->characters.size(), 4U);
    for (const platform::NodeHandle& handle : content.characterManager->characters) {
        platform::Node& person = *handle.Get();
        person.SetActive(false);
        const gfx::RgbaImage without = Draw();
        // Shown again before the next person is tested, so that the following picture lacks one
        // person and not two.
        person.SetActive(true);
        EXPECT_GT(DifferingPixels(all, without), 10)
            << "the person at " << person.GetPosition().x << ", " << person.GetPosition().z << " is not seen";
    }
}

TEST_F(SimulatorViewTest, TheContextLineChangesWithTheMode) {
    const gfx::RgbaImage floorStep = Draw();
    content.alignmentManager->SetFloorHeightTo(0.0F);
    Tick();
    const gfx::RgbaImage obstacles = Draw();
    // The context line sits at the bottom; the rest of the picture is alike.
    EXPECT_GT(DifferingPixels(floorStep, obstacles, HEIGHT - 30, HEIGHT), 40);

    // One line per mode and step, each naming its key.
    std::set<std::string> lines;
    // Checks that the line contains the key and has not come up before. The second check matters
    // because "Space" occurs in several of the lines, so finding it would not tell the modes
    // apart.
    const auto expectLine = [&](const std::string& key) {
        const std::string line = ContextLine::For(content);
        EXPECT_NE(line.find(key), std::string::npos) << line;
        EXPECT_TRUE(lines.insert(line).second) << "repeated: " << line;
    };
    // The flags are set directly and no tick runs in between, since the line is worked out from
    // the content at the moment of the call. Each step builds on the state left by the one before,
    // so their order matters.
    content.alignmentManager->floorHeightSet = false;
    expectLine("T touches the floor");
    content.alignmentManager->floorHeightSet = true;
    expectLine("Space");  // obstacle corner
    content.characterManager->EnterCharacterCreationMode();
    expectLine("Space places a person");
    content.gameManager->SetCreationMode(false);
    expectLine("V enters demo mode");
    content.gameManager->demoMode = true;
    expectLine("Space starts the run");
    // Demo mode is left before the menu opens, so the last line is due to the menu alone.
    content.gameManager->demoMode = false;
    content.uiManager->SetVisibility(true);
    expectLine("click a control");
}

TEST_F(SimulatorViewTest, APersonBeingSizedShowsItsHeightInMetres) {
    content.alignmentManager->SetFloorHeightTo(0.0F);
    content.characterManager->EnterCharacterCreationMode();
    input->SetHead({0.0F, 1.6F, 0.0F}, 0.0F, 40.0F);  // looking down at the floor ahead
    // 70 frames are about 1.17 s.
    Tick(70);                                         // past the start's cooldown
    platform::DesktopInputState press;
    press.SetHeld(platform::DesktopKey::space, true);
    input->SetInputState(press);
    Tick();
    // The empty state lets the key go, so the check below holds after a short tap and not just
    // while the key is down.
    input->SetInputState({});
    Tick();
    ASSERT_TRUE(content.characterManager->GetHeightAdjustmentInProgress());

    // The picture itself is not needed; drawing puts the view on the current head position before
    // the label's pixel is asked for.
    Draw();
    const auto labels = view->BuildContent().labels;
    ASSERT_EQ(labels.size(), 1U);
    EXPECT_NE(labels.front().text.find(" m"), std::string::npos) << labels.front().text;
    EXPECT_TRUE(InPicture(labels.front().pixel));
}

TEST_F(SimulatorViewTest, TheResultsStayClearOfTheCrossHairShowOnePageAndCoverTheFire) {
    content.alignmentManager->SetFloorHeightTo(0.0F);
    Tick();
    StatusTextManager& status = *content.statusTextManager;
    const gfx::RgbaImage before = Draw();
    status.ShowTimer(12.5F);
    // Four people leaving at 1, 2, 3 and 4 seconds, which is why the last tick reads "4.0" on the
    // time axis and "4" on the people axis.
    status.ShowEgressPage({{1.0F, 1.0F}, {2.0F, 2.0F}, {3.0F, 3.0F}, {4.0F, 4.0F}}, 3, 4.0F);
    Tick();
    const gfx::RgbaImage timePage = Draw();
    // Nothing of the panel at the cross-hair, which stays on what the user aims at.
    const int middleX = WIDTH / 2;
    const int middleY = HEIGHT / 2;
    // Reads the single pixel (160, 90); the check after it makes sure that the page was drawn
    // somewhere else.
    EXPECT_LT(ColorDistance(timePage.At(middleX, middleY), before.At(middleX, middleY)), 0.05F);
    EXPECT_GT(DifferingPixels(before, timePage), 200) << "the elapsed time is not shown";

    // The second page alone: the time's backdrop does not show through it.
    status.timerPageTimer = 0.0F;  // the time's page is over
    Tick();
    ASSERT_TRUE(status.egressPage.Get()->IsActiveInHierarchy());
    const platform::Node* timeBackdrop = status.timerParent.Get();
    // Asks about the Image component and not the node, because timerParent has to stay active for
    // the results to be shown.
    EXPECT_FALSE(timeBackdrop->GetComponent<platform::Image>()->IsActiveAndEnabled());
    const gfx::RgbaImage egress = Draw();
    const platform::LineChart& chart = *status.egressChart.Get();
    EXPECT_EQ(chart.xLabel, "seconds since the start");
    EXPECT_EQ(chart.yLabel, "people out");
    ASSERT_EQ(chart.xTicks.size(), 3U);
    EXPECT_EQ(chart.xTicks.back().text, "4.0");
    EXPECT_EQ(chart.yTicks.back().text, "4");
    platform::LineChart& shownChart = *status.egressChart.Get();
    // Takes the ticks and labels out and leaves the chart without them, so the next picture
    // differs from the last by the numbers and words alone. They are put back afterwards for the
    // pictures that follow.
    const auto xTicks = std::exchange(shownChart.xTicks, {});
    const auto yTicks = std::exchange(shownChart.yTicks, {});
    const std::string xLabel = std::exchange(shownChart.xLabel, {});
    const std::string yLabel = std::exchange(shownChart.yLabel, {});
    const gfx::RgbaImage unnumbered = Draw();
    EXPECT_GT(DifferingPixels(egress, unnumbered), 40) << "no numbers or labels drawn on the axes";
    shownChart.xTicks = xTicks;
    shownChart.yTicks = yTicks;
    shownChart.xLabel = xLabel;
    shownChart.yLabel = yLabel;

    // A fire between the eye and the page (on an obstacle's top close by, say): its light does not
    // cover the page.
    input->SetHead({0.0F, 1.6F, 0.0F}, 0.0F, 45.0F);  // looking down at the floor ahead
    Tick();
    const platform::Node& page = *status.egressPage.Get();
    const Vec3 eye = content.head->GetPosition();
    // Unit vector from the eye to a point 140 units above the page's origin, along which the fire
    // is placed.
    const Vec3 along = (page.TransformPoint({0.0F, 140.0F, 0.0F}) - eye).Normalized();
    const gfx::RgbaImage panelNoFire = Draw();
    // Switching off timerParent takes the page out of the picture. Together with the fire this
    // gives four pictures, with and without either one; the two without fire must come first, as
    // the fire is not removed again.
    status.timerParent.Get()->SetActive(false);
    const gfx::RgbaImage noPanelNoFire = Draw();
    // 0.9 m from the eye along the line of sight, with the base 0.15 m lower.
    content.fireManager->PlaceFire(eye + along * 0.9F - Vec3{0.0F, 0.15F, 0.0F});
    // Half a second of scene time for the fire to burn before it is drawn.
    Tick(30);
    const gfx::RgbaImage noPanel = Draw();
    status.timerParent.Get()->SetActive(true);
    const gfx::RgbaImage withFire = Draw();
    // The page's backdrop is a little translucent: the fire may glimmer through it, dimmed, but not be
    // drawn over it at full light.
    int behindPage = 0;
    float throughPage = 0.0F;
    float bare = 0.0F;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            // What the fire adds at this pixel with the page away, which is the measure for what
            // may come through the page.
            const float fire = ColorDistance(noPanel.At(x, y), noPanelNoFire.At(x, y));
            const bool onPage = ColorDistance(panelNoFire.At(x, y), noPanelNoFire.At(x, y)) > 0.1F;
            // Counts pixels that both the fire and the page change; elsewhere the page has nothing
            // to hold back.
            if (fire > 0.1F && onPage) {
                ++behindPage;
                bare += fire;
                // Compares two pictures with the page present, leaving just the fire's share. A
                // pixel with 0.6 of bare fire and 0.2 through the page lets a third pass, below
                // the half allowed in total.
                throughPage += ColorDistance(withFire.At(x, y), panelNoFire.At(x, y));
            }
        }
    }
    // Also keeps the division below valid: at least 11 pixels with more than 0.1 each put bare
    // above 1.
    ASSERT_GT(behindPage, 10) << "the fire is not behind the page";
    std::cout << "fire light through the page: " << throughPage / bare << " of its own\n";
    EXPECT_LT(throughPage, 0.5F * bare) << "the fire is drawn over the page";
}

TEST_F(SimulatorViewTest, ARewindShowsTheMomentOfItsSnapshotUntilThePersonMovesOn) {
    content.alignmentManager->SetFloorHeightTo(0.0F);
    CharacterManager& characters = *content.characterManager;
    characters.RecreateCharacter({0.0F, 0.0F, 2.0F}, platform::Quat::Identity(), Vec3::One());
    // Three metres to the side of where the person stands, near enough to be reached in the run
    // below.
    characters.AddDestination({3.0F, 0.0F, 2.0F}, false);
    Tick();
    platform::Node& person = *characters.characters.front().Get();
    auto* rewindable = person.GetComponent<Rewindable>();
    ASSERT_NE(rewindable, nullptr);
    GameManager& game = *content.gameManager;
    game.demoMode = true;
    characters.StartFleeing();
    // 360 frames of 1/60 s make 6 s. The person must have arrived, so that the snapshots cover a
    // finished run.
    Tick(72 * 5);
    ASSERT_TRUE(person.GetComponent<Character>()->GetArrivalTime().has_value());
    const platform::Node& moment = *content.statusTextManager->rewindMomentText.Get()->GetNode().GetParent();
    // Runs one frame before looking, because the display follows the state on the scene's update.
    // Each call therefore also moves the scene on by 1/60 s.
    const auto shown = [&] {
        Tick();
        return moment.IsActiveInHierarchy();
    };
    // The trail chosen, the person at a snapshot of the middle of its run.
    const int middle = rewindable->GetStateCount() / 2;
    // Needs at least four snapshots, so that the middle one differs from snapshot 1 used further
    // down.
    ASSERT_GT(middle, 1);
    game.currentRewindable = *rewindable;
    rewindable->ApplyStateAtIndex(middle);
    ASSERT_TRUE(shown());
    char expected[32];
    // The moment is the snapshot's index times the interval between snapshots: index 10 at 0.1 s
    // would read "Rewind: 1.00s".
    std::snprintf(expected, sizeof expected, "Rewind: %.2fs",
                  middle * static_cast<double>(rewindable->saveInterval));
    EXPECT_EQ(content.statusTextManager->rewindMomentText.Get()->text, expected);
    // Resumed, it walks on past that moment; arrived, it stands at its exit again.
    rewindable->HandleResumeOrHalt(true);
    EXPECT_FALSE(shown());
    // 216 frames, or 3.6 s, for the rest of the way; after that the person no longer counts as
    // resuming.
    Tick(72 * 3);
    EXPECT_FALSE(rewindable->GetResuming());
    EXPECT_FALSE(shown());
    // Rewound again, then demo mode left, or the run reset.
    rewindable->ApplyStateAtIndex(1);
    ASSERT_TRUE(shown());
    game.demoMode = false;
    EXPECT_FALSE(shown());
    // The person still stands at the snapshot, so returning to demo mode brings the moment back
    // without another rewind.
    game.demoMode = true;
    ASSERT_TRUE(shown());
    // Demo mode and the chosen trail are left as they are, so it is the reset alone that hides the
    // moment.
    characters.ResetCharacters();
    EXPECT_FALSE(shown());
    // The moment is already hidden; this checks that a frame without a chosen trail keeps it so.
    game.currentRewindable.Reset();
    EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace roomevac
