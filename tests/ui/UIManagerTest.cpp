/*
 * Drives a UIManager through the callbacks its sliders, toggles and buttons would raise, and
 * checks the effects on widgets, characters, trails and save files. A fixture assembles a menu
 * page tree inside a shared test room, wires sliders and the Continue button to handlers, and runs
 * one frame so start-up code has executed before a test body begins. Look and trace tests follow a
 * slider value through the handler into the character manager and on to a material or trail
 * renderer. Save and load tests follow the page from opening, through placing an anchor, to
 * Continue, which closes it again. Those tests depend on order, because opening the page or
 * switching its mode resets the anchor state and the file list.
 */
#include "ui/UIManager.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "persistence/SaveLoadManager.h"
#include "platform/anchors/LocalAnchorService.h"
#include "platform/anchors/SpatialAnchorSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/TempDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "support/TestRoom.h"

namespace roomevac {
namespace {

using TraceMode = Character::TraceMode;
using VisualizationMode = Character::VisualizationMode;

/// A fresh data directory holding two save files, removed afterwards.
class TemporarySaveDirectory : public platform::TempDirectory {
public:
    // The base class is constructed first, so Path() already names the directory here.
    TemporarySaveDirectory() {
        for (const char* name : {"environment0.json", "environment1.json"}) {
            // The stream is a temporary that closes at the end of the statement, so each file is
            // complete on disk before any manager lists the directory.
            std::ofstream(Path() / name) << "{}";
        }
    }
};

/// The test room with the save/load manager over a data directory with two save files, the menu
/// on the controller and one finished character. The sliders and Continue are wired to their
/// handlers as the scene wires them; the toggles' handlers are called directly, as a toggle's value
/// event would.
class UIManagerTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse. The directory comes first
    // so that it exists before, and outlives, the room and the managers that read and write in it.
    TemporarySaveDirectory data;
    testing::TestRoom s{testing::TestRoomOptions::FrameLoop()};
    // Refers into the room, so it has to be declared after s and before the nodes created from it.
    platform::Scene& scene = s.scene;
    // Shared with logSink, which is initialised from it and so must follow it. Keeping a pointer
    // here lets tests search the captured messages.
    std::shared_ptr<platform::CaptureLogSink> log = std::make_shared<platform::CaptureLogSink>();
    platform::ScopedLogSink logSink{log};
    // Null until the Build callback in SetUp creates the component.
    SaveLoadManager* saveLoad = nullptr;

    platform::Node& menu = scene.CreateNode("ControllerUI");
    platform::Node& ray = scene.CreateNode("RayInteractor");
    // Children take the address of their parent node, so a parent must be declared above
    // everything placed under it.
    platform::Node& mainPage = scene.CreateNode("MainSettingsPage", &menu);
    platform::Node& saveLoadPage = scene.CreateNode("SaveLoadPage", &menu);
    platform::Node& humanoidTab = scene.CreateNode("HumanoidSettings", &mainPage);
    platform::Node& sphereTab = scene.CreateNode("SphereSettings", &mainPage);
    platform::Node& traceTab = scene.CreateNode("TraceSettings", &mainPage);
    platform::TextLabel& humanoidText = Add<platform::TextLabel>(humanoidTab, "HumanoidText");
    platform::Slider& humanoidSlider = Add<platform::Slider>(humanoidTab, "HumanoidSlider");
    platform::TextLabel& sphereText = Add<platform::TextLabel>(sphereTab, "SphereText");
    platform::Slider& sphereSlider = Add<platform::Slider>(sphereTab, "SphereSlider");
    platform::TextLabel& traceTransparencyText = Add<platform::TextLabel>(traceTab, "TraceTransparencyText");
    platform::TextLabel& traceLengthText = Add<platform::TextLabel>(traceTab, "TraceLengthText");
    platform::Slider& traceTransparencySlider = Add<platform::Slider>(traceTab, "TraceTransparencySlider");
    platform::Slider& traceLengthSlider = Add<platform::Slider>(traceTab, "TraceLengthSlider");
    platform::Dropdown& files = Add<platform::Dropdown>(saveLoadPage, "FileNames");
    platform::Button& continueButton = Add<platform::Button>(saveLoadPage, "Continue");
    platform::TextLabel& instructions = Add<platform::TextLabel>(saveLoadPage, "Instructions");
    UIManager& ui = scene.CreateNode("UIManager").AddComponent<UIManager>();

