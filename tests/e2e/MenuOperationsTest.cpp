#include "app/MenuOperations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Node.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

const std::filesystem::path SESSIONS = ROOMEVAC_E2E_SESSIONS;

/// What the menu and the characters showed at the end of a run.
struct Seen {
    Character::VisualizationMode look = Character::VisualizationMode::humanoid;
    Character::TraceMode trace = Character::TraceMode::none;
    float opacity = 0.0F;
    std::string sphereTransparencyText;
    std::string traceLengthText;
    bool sphereShown = false;
    bool humanoidShown = true;
    bool trailDrawn = false;
    bool menuShown = true;
};

TEST(MenuOperationsTest, SessionSwitchesTheLookToSpheresAndTheTraceToAnEndlessTrail) {
    Seen seen;
    RunOptions options;
    options.frameObserver = [&seen](const platform::Scene& scene) {
        const auto managers = scene.FindComponents<CharacterManager>();
        const auto menus = scene.FindComponents<UIManager>();
        const auto characters = scene.FindComponents<Character>();
        if (managers.size() != 1 || menus.size() != 1 || characters.size() != 1) {
            return true;
        }
        const CharacterManager& manager = *managers.front();
        const UIManager& menu = *menus.front();
        const Character& character = *characters.front();
        seen.look = manager.activeVisualization;
        seen.trace = manager.activeTrace;
        seen.opacity = manager.currentMaterialOpacity;
        seen.sphereTransparencyText = menu.sphereTransparencyText->text;
        seen.traceLengthText = menu.traceLengthText->text;
        seen.sphereShown = character.spherePart->IsActiveInHierarchy();
        seen.humanoidShown = character.humanoidParts.front()->IsActiveInHierarchy();
        seen.trailDrawn = character.trailRenderer->IsEnabled();
        seen.menuShown = menu.controllerUI->IsActiveInHierarchy();
        return true;
    };

    const RunReport report = Runner::RunFile(SESSIONS / "menu_look_and_trace.json", options);

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    ASSERT_EQ(report.characters.size(), 1U);
    EXPECT_EQ(seen.look, Character::VisualizationMode::sphere);
    EXPECT_FLOAT_EQ(seen.opacity, 0.5F);
    EXPECT_EQ(seen.sphereTransparencyText, "50%");
    EXPECT_TRUE(seen.sphereShown);
    EXPECT_FALSE(seen.humanoidShown);
    EXPECT_EQ(seen.trace, Character::TraceMode::trail);
    EXPECT_TRUE(seen.trailDrawn);
    EXPECT_EQ(seen.traceLengthText, "infinite");
    // The grip was let go: the menu is closed again.
    EXPECT_FALSE(seen.menuShown);
}

}  // namespace
}  // namespace roomevac
