/*
 * Tests a pointer that casts a ray from a hand onto widgets in a panel and turns a press into
 * clicks, toggles, drags and selections. Each test aims the hand, then calls Step to set the press
 * and run one frame of the scene. Aiming alone has no effect until that frame. Outcomes are read
 * from the widgets and from the pointer's hovered and dragged widget, hit point and cursor.
 */
#include "platform/ui/WidgetPointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace platform {
namespace {

// One frame at 72 frames a second.
constexpr float FRAME = 1.0F / 72.0F;

/// A panel 1 m ahead of a pointer, 1 mm per layout unit, with a button, a toggle, a slider and a
/// drop-down side by side.
class WidgetPointerTest : public ::testing::Test {
protected:
    // The order of these members matters, as the later ones are created from the scene, the panel
    // and the hand.
    Scene scene;
    Node& panel = scene.CreateNode("panel");
    Node& hand = scene.CreateNode("hand");
    Node& cursor = scene.CreateNode("cursor", &hand);
    WidgetPointer& pointer = hand.AddComponent<WidgetPointer>();
    Button& button = AddWidget<Button>("button", {-300.0F, 0.0F});
    Toggle& toggle = AddWidget<Toggle>("toggle", {-100.0F, 0.0F});
    Slider& slider = AddWidget<Slider>("slider", {100.0F, 0.0F});
    Dropdown& dropdown = AddWidget<Dropdown>("dropdown", {300.0F, 0.0F});
    int clicks = 0;

    WidgetPointerTest() {
        panel.SetPosition({0.0F, 1.0F, 1.0F});
        panel.SetLocalScale(Vec3::One() * 0.001F);
        hand.SetPosition({0.0F, 1.0F, 0.0F});
        pointer.cursor = cursor;
        button.onClick.AddListener([this] { ++clicks; });
        // Track from -84 to 84 about the slider's centre: the handle's radius is 0.4 of its height.
        slider.size = {200.0F, 40.0F};
        dropdown.AddOptions({"a", "b", "c"});
        // One frame without a press, so a press in a test's first step is a new one.
        Step(false);
    }

    template <class T>
    T& AddWidget(const std::string& name, Vec2 position) {
        Node& node = scene.CreateNode(name, &panel);
        node.SetLocalPosition({position.x, position.y, 0.0F});
        T& widget = node.template AddComponent<T>();
        // The centres are 200 units apart, so a width of 160 leaves a gap of 40 between
        // neighbours.
        widget.size = {160.0F, 40.0F};
        return widget;
    }

    /// Aims at `offset` layout units from the centre of `widget`.
    void Aim(const Widget& widget, Vec2 offset = {}) {
        // Going through the node applies the panel's position and scale, so tests can speak in
        // layout units.
        AimAt(widget.GetNode().TransformPoint({offset.x, offset.y, 0.0F}));
    }
    // Only the rotation changes; the hand stays 1 m in front of the panel.
    void AimAt(const Vec3& world) { hand.SetRotation(Quat::LookRotation(world - hand.GetPosition())); }

