/*
 * Checks the menu's operations in two ways: through a whole recorded session and through direct
 * calls. The session test plays a file with the runner while a frame observer copies what the menu
 * and the one character show, then compares the last copy with the expected end state. The list
 * test builds the default scene over a temporary directory of save files, ticks it once so the
 * file list is filled, and then picks entries by index. Both judge the result by the state of the
 * scene's own components.
 */
#include "app/common/MenuOperations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/runner/Runner.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Node.h"
#include "platform/storage/TempDirectory.h"
#include "platform/ui/Dropdown.h"
#include "platform/xr/ScriptedXrInput.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

const std::filesystem::path SESSIONS = ROOMEVAC_E2E_SESSIONS;

/// What the menu and the characters showed at the end of a run.
struct Seen {
    // Each default differs from what the session test expects at the end, so a run in which the
    // observer copied nothing fails.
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
    // Every copy overwrites the one before, so after the run the values are those of the last
    // frame that had all three components.
    options.frameObserver = [&seen](const platform::Scene& scene) {
        const auto managers = scene.FindComponents<CharacterManager>();
        const auto menus = scene.FindComponents<UIManager>();
        const auto characters = scene.FindComponents<Character>();
        // Frames without exactly one of each are passed over, which also keeps the front() calls
        // below off empty vectors.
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

TEST(MenuOperationsTest, TheFileListTakesAnIndexFromEitherEnd) {
    platform::TempDirectory data;
    // The files have to exist before the first tick, which reads them into the list.
    for (const char* name : {"environment0.json", "environment1.json", "environment2.json"}) {
        std::ofstream(data.Path() / name) << "{}";
    }
    platform::Scene scene;
    DefaultScene content =
        DefaultScene::Build(scene, {std::make_shared<platform::ScriptedXrInput>(), {}, data.Path()});
    scene.Tick(1.0F / 60.0F);  // start-up fills the list
    MenuOperations menu(content);
    const platform::Dropdown& list = *content.uiManager->fileNameDropdown.Get();
    struct Case {
        int index;
        int selected;  // -1: refused
    };
    // With three entries, -1 means 3 - 1 = 2 and -3 means 0, while 3 and -4 lie one step past
    // either end. The accepted picks select 1, 2 and 0 in turn, so each has to change the
    // selection left by the one before.
    for (const Case& c : {Case{1, 1}, Case{-1, 2}, Case{-3, 0}, Case{3, -1}, Case{-4, -1}}) {
        const std::string refused = menu.Operate("fileNameDropdown", nlohmann::json(c.index));
        if (c.selected < 0) {
            EXPECT_EQ(refused, "it takes an entry index from 0 to 2, or from the end -1 to -3") << c.index;
        } else {
            EXPECT_EQ(refused, "") << c.index;
            EXPECT_EQ(list.GetValue(), c.selected) << c.index;
        }
    }
    // An entry's name is refused even though that file is in the list: only an index picks one.
    EXPECT_FALSE(menu.Operate("fileNameDropdown", nlohmann::json("environment1.json")).empty());
}

}  // namespace
}  // namespace roomevac