    CharacterManager& characters = *s.characters;
    // Assigned at the end of SetUp. Trail() and Sphere() dereference it and are valid only from
    // then on.
    Character* character = nullptr;

    // Gives each widget a node of its own under the parent, so one widget, such as the
    // instructions text, can be hidden without affecting its siblings.
    template <class T>
    T& Add(platform::Node& parent, const char* name) {
        return scene.CreateNode(name, &parent).AddComponent<T>();
    }

    // The order matters: widget references and listeners are set first, then the scene is built,
    // then the save/load manager gets its parents, and only then does the first tick run start-up.
    // The character is created last, which lets a test check that it picks up the opacity set
    // during start-up.
    void SetUp() override {
        ui.controllerUI = menu;
        ui.rayInteractor = ray;
        ui.mainSettingsPage = mainPage;
        ui.saveLoadPage = saveLoadPage;
        ui.humanoidSettingsTab = humanoidTab;
        ui.sphereSettingsTab = sphereTab;
        ui.humanoidTransparencyText = humanoidText;
        ui.sphereTransparencyText = sphereText;
        ui.humanoidTransparencySlider = humanoidSlider;
        ui.sphereTransparencySlider = sphereSlider;
        ui.traceSettingsTab = traceTab;
        ui.traceTransparencyText = traceTransparencyText;
        ui.traceLengthText = traceLengthText;
        ui.traceTransparencySlider = traceTransparencySlider;
        ui.traceLengthSlider = traceLengthSlider;
        ui.fileNameDropdown = files;
        ui.saveLoadContinueButton = continueButton;
        ui.saveLoadInstructions = instructions;

        // Listeners run on SetValue but not on SetValueWithoutNotify. Tests use the second to
        // place a value on a slider without its handler seeing it.
        humanoidSlider.onValueChanged.AddListener([this](float v) { ui.OnHumanoidTransparencyChanged(v); });
        sphereSlider.onValueChanged.AddListener([this](float v) { ui.OnSphereTransparencyChanged(v); });
        traceLengthSlider.onValueChanged.AddListener([this](float v) { ui.OnTraceLengthChanged(v); });
        traceTransparencySlider.onValueChanged.AddListener(
            [this](float v) { ui.OnTraceTransparencyChanged(v); });
        continueButton.onClick.AddListener([this] { ui.SaveLoadContinue(); });
        saveLoadPage.SetActive(false);
        // A stale entry that start-up has to replace with the files found on disk.
        files.AddOptions({"left over from the scene"});

        platform::SpatialAnchorSystem::Install(scene, std::make_unique<platform::LocalAnchorService>(
                                                          scene, data.Path(), platform::TrackingOrigin{}));
        // The callback has to run before Build returns, because saveLoad is dereferenced straight
        // afterwards.
        scene.Build([this] {
            saveLoad = &scene.CreateNode("SaveLoadManager").AddComponent<SaveLoadManager>();
            saveLoad->dataDirectory = data.Path().string();
        });
        saveLoad->saveLoadParent = s.saveLoadParent;
        saveLoad->obstacleParent = s.obstacleParent;
        saveLoad->ghostParent = s.ghostParent;
        saveLoad->characterParent = s.characterParent;
        // The user holds the grip, as the menu is shown only while it is held.
        s.hmd->rightGrip = 0.5F;
        s.Tick();  // start-up
        characters.RecreateCharacter({1.0F, 0.0F, 2.0F}, {}, platform::Vec3::One());
        character = characters.characters.front()->GetComponent<Character>();
    }

