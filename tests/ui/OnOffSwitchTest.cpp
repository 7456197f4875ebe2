/*
 * Presses an OnOffSwitch and steps it frame by frame, checking how far its images slide, which
 * pictures are enabled and which events fire. Switch changes isOn and fires the event at once,
 * while the images move in the frames that follow, so the tests tick between a press and a look at
 * the positions. The listeners added in SetUp write both events into one list, which makes their
 * order testable as well as their number.
 */
#include "ui/OnOffSwitch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"

namespace roomevac {
namespace {

constexpr float FRAME = 1.0F / 72.0F;

/// A switch whose three images start at different off positions.
class OnOffSwitchTest : public ::testing::Test {
protected:
    // Members are initialised in the order written, so the scene has to come before the nodes and
    // the root before its children and the switch.
    platform::Scene scene;
    platform::Node& root = scene.CreateNode("Switch");
    platform::Image& onImage = scene.CreateNode("On", &root).AddComponent<platform::Image>();
    platform::Image& offImage = scene.CreateNode("Off", &root).AddComponent<platform::Image>();
    platform::Image& handleImage = scene.CreateNode("Handle", &root).AddComponent<platform::Image>();
    OnOffSwitch& toggle = root.AddComponent<OnOffSwitch>();
    std::vector<std::string> events;

    void SetUp() override {
        // These are the off positions that ExpectShiftedBy adds to. They differ between images, so
        // writing one common position to all three would fail the checks.
        onImage.anchoredPosition = {-10.0F, 2.0F};
        offImage.anchoredPosition = {5.0F, -1.0F};
        handleImage.anchoredPosition = {-10.0F, 0.0F};
        toggle.onImage = onImage;
        toggle.offImage = offImage;
        toggle.handleImage = handleImage;
        toggle.onActivated.AddListener([this] { events.emplace_back("on"); });
        toggle.onDeactivated.AddListener([this] { events.emplace_back("off"); });
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME);
        }
    }
    /// Every image's x is its off position plus `offset`; y never changes.
    void ExpectShiftedBy(float offset) const {
        // Exact comparison works because the values are small whole numbers, which a float holds
        // exactly: at offset 20 this x is -10 + 20 = 10.
        EXPECT_EQ(onImage.anchoredPosition.x, -10.0F + offset);
        EXPECT_EQ(offImage.anchoredPosition.x, 5.0F + offset);
        EXPECT_EQ(handleImage.anchoredPosition.x, -10.0F + offset);
        EXPECT_EQ(onImage.anchoredPosition.y, 2.0F);
        EXPECT_EQ(offImage.anchoredPosition.y, -1.0F);
        EXPECT_EQ(handleImage.anchoredPosition.y, 0.0F);
    }
};

TEST_F(OnOffSwitchTest, SlidesOneStepPerFrameToTheOnPositionAndBack) {
    Tick();
    ExpectShiftedBy(0.0F);
    EXPECT_FALSE(onImage.IsEnabled());
    EXPECT_TRUE(offImage.IsEnabled());

    toggle.Switch();
    EXPECT_TRUE(toggle.isOn);
    EXPECT_EQ(events, std::vector<std::string>{"on"});
    Tick();
    EXPECT_EQ(toggle.currentOffsetX, 1);
    ExpectShiftedBy(1.0F);
    // Both pictures show during the slide.
    EXPECT_TRUE(onImage.IsEnabled());
    EXPECT_TRUE(offImage.IsEnabled());

    // 1 + 18 = 19 is one step short of the end, so the off picture must still be enabled.
    Tick(18);
    EXPECT_EQ(toggle.currentOffsetX, 19);
    EXPECT_TRUE(offImage.IsEnabled());
    Tick();
    EXPECT_EQ(toggle.currentOffsetX, 20);
    ExpectShiftedBy(20.0F);
    EXPECT_TRUE(onImage.IsEnabled());
    EXPECT_FALSE(offImage.IsEnabled());
    // Further frames must not carry the images past 20.
    Tick(5);
    ExpectShiftedBy(20.0F);

    toggle.Switch();
    EXPECT_EQ(events, (std::vector<std::string>{"on", "off"}));
    // 20 - 19 = 1, the last frame before the switch is fully off, so the on picture still shows.
    Tick(19);
    EXPECT_EQ(toggle.currentOffsetX, 1);
    EXPECT_TRUE(onImage.IsEnabled());
    Tick();
    ExpectShiftedBy(0.0F);
    EXPECT_FALSE(onImage.IsEnabled());
    EXPECT_TRUE(offImage.IsEnabled());
}

TEST_F(OnOffSwitchTest, AStepThatOvershootsIsPulledBackInTheSameFrame) {
    toggle.animationSpeed = 3;
    toggle.Switch();
    std::vector<int> offsets;
    for (int i = 0; i < 8; ++i) {
        Tick();
        offsets.push_back(toggle.currentOffsetX);
    }
    // Steps of 3 do not divide 20: after 18 the next step would give 21, which is cut to 20 before
    // the frame ends.
    EXPECT_EQ(offsets, (std::vector<int>{3, 6, 9, 12, 15, 18, 20, 20}));
    ExpectShiftedBy(20.0F);

    toggle.Switch();
    offsets.clear();
    for (int i = 0; i < 8; ++i) {
        Tick();
        offsets.push_back(toggle.currentOffsetX);
    }
    // On the way back 2 - 3 would give -1, which is held at 0 in the same way.
    EXPECT_EQ(offsets, (std::vector<int>{17, 14, 11, 8, 5, 2, 0, 0}));
    ExpectShiftedBy(0.0F);
}

TEST_F(OnOffSwitchTest, StartingOnSlidesThereWithoutAnEvent) {
    // Setting the field directly goes past Switch, so no listener runs, but the images still
    // follow the state at one unit a frame.
    toggle.isOn = true;
    Tick(20);
    ExpectShiftedBy(20.0F);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(offImage.IsEnabled());
}

TEST_F(OnOffSwitchTest, TwoPressesInOneFrameFireBothEventsAndKeepTheState) {
    Tick();
    toggle.Switch();
    // The second press starts from the state the first one left. The images have had no frame in
    // between, so they are still at offset 0.
    toggle.Switch();
    EXPECT_FALSE(toggle.isOn);
    EXPECT_EQ(events, (std::vector<std::string>{"on", "off"}));
    Tick();
    ExpectShiftedBy(0.0F);
}

}  // namespace
}  // namespace roomevac
