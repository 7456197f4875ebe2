/*
 * Tests toggles alone and in a group that keeps at most one of them on. A shared journal records
 * each notice with the toggle's name, so the order of notices across several toggles can be
 * checked and not just the final states.
 */
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/ui/ToggleGroup.h"

namespace platform {
namespace {

struct ToggleFixture : ::testing::Test {
    Scene scene;
    std::vector<std::string> journal;

    Toggle& MakeToggle(const std::string& name) {
        auto& toggle = scene.CreateNode(name).AddComponent<Toggle>();
        // The name is captured by copy, since the listener outlives the argument.
        toggle.onValueChanged.AddListener(
            [this, name](bool on) { journal.push_back(name + (on ? ".on" : ".off")); });
        return toggle;
    }
};

TEST_F(ToggleFixture, SetsWithOrWithoutNotifying) {
    Toggle& toggle = MakeToggle("t");
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);  // no change, no notice
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle.IsOn());
    toggle.Click();
    EXPECT_TRUE(toggle.IsOn());
    toggle.GetNode().SetActive(false);
    toggle.Click();  // hidden: the user cannot reach it
    EXPECT_TRUE(toggle.IsOn());
    // The silent switch off left no ".off", so the click that followed adds the second "t.on".
    EXPECT_EQ(journal, (std::vector<std::string>{"t.on", "t.on"}));
}

TEST_F(ToggleFixture, GroupTurnsTheOthersOffFirstAndKeepsTheLastOneOn) {
    auto& group = scene.CreateNode("group").AddComponent<ToggleGroup>();
    Toggle& trail = MakeToggle("trail");
    Toggle& ghost = MakeToggle("ghost");
    trail.SetGroup(&group);
    ghost.SetGroup(&group);

    trail.SetIsOn(true);
    ghost.SetIsOn(true);
    EXPECT_FALSE(trail.IsOn());
    // Neither this call nor the click below adds to the journal.
    ghost.SetIsOn(false);  // the only one on stays on
    ghost.Click();
    EXPECT_TRUE(ghost.IsOn());
    // Silence covers the whole group: ghost goes off too, yet the journal has no "ghost.off".
    trail.SetIsOnWithoutNotify(true);
    EXPECT_FALSE(ghost.IsOn());
    EXPECT_EQ(journal, (std::vector<std::string>{"trail.on", "trail.off", "ghost.on"}));

    // With this set, the last toggle may be turned off and the group may be empty.
    group.allowSwitchOff = true;
    trail.SetIsOn(false);
    EXPECT_FALSE(group.AnyTogglesOn());
}

}  // namespace
}  // namespace platform
