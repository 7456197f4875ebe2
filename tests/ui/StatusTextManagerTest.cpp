/*
 * Checks the texts a StatusTextManager writes and which of its panels are active as frames pass.
 * SetUp wires one manager to a status canvas, a timer panel with a second egress page, and
 * separate error and success panels, then runs a frame before the test begins. The show and hide
 * calls take effect at once, whereas page turns and the end of a message come with later frames.
 * The tests therefore advance the scene by exact numbers of 0.125 s frames and look at the panels
 * between them.
 */
#include "ui/StatusTextManager.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ManagerCollection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/LineChart.h"
#include "platform/ui/TextLabel.h"

namespace roomevac {
namespace {

/// Exact in binary, so message timers reach 0 exactly.
constexpr float FRAME = 0.125F;

class StatusTextManagerTest : public ::testing::Test {
protected:
    // Members are initialised in the order written, so the scene must stay first and each parent
    // must come before its children.
    platform::Scene scene;
    platform::Node& canvas = scene.CreateNode("Canvas");
    platform::TextLabel& text = canvas.AddComponent<platform::TextLabel>();
    platform::Node& timerParent = scene.CreateNode("Timer");
    platform::Node& errorParent = scene.CreateNode("Error");
    platform::TextLabel& errorText = errorParent.AddComponent<platform::TextLabel>();
    platform::Node& successParent = scene.CreateNode("Success");
    platform::TextLabel& successText = successParent.AddComponent<platform::TextLabel>();
    platform::Node& rewindIndicator = scene.CreateNode("RewindIndicator");
    // The time label sits below a first child without one.
    platform::TextLabel& timerText = scene.CreateNode("Text", &scene.CreateNode("Frame", &timerParent))
                                         .AddComponent<platform::TextLabel>();
    // The second page comes after the time label, so that the time stays the panel's first label.
    platform::Node& egressPage = scene.CreateNode("EgressPage", &timerParent);
    platform::TextLabel& egressText = egressPage.AddComponent<platform::TextLabel>();
    platform::LineChart& egressChart =
        scene.CreateNode("Chart", &egressPage).AddComponent<platform::LineChart>();
    // The manager has a node of its own outside the panels, so hiding a panel does not deactivate
    // the manager with it.
    StatusTextManager& status = scene.CreateNode("Managers").AddComponent<StatusTextManager>();

    void SetUp() override {
        status.canvas = canvas;
        status.text = text;
        status.timerParent = timerParent;
        status.errorParent = errorParent;
        status.errorText = errorText;
        status.successParent = successParent;
        status.successText = successText;
        status.rewindIndicator = rewindIndicator;
        status.egressPage = egressPage;
        status.egressText = egressText;
        status.egressChart = egressChart;
        // These panels start hidden, so finding one active later shows that a call opened it. The
        // canvas and the rewind indicator start active.
        timerParent.SetActive(false);
        egressPage.SetActive(false);
        errorParent.SetActive(false);
        successParent.SetActive(false);
        scene.Tick(FRAME);
    }
    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME);
        }
    }
};

TEST_F(StatusTextManagerTest, RegistersItself) {
    // SetUp does not assign this static pointer, so the manager has to have set it itself by the
    // end of the first frame.
    EXPECT_EQ(ManagerCollection::statusTextManager, &status);
}

