/*
 * Tests a drop-down's entries, selected index and caption, which can drift apart on purpose.
 * Inserting or removing an entry leaves the index and the caption alone until RefreshShownValue is
 * called. The fixture records each notice, so the tests can tell silent changes from reported
 * ones.
 */
#include "platform/ui/Dropdown.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

struct DropdownFixture : ::testing::Test {
    Scene scene;
    // Built from the scene, which therefore has to be declared first.
    Dropdown& list = scene.CreateNode("files").AddComponent<Dropdown>();
    std::vector<int> notices;

    void SetUp() override {
        list.onValueChanged.AddListener([this](int index) { notices.push_back(index); });
    }
};

TEST_F(DropdownFixture, SelectsWithOrWithoutNotifyingAndRedrawsItsCaption) {
    list.AddOptions({"environment0.json", "environment1.json", "environment2.json"});
    EXPECT_EQ(list.GetCaptionText(), "environment0.json");

    list.SetValueWithoutNotify(2);
    EXPECT_EQ(list.GetValue(), 2);
    EXPECT_EQ(list.GetCaptionText(), "environment2.json");
    list.SetValue(1);
    list.SetValue(1);
    list.SetValue(9);  // clamped to the last entry
    EXPECT_EQ(list.GetValue(), 2);
    // The first SetValue(1) reports 1, the repeat reports nothing, and 9 becomes 2 and is reported
    // as 2. The silent selection before them left no trace.
    EXPECT_EQ(notices, (std::vector<int>{1, 2}));
}

TEST_F(DropdownFixture, InsertingAndRemovingKeepTheIndexAndCaptionUntilRedrawn) {
    list.AddOptions({"a", "b"});
    list.InsertOption(0, "Create new file");
    EXPECT_EQ(list.GetOptions(), (std::vector<std::string>{"Create new file", "a", "b"}));
    EXPECT_EQ(list.GetCaptionText(), "a");  // not redrawn yet
    list.RefreshShownValue();
    EXPECT_EQ(list.GetCaptionText(), "Create new file");

    // Index 2 is "b" among three entries. Removing the first leaves two, so index 2 no longer has
    // an entry.
    list.SetValueWithoutNotify(2);
    list.RemoveOption(0);
    list.RemoveOption(5);           // outside: ignored
    EXPECT_EQ(list.GetValue(), 2);  // now past the last entry
    list.RefreshShownValue();
    EXPECT_EQ(list.GetCaptionText(), "b");  // the last entry stands in
    list.SetValueWithoutNotify(static_cast<int>(list.GetOptions().size()) - 1);
    EXPECT_EQ(list.GetValue(), 1);

    list.ClearOptions();
    EXPECT_EQ(list.GetValue(), 0);
    EXPECT_EQ(list.GetCaptionText(), "");
    list.SetValue(3);  // no entries: nothing to select
    EXPECT_EQ(list.GetValue(), 0);
    EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace platform