    [[nodiscard]] platform::TrailRenderer& Trail() const { return *character->trailRenderer; }
    [[nodiscard]] platform::Node& Sphere() const { return *character->spherePart; }
};

TEST_F(UIManagerTest, StartListsTheSaveFilesAndMakesTheCharactersOpaque) {
    // The manager registers itself in the static collection.
    EXPECT_EQ(ManagerCollection::uiManager, &ui);
    // What the scene listed before start is gone.
    EXPECT_EQ(files.GetOptions(), (std::vector<std::string>{"/environment0.json", "/environment1.json"}));
    EXPECT_EQ(files.GetCaptionText(), "/environment0.json");
    EXPECT_EQ(characters.currentMaterialOpacity, 1.0F);
    // The character built afterwards got the opacity too.
    EXPECT_EQ(Sphere().GetComponent<platform::MeshRenderer>()->GetMaterial().color.a, 1.0F);
}

TEST_F(UIManagerTest, MenuAndStatusTextAreNeverShownTogether) {
    // The third value repeats true so that showing the menu is also checked from a hidden state,
    // whatever the state was at the start.
    for (const bool visible : {true, false, true}) {
        ui.SetVisibility(visible);
        EXPECT_EQ(menu.IsActiveSelf(), visible);
        EXPECT_EQ(ray.IsActiveSelf(), visible);
        EXPECT_EQ(s.canvas->IsActiveSelf(), !visible);
    }
}

TEST_F(UIManagerTest, LookTogglesChooseTheLookAndApplyTheirSlidersTransparency) {
    // Set silently, so the opacity can change only when the toggle handler reads the slider
    // itself.
    sphereSlider.SetValueWithoutNotify(0.25F);
    humanoidSlider.SetValueWithoutNotify(0.5F);

    ui.OnToggleSphereVisualization(true);
    EXPECT_TRUE(sphereTab.IsActiveSelf());
    EXPECT_EQ(characters.activeVisualization, VisualizationMode::sphere);
    EXPECT_TRUE(Sphere().IsActiveSelf());
    // Opacity is one minus the slider value: 1 - 0.25 = 0.75, while the label shows the
    // transparency, 25%.
    EXPECT_FLOAT_EQ(characters.currentMaterialOpacity, 0.75F);
    EXPECT_EQ(sphereText.text, "25%");

    // Turning the other look off only hides its tab.
    ui.OnToggleHumanoidVisualization(false);
    EXPECT_FALSE(humanoidTab.IsActiveSelf());
    EXPECT_EQ(characters.activeVisualization, VisualizationMode::sphere);
    EXPECT_FLOAT_EQ(characters.currentMaterialOpacity, 0.75F);

    ui.OnToggleHumanoidVisualization(true);
    EXPECT_TRUE(humanoidTab.IsActiveSelf());
    EXPECT_EQ(characters.activeVisualization, VisualizationMode::humanoid);
    EXPECT_FALSE(Sphere().IsActiveSelf());
    EXPECT_FLOAT_EQ(characters.currentMaterialOpacity, 0.5F);
    EXPECT_EQ(humanoidText.text, "50%");
}

TEST_F(UIManagerTest, TransparencySlidersNotifyTheirHandlers) {
    humanoidSlider.SetValue(0.25F);
    EXPECT_FLOAT_EQ(characters.currentMaterialOpacity, 0.75F);
    EXPECT_EQ(humanoidText.text, "25%");
    // The sphere's material follows the humanoid slider too, since both looks share the one
    // currentMaterialOpacity.
    EXPECT_FLOAT_EQ(Sphere().GetComponent<platform::MeshRenderer>()->GetMaterial().color.a, 0.75F);

    sphereSlider.SetValue(1.0F);
    EXPECT_EQ(characters.currentMaterialOpacity, 0.0F);
    EXPECT_EQ(sphereText.text, "100%");
}

// The value times 100 loses its fraction, so 0.999 gives 99.9 and shows 99%. In these rows 100%
// appears only for exactly 1.
TEST_F(UIManagerTest, PercentagesAreTruncatedTowardsZero) {
    struct Row {
        float value;
        const char* shown;
    };
    const Row rows[] = {
        {0.5F, "50%"},  {0.257F, "25%"},  // 25.7 is cut, not rounded
        {1.0F, "100%"}, {0.0F, "0%"},    {0.999F, "99%"},
    };
    for (const Row& row : rows) {
        ui.OnTraceTransparencyChanged(row.value);
        EXPECT_EQ(traceTransparencyText.text, row.shown) << row.value;
    }
}

TEST_F(UIManagerTest, TraceToggleOnAppliesTheModesStoredSettingsThroughTheSliders) {
    // Set silently so that the handler does not store it as a setting. The toggle must overwrite
    // it with the trail's own value.
    traceTransparencySlider.SetValueWithoutNotify(0.5F);  // another mode's value still on the slider

    ui.OnToggleTrailTrace(true);
    EXPECT_TRUE(traceTab.IsActiveSelf());
    EXPECT_EQ(characters.activeTrace, TraceMode::trail);
    EXPECT_TRUE(Trail().IsEnabled());
    // The first use of the mode stores the defaults; the sliders take them and apply them.
    EXPECT_FLOAT_EQ(traceLengthSlider.GetValue(), 0.1F);
    EXPECT_EQ(traceLengthText.text, "2.0s");
    EXPECT_FLOAT_EQ(Trail().time, 2.0F);
    EXPECT_EQ(traceTransparencySlider.GetValue(), 0.0F);
    EXPECT_EQ(traceTransparencyText.text, "0%");
    EXPECT_EQ(Trail().GetMaterial().color.a, 1.0F);

    // These calls notify, so the handlers file both values under the active mode, trail. The later
    // switch away and back relies on that.
    traceLengthSlider.SetValue(0.5F);
    traceTransparencySlider.SetValue(0.25F);
    EXPECT_EQ(characters.traceLengthSettings.at(TraceMode::trail), 0.5F);
    EXPECT_FLOAT_EQ(Trail().time, 10.0F);
    // The trace slider is passed on as it is, unlike the look sliders.
    EXPECT_EQ(characters.traceTransparencySettings.at(TraceMode::trail), 0.25F);
    // The stored setting remains a transparency of 0.25; the inversion to an alpha of 0.75 shows
    // up only in the material.
    EXPECT_FLOAT_EQ(Trail().GetMaterial().color.a, 0.75F);

    // Another mode gets its own defaults; coming back restores the trail's settings.
    ui.OnToggleHumanoidGhostTrace(true);
    EXPECT_EQ(characters.activeTrace, TraceMode::ghostHumanoid);
    EXPECT_FALSE(Trail().IsEnabled());
    EXPECT_FLOAT_EQ(traceLengthSlider.GetValue(), 0.1F);
    EXPECT_EQ(traceTransparencySlider.GetValue(), 0.0F);

    ui.OnToggleTrailTrace(true);
    EXPECT_EQ(traceLengthSlider.GetValue(), 0.5F);
    EXPECT_EQ(traceLengthText.text, "10.0s");
    EXPECT_EQ(traceTransparencySlider.GetValue(), 0.25F);
    EXPECT_EQ(traceTransparencyText.text, "25%");
    EXPECT_FLOAT_EQ(Trail().time, 10.0F);
}

// The mode last turned on stays active after its toggle goes off; only the tab reacts to the off
// event.
TEST_F(UIManagerTest, TraceToggleOffOnlyHidesTheTraceControls) {
    ui.OnToggleSphereGhostTrace(true);
    ui.OnToggleSphereGhostTrace(false);
    EXPECT_FALSE(traceTab.IsActiveSelf());
    EXPECT_EQ(characters.activeTrace, TraceMode::ghostSphere);
}

// Seconds are scale times setting, rounded to one decimal, unlike the percentages, which are cut:
// 20 x 0.123 = 2.46 shows as 2.5s.
TEST_F(UIManagerTest, TraceLengthLabelShowsInfiniteOrTheReturnedSeconds) {
    struct Row {
        float lengthScale;
        float setting;
        const char* shown;
    };
    const Row rows[] = {
        {20.0F, 0.5F, "10.0s"},    {30.0F, 0.5F, "15.0s"},
        {20.0F, 0.9999F, "20.0s"},                           // 19.998 s with one decimal
        {20.0F, 0.0F, "0.0s"},     {20.0F, 0.123F, "2.5s"},  // 2.46 s
        {20.0F, 1.0F, "infinite"},                           // the slider value decides, not the 3600 s
    };
    // Makes trail the active mode, so that the lengths set below reach the trail renderer checked
    // after the loop.
    ui.OnToggleTrailTrace(true);
    for (const Row& row : rows) {
        // The scale must be in place before the handler runs, since the handler computes the
        // seconds during the call.
        characters.lengthScale = row.lengthScale;
        ui.OnTraceLengthChanged(row.setting);
        EXPECT_EQ(traceLengthText.text, row.shown) << row.lengthScale << " x " << row.setting;
    }
    // Holds the result of the last row, so the row with setting 1.0 has to stay at the end.
    EXPECT_FLOAT_EQ(Trail().time, 3600.0F);
}

TEST_F(UIManagerTest, OpeningThePageRestartsTheAnchorStepAndLeavingItReturnsToCreationMode) {
    // Creation mode is turned off and the anchor flag set beforehand, so that both changes made by
    // the page become visible.
    s.game->SetCreationMode(false);
    ASSERT_FALSE(s.creationModeToggle->IsOn());
    saveLoad->alignmentPositionSet = true;

    ui.SetSaveLoadVisibility(true);
    EXPECT_TRUE(saveLoadPage.IsActiveSelf());
    EXPECT_FALSE(mainPage.IsActiveSelf());
    EXPECT_TRUE(continueButton.interactable);  // load mode
    EXPECT_FALSE(instructions.GetNode().IsActiveSelf());
    EXPECT_EQ(s.StatusText(), "Set room anchor position");
    // Also in load mode a primary press would take an anchor spot.
    EXPECT_TRUE(saveLoad->GetInProgress());
    EXPECT_FALSE(saveLoad->alignmentPositionSet);

    ui.SetSaveLoadVisibility(false);
    EXPECT_FALSE(saveLoadPage.IsActiveSelf());
    EXPECT_TRUE(mainPage.IsActiveSelf());
    EXPECT_FALSE(saveLoad->GetInProgress());
    EXPECT_TRUE(s.game->creationMode);
    EXPECT_TRUE(s.creationModeToggle->IsOn());
    EXPECT_EQ(s.StatusText(), "Obstacle placement\nfront left corner");
}

TEST_F(UIManagerTest, SaveModeAddsTheNewFileEntryAndWaitsForTheAnchor) {
    for (const char* name : {"environment0.json", "environment1.json"}) {
        // The files go after start-up has listed them, so the expected list can only come from
        // reading the directory again.
        std::filesystem::remove(data.Path() / name);  // no save files
    }
    ui.SetSaveLoadVisibility(true);
    // Set after opening, because opening the page clears the flag itself.
    saveLoad->alignmentPositionSet = true;

    ui.OnToggleSaveLoadMode(false);
    EXPECT_FALSE(ui.loadingNotSaving);
    EXPECT_FALSE(saveLoad->alignmentPositionSet);
    EXPECT_EQ(files.GetOptions(), std::vector<std::string>{"Create new file"});
    EXPECT_EQ(files.GetCaptionText(), "Create new file");
    EXPECT_TRUE(instructions.GetNode().IsActiveSelf());
    // Click returns false while the button is not interactable.
    EXPECT_FALSE(continueButton.Click());

    // Called directly in place of a real anchor save; it is what enables Continue in save mode.
    ui.OnSaveLoadAnchorCompleted();
    EXPECT_TRUE(continueButton.interactable);

    // Reopening in save mode waits for a new anchor again.
    ui.SetSaveLoadVisibility(false);
    ui.SetSaveLoadVisibility(true);
    EXPECT_FALSE(continueButton.interactable);
    EXPECT_TRUE(instructions.GetNode().IsActiveSelf());

    ui.OnToggleSaveLoadMode(true);
    EXPECT_TRUE(ui.loadingNotSaving);
    // Switching to load mode sets the flag, whereas opening the page already in load mode leaves
    // it cleared.
    EXPECT_TRUE(saveLoad->alignmentPositionSet);  // load mode needs no anchor spot
    EXPECT_TRUE(files.GetOptions().empty());
    EXPECT_EQ(files.GetCaptionText(), "");
    EXPECT_FALSE(instructions.GetNode().IsActiveSelf());
    EXPECT_TRUE(continueButton.interactable);
}

TEST_F(UIManagerTest, ContinueWithAnEmptyListDoesNothing) {
    ui.SetSaveLoadVisibility(true);
    files.ClearOptions();
    // Leaving the page would turn creation mode back on, so its staying off shows that Continue
    // did not close the page.
    s.game->SetCreationMode(false);
    // The click itself is accepted and the handler runs; it returns without acting because there
    // is no entry to pick.
    EXPECT_TRUE(continueButton.Click());
    EXPECT_TRUE(saveLoadPage.IsActiveSelf());
    EXPECT_TRUE(saveLoad->GetInProgress());
    EXPECT_FALSE(s.game->creationMode);
}

TEST_F(UIManagerTest, ContinueInSaveModeWritesANewFileOnceTheAnchorIsSaved) {
    ui.SetSaveLoadVisibility(true);
    ui.OnToggleSaveLoadMode(false);
    ASSERT_EQ(files.GetValue(), 0);
    ASSERT_EQ(files.GetOptions().front(), "Create new file");

    // The anchor spot at the controller tip; the anchor is saved after its delay, which enables Continue.
    saveLoad->HandleAlignmentInput(true);
    EXPECT_FALSE(continueButton.interactable);
    // The cast drops any partial frame, and the two extra ticks carry the clock past the delay. A
    // quotient of 49.9, for example, becomes 49 and then 51 ticks.
    s.Tick(static_cast<int>(saveLoad->spatialAnchorSaveDelay / testing::EXACT_FRAME) + 2);
    ASSERT_TRUE(log->Contains(platform::Log::Level::warning,
                              "Successfully saved spatial anchor with the following UUID to local storage: " +
                                  saveLoad->spatialAnchor->GetUuid().ToString()));
    EXPECT_TRUE(continueButton.interactable);

    EXPECT_TRUE(continueButton.Click());
    // Numbers 0 and 1 are taken, so the new file gets 2.
    EXPECT_TRUE(std::filesystem::is_regular_file(data.Path() / "environment2.json"));
    EXPECT_EQ(s.successText->text, "Successfully created a save file!");
    EXPECT_FALSE(saveLoad->GetInProgress());
    EXPECT_FALSE(saveLoadPage.IsActiveSelf());
    EXPECT_TRUE(s.game->creationMode);

    // The new file is listed as soon as the page opens again, in either mode.
    ui.SetSaveLoadVisibility(true);
    EXPECT_EQ(files.GetOptions(), (std::vector<std::string>{"Create new file", "/environment0.json",
                                                            "/environment1.json", "/environment2.json"}));
    ui.OnToggleSaveLoadMode(true);
    // Closing and reopening makes the list get built in load mode, without the new-file entry.
    ui.SetSaveLoadVisibility(false);
    ui.SetSaveLoadVisibility(true);
    EXPECT_EQ(files.GetOptions(),
              (std::vector<std::string>{"/environment0.json", "/environment1.json", "/environment2.json"}));
    EXPECT_EQ(files.GetCaptionText(), "/environment0.json");
}

TEST_F(UIManagerTest, ContinueTakesTheLastEntryWhenTheSelectionIsPastTheEnd) {
    ui.SetSaveLoadVisibility(true);
    ui.OnToggleSaveLoadMode(false);
    // The save-mode list has three entries, so index 2 is environment1. In load mode the list
    // shrinks to two, with valid indices 0 and 1, but the dropdown keeps its value of 2.
    files.SetValue(2);  // the last file, behind "Create new file"
    ui.OnToggleSaveLoadMode(true);
    ASSERT_EQ(files.GetValue(), 2);
    // Gone since start: loading it reports the name Continue passed on.
    std::filesystem::remove(data.Path() / "environment1.json");
    s.game->SetCreationMode(false);

    EXPECT_TRUE(continueButton.Click());
    // Continue brings the index back to the last entry, 2 - 1 = 1, before reading the name.
    EXPECT_EQ(files.GetValue(), 1);
    EXPECT_EQ(files.GetCaptionText(), "/environment1.json");
    // Entries carry a leading slash because the path is formed by plain concatenation with the
    // directory.
    const std::string notFound = "Save-file not found: " + saveLoad->persistentPath + "/environment1.json";
    EXPECT_TRUE(log->Contains(platform::Log::Level::error, notFound));
    EXPECT_EQ(s.errorText->text, notFound);
    // A load that fails still closes the page and returns to creation mode.
    EXPECT_FALSE(saveLoadPage.IsActiveSelf());
    EXPECT_TRUE(mainPage.IsActiveSelf());
    EXPECT_TRUE(s.game->creationMode);
}

}  // namespace
}  // namespace roomevac