TEST_F(StatusTextManagerTest, EachOperationShowsItsText) {
    // Pairs a call with the text it must leave behind. The function wrapper lets calls with and
    // without an argument share one table.
    struct Case {
        std::function<void(StatusTextManager&)> show;
        const char* expected;
    };
    // Obstacle position 3 and ShowObstaclePlacementHeight must agree on the same text, because the
    // step after the three corners is the height.
    const std::vector<Case> cases = {
        {[](StatusTextManager& s) { s.ShowAlignFloor(); }, "Align floor"},
        // The number shown is one more than the argument.
        {[](StatusTextManager& s) { s.ShowObjectAlignPosition(0); }, "Object align position 1/3"},
        {[](StatusTextManager& s) { s.ShowObjectAlignPosition(2); }, "Object align position 3/3"},
        {[](StatusTextManager& s) { s.ShowObjectAlignConfirm(); }, "Execute object alignment"},
        {[](StatusTextManager& s) { s.ShowObstaclePlacementPosition(0); },
         "Obstacle placement\nfront left corner"},
        {[](StatusTextManager& s) { s.ShowObstaclePlacementPosition(1); },
         "Obstacle placement\nfront right corner"},
        {[](StatusTextManager& s) { s.ShowObstaclePlacementPosition(2); },
         "Obstacle placement\nback right corner"},
        {[](StatusTextManager& s) { s.ShowObstaclePlacementPosition(3); }, "Obstacle placement\nheight"},
        {[](StatusTextManager& s) { s.ShowObstaclePlacementHeight(); }, "Obstacle placement\nheight"},
        {[](StatusTextManager& s) { s.ShowObstacleEditMode(); },
         "Obstacle edit mode.\nLeft stick for movement, right stick for rotation."},
        {[](StatusTextManager& s) { s.ShowCharacterCreationMode(); }, "Character creation mode"},
        {[](StatusTextManager& s) { s.ShowCharacterEditMode(); },
         "Character edit mode.\nLeft stick for movement, right stick for rotation."},
        {[](StatusTextManager& s) { s.ShowTargetSelection(); },
         "A/X: new goal, B/Y: reset\nOption: start/stop rewind"},
        {[](StatusTextManager& s) { s.ShowAnchorAlignmentPosition(); }, "Set room anchor position"},
        {[](StatusTextManager& s) { s.ShowAnchorAlignmentDone(); },
         "Room anchor\nDone, use menu to continue"},
    };
    // Hidden beforehand, so that a call which activated the canvas would be noticed after the
    // loop.
    canvas.SetActive(false);
    for (const Case& c : cases) {
        // The old text is put back for each case. Without it a call that wrote nothing could pass
        // when the case before expects the same text, as the two height cases do.
        text.text = "previous";
        c.show(status);
        EXPECT_EQ(text.text, c.expected);
    }
    // None of them shows the panel.
    EXPECT_FALSE(canvas.IsActiveSelf());
}

TEST_F(StatusTextManagerTest, TimerShowsTwoDecimalsAndHidesTheStatusPanel) {
    const std::vector<std::pair<float, std::string>> cases = {
        {12.5F, "Elapsed time:\n12.50s"},
        {0.0F, "Elapsed time:\n0.00s"},
        {3.14159F, "Elapsed time:\n3.14s"},
        {9.999F, "Elapsed time:\n10.00s"},  // rounded to the nearest hundredth
    };
    for (const auto& [time, expected] : cases) {
        // ShowTimer hides the canvas, so it is shown again in each round; otherwise the check
        // below would hold from the second round on without any effect of the call.
        canvas.SetActive(true);
        status.ShowTimer(time);
        EXPECT_EQ(timerText.text, expected);
        EXPECT_TRUE(timerParent.IsActiveSelf());
        EXPECT_FALSE(canvas.IsActiveSelf());
        status.HideTimer();
        EXPECT_FALSE(timerParent.IsActiveSelf());
    }
}

TEST_F(StatusTextManagerTest, EgressPageTakesTurnsWithTheTimeUntilTheTimerHides) {
    // 4 * 0.125 = 0.5 s per page, so Tick(4) lasts exactly one turn.
    status.timerPageDuration = 4 * FRAME;
    const auto timePageShown = [&] {
        // Both nodes are checked, so a moment with both pages or neither showing fails.
        return timerText.GetNode().IsActiveSelf() && !egressPage.IsActiveSelf();
    };
    const auto egressPageShown = [&] {
        return !timerText.GetNode().IsActiveSelf() && egressPage.IsActiveSelf();
    };

    status.ShowTimer(4.2F);
    status.ShowEgressPage({{1.0F, 1.0F}, {2.5F, 2.0F}, {4.0F, 3.0F}}, 2, 4.0F);
    // The number and the time in this line are the second and third arguments, not values counted
    // from the list of arrivals.
    EXPECT_EQ(egressText.text, "Last person out: 2 at 4.00s");
    // A step per arrival, from the start in the lower left to the last arrival in the upper right.
    const std::vector<platform::Vec2> steps{
        {0.0F, 0.0F},          {0.25F, 0.0F},       {0.25F, 1.0F / 3.0F}, {0.625F, 1.0F / 3.0F},
        {0.625F, 2.0F / 3.0F}, {1.0F, 2.0F / 3.0F}, {1.0F, 1.0F}};
    // Times are divided by the last one and counts by the highest: the arrival {2.5, 2} ends at x
    // = 2.5 / 4 = 0.625 and y = 2 / 3. An arrival adds a point along and a point up, so three give
    // 1 + 3 * 2 = 7. The size is asserted because the loop indexes both lists.
    ASSERT_EQ(egressChart.points.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_FLOAT_EQ(egressChart.points[i].x, steps[i].x) << i;
        EXPECT_FLOAT_EQ(egressChart.points[i].y, steps[i].y) << i;
    }
    EXPECT_TRUE(timePageShown());
    Tick(4);
    EXPECT_TRUE(egressPageShown());
    Tick(4);
    EXPECT_TRUE(timePageShown());
    // Turning the pages leaves the time text as it was.
    EXPECT_EQ(timerText.text, "Elapsed time:\n4.20s");

    // A reset hides both pages; the next run's time alone takes no turns.
    Tick(4);
    // The timer is hidden during the egress page's turn, when the time label's own node is
    // inactive. That node must be active again once ShowTimer has run below.
    status.HideTimer();
    EXPECT_FALSE(timerParent.IsActiveSelf());
    EXPECT_FALSE(egressPage.IsActiveSelf());
    status.ShowTimer(3.0F);
    // Twelve frames are three turns. The number is odd, so if the old egress page still took part,
    // it would be the one showing now.
    Tick(12);
    EXPECT_TRUE(timePageShown());
}

