/*
 * Checks that a click reaches the listener only if the button is interactable, its node active and
 * the component enabled. One row has all three set and must fire; each other row clears just one,
 * so a failure points to the condition that was missed.
 */
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

struct ButtonCase {
    std::string what;
    bool interactable;
    bool nodeActive;
    bool enabled;
    bool fires;
};

TEST(Button, ClickFiresOnlyWhenInteractableAndShown) {
    const std::vector<ButtonCase> cases{
        {"interactable and shown", true, true, true, true},
        {"not interactable", false, true, true, false},
        {"node inactive", true, false, true, false},
        {"component disabled", true, true, false, false},
    };
    for (const ButtonCase& row : cases) {
        // A new scene for each row keeps the state of one from reaching the next.
        Scene scene;
        auto& button = scene.CreateNode("continue").AddComponent<Button>();
        int clicks = 0;
        button.onClick.AddListener([&clicks] { ++clicks; });
        button.interactable = row.interactable;
        button.GetNode().SetActive(row.nodeActive);
        button.SetEnabled(row.enabled);
        EXPECT_EQ(button.Click(), row.fires) << row.what;
        // The return value and the listener must agree, so both are checked.
        EXPECT_EQ(clicks, row.fires ? 1 : 0) << row.what;
    }
}

}  // namespace
}  // namespace platform