    void Step(bool press) {
        pointer.press = press;
        scene.Tick(FRAME);
    }
};

TEST_F(WidgetPointerTest, APressClicksOnceWhereItBegins) {
    Aim(button);
    Step(true);
    // The press is still held, so this frame must not count as another click.
    Step(true);
    EXPECT_EQ(clicks, 1);
    Step(false);
    Step(true);
    EXPECT_EQ(clicks, 2);

    // Moving onto a control with the press held, or pressing beside all of them, does nothing.
    Step(false);
    // This point is 1 m above the panel's centre, or 1000 layout units, while the widgets reach
    // only 20 up.
    AimAt({0.0F, 2.0F, 1.0F});
    Step(true);
    Aim(button);
    Step(true);
    EXPECT_EQ(clicks, 2);

    Step(false);
    Aim(toggle);
    Step(true);
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetPointerTest, APressHeldWhileHiddenCountsOnlyAfterARelease) {
    Aim(button);
    hand.SetActive(false);
    // The press begins while the hand is hidden. When the hand comes back with the press still
    // held, that frame must not look like the start of a press.
    Step(true);
    hand.SetActive(true);
    Step(true);
    EXPECT_EQ(clicks, 0);
    Step(false);
    Step(true);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetPointerTest, HoverAndCursorFollowTheRay) {
    Aim(toggle, {20.0F, 5.0F});
    Step(false);
    EXPECT_EQ(pointer.GetHovered(), &toggle);
    ASSERT_TRUE(pointer.GetHitPoint().has_value());
    // An aim away from the centre shows that the hit point follows the ray and does not snap to
    // the widget.
    const Vec3 expected = toggle.GetNode().TransformPoint({20.0F, 5.0F, 0.0F});
    EXPECT_LT(Vec3::Distance(*pointer.GetHitPoint(), expected), 1e-4F);
    EXPECT_TRUE(cursor.IsActiveSelf());
    EXPECT_LT(Vec3::Distance(cursor.GetPosition(), expected), 1e-4F);

    AimAt({0.0F, 2.0F, 1.0F});
    Step(false);
    EXPECT_EQ(pointer.GetHovered(), nullptr);
    EXPECT_FALSE(pointer.GetHitPoint().has_value());
    EXPECT_FALSE(cursor.IsActiveSelf());
}

TEST_F(WidgetPointerTest, SliderTakesTheValueWhereTheRayCrossesItsTrack) {
    struct Case {
        std::string what;
        float x;  // layout units from the slider's centre
        float value;
    };
    // The value is (x + 84) / 168, held between 0 and 1. For -42 that is 42 / 168 = 0.25. At -95
    // the ray is left of the track but inside the slider's edge at -100, so the result is 0.
    const std::vector<Case> cases{
        {"a quarter along the track", -42.0F, 0.25F},
        {"middle", 0.0F, 0.5F},
        {"track's right end", 84.0F, 1.0F},
        {"left of the track, still on the slider", -95.0F, 0.0F},
    };
    for (const Case& row : cases) {
        // The ray passes 10 units above the middle line, so only the position along the track may
        // count.
        Aim(slider, {row.x, 10.0F});
        Step(true);
        EXPECT_NEAR(slider.GetValue(), row.value, 1e-3F) << row.what;
        // Released so that the next row starts a new press instead of continuing a drag.
        Step(false);
    }
}

TEST_F(WidgetPointerTest, SliderFollowsTheRayWhileThePressIsHeld) {
    std::vector<float> notices;
    slider.onValueChanged.AddListener([&](float v) { notices.push_back(v); });
    // The left end means 0, which the slider already has, so this press adds no notice.
    Aim(slider, {-84.0F, 0.0F});
    Step(true);
    // Beside the slider and past its end, over the drop-down: the drag goes on.
    Aim(slider, {42.0F, 60.0F});
    Step(true);
    // (42 + 84) / 168 is 0.75. The height of 60 is well outside the slider, whose upper edge is at
    // 20.
    EXPECT_NEAR(slider.GetValue(), 0.75F, 1e-3F);
    EXPECT_EQ(pointer.GetDragged(), &slider);
    Aim(dropdown);
    Step(true);
    // The drop-down's centre is 200 units from the slider's, far past the track, so the value
    // stops at 1. The drop-down itself ignores the held press.
    EXPECT_EQ(slider.GetValue(), 1.0F);
    EXPECT_EQ(dropdown.GetValue(), 0);
    // Released, the slider keeps its value.
    Step(false);
    Aim(slider);
    // The ray is at the middle, which would mean 0.5, but without a press the slider must not
    // move.
    Step(false);
    EXPECT_EQ(slider.GetValue(), 1.0F);
    EXPECT_EQ(pointer.GetDragged(), nullptr);
    // One notice for 0.75 and one for 1.
    ASSERT_EQ(notices.size(), 2U);
}

TEST_F(WidgetPointerTest, EachPressOnADropdownSelectsTheNextEntryRoundTheList) {
    std::vector<int> notices;
    dropdown.onValueChanged.AddListener([&](int v) { notices.push_back(v); });
    Aim(dropdown);
    // Each press needs its own release, as a held one counts once. With three entries the index
    // goes from 0 to 1, 2 and back to 0.
    for (int press = 0; press < 3; ++press) {
        Step(true);
        Step(false);
    }
    EXPECT_EQ(notices, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(dropdown.GetCaptionText(), "a");
}

}  // namespace
}  // namespace platform