TEST_F(StatusTextManagerTest, VisibilityAndRewindIndicator) {
    // Both nodes start active, so each is hidden first to make the later show a real change.
    status.SetVisibility(false);
    EXPECT_FALSE(canvas.IsActiveSelf());
    status.SetVisibility(true);
    EXPECT_TRUE(canvas.IsActiveSelf());
    status.SetRewindIndicatorVisibility(false);
    EXPECT_FALSE(rewindIndicator.IsActiveSelf());
    status.SetRewindIndicatorVisibility(true);
    EXPECT_TRUE(rewindIndicator.IsActiveSelf());
}

TEST_F(StatusTextManagerTest, MessageStaysForItsDurationThenHides) {
    // 1 s at 0.125 s a frame makes eight frames.
    status.messageDuration = 1.0F;
    status.ShowErrorMessage("Save-file not found: x");
    EXPECT_EQ(errorText.text, "Save-file not found: x");
    EXPECT_FLOAT_EQ(status.errorMessageTimer, 1.0F);
    // Eight frames bring the timer to exactly 0; the frame that begins there hides the panel.
    Tick(8);
    EXPECT_FLOAT_EQ(status.errorMessageTimer, 0.0F);
    EXPECT_TRUE(errorParent.IsActiveSelf());
    Tick(1);
    EXPECT_FALSE(errorParent.IsActiveSelf());
}

TEST_F(StatusTextManagerTest, ZeroDurationHidesInTheNextFrame) {
    status.messageDuration = 0.0F;
    status.ShowSuccessMessage("Successfully created a save file!");
    // Even with no time to run, the message is visible until a frame is processed, because hiding
    // is left to the frame and not done by the call.
    EXPECT_TRUE(successParent.IsActiveSelf());
    Tick(1);
    EXPECT_FALSE(successParent.IsActiveSelf());
}

TEST_F(StatusTextManagerTest, NewMessageRestartsTheFullDurationAndKindsAreIndependent) {
    // 5 s are 40 frames, so 32 of them leave both messages 1 s.
    status.messageDuration = 5.0F;
    status.ShowErrorMessage("first");
    status.ShowSuccessMessage("Successfully created a save file!");
    Tick(32);  // 4 s
    // Sets the error's timer back to 5 s. If it also restarted the success message, that panel
    // would still be active after the next nine frames.
    status.ShowErrorMessage("second");
    EXPECT_EQ(errorText.text, "second");
    Tick(9);  // the success message has run out; the second error has 3.875 s left
    EXPECT_FALSE(successParent.IsActiveSelf());
    EXPECT_TRUE(errorParent.IsActiveSelf());
    Tick(31);  // 5 s after the second error: timer at 0, still shown
    EXPECT_TRUE(errorParent.IsActiveSelf());
    Tick(1);
    EXPECT_FALSE(errorParent.IsActiveSelf());
}

}  // namespace
}  // namespace roomevac
