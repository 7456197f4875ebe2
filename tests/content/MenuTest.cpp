/*
 * Drives the controller menu of a fully built default scene and checks what reaches the
 * characters, the managers and the labels. Controls are worked in two ways: directly, by setting a
 * value or invoking a button's event, or through scripted grip, pose and trigger input followed by
 * a tick. Direct changes to sliders and toggles are checked at once, while input takes effect when
 * a frame runs. The later tests follow the quit button, whose answer depends on whether unsaved
 * work would be lost.
 */
#include "content/Menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "characters/CharacterManager.h"
#include "content/ControllerTooltips.h"
#include "content/DefaultScene.h"
#include "core/GameManager.h"
#include "persistence/SaveLoadManager.h"
#include "persistence/UnsavedWork.h"
#include "platform/render/LineRenderer.h"
#include "platform/storage/TempDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetRect.h"
#include "platform/xr/ScriptedXrInput.h"
#include "ui/MenuHints.h"
#include "ui/OnOffSwitch.h"
#include "ui/QuitConfirmation.h"
#include "ui/StatusTextManager.h"
#include "ui/Tooltip.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using TraceMode = Character::TraceMode;
using VisualizationMode = Character::VisualizationMode;

// Seconds per frame, so 72 ticks make one second and the 72 * 6 ticks of the quit test make six.
constexpr float FRAME = 1.0F / 72.0F;

/// The default scene after its first frame, floor at height 0.
class MenuTest : public ::testing::Test {
protected:
    platform::Scene scene;
    std::shared_ptr<platform::ScriptedXrInput> input = std::make_shared<platform::ScriptedXrInput>();
    platform::TempDirectory dataDir;
    DefaultScene content = DefaultScene::Build(scene, {input, {}, dataDir.Path(), {}});
    // These references point into the content, so they must be declared after it.
    UIManager& ui = *content.uiManager;
    CharacterManager& characters = *content.characterManager;
    const Menu::Controls& menu = content.menu;

    MenuTest() {
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        scene.Tick(FRAME);
    }

    // A null handle counts as hidden, and an active node under an inactive parent does too. The
    // tests use IsActiveSelf instead where a page or tab is judged while the menu around it is
    // closed.
    static bool Shown(const platform::NodeHandle& node) {
        return node.Get() != nullptr && node->IsActiveInHierarchy();
    }
    static std::string Text(const platform::Handle<platform::TextLabel>& label) { return label->text; }
};

TEST_F(MenuTest, EveryControlOfTheMenuSaysWhatItDoes) {
    const platform::Node* menuRoot = &menu.quitButton->GetNode();
    // The climb ends at an ancestor with exactly this name, so renaming that node means changing
    // this test as well.
    while (menuRoot->GetName() != "ControllerMenu") {
        menuRoot = menuRoot->GetParent();
    }
    const auto* hints = menuRoot->GetComponent<MenuHints>();
    ASSERT_NE(hints, nullptr);
    std::set<std::string> seen;
    int controls = 0;
    // The cast gives the visitor the mutable node it takes; the visitor itself changes nothing.
    const_cast<platform::Node*>(menuRoot)->VisitHierarchy([&](platform::Node& node) {
        const bool control = node.GetComponent<platform::Button>() != nullptr ||
                             node.GetComponent<platform::Toggle>() != nullptr ||
                             node.GetComponent<platform::Slider>() != nullptr ||
                             node.GetComponent<platform::Dropdown>() != nullptr;
        // Labels, panels and other nodes that cannot be operated need no hint.
        if (!control) {
            return;
        }
        ++controls;
        const std::string& hint = hints->HintFor(&node);
        // The idle text is what the lookup gives for a node without a hint of its own, so getting
        // it here means the control was forgotten.
        EXPECT_NE(hint, hints->idleText) << node.GetName() << " is explained nowhere";
        // Inserting a text already in the set reports false, which catches two controls that share
        // one hint.
        EXPECT_TRUE(seen.insert(hint).second) << node.GetName() << " repeats: " << hint;
    });
    // Keeps the walk from passing emptily: had it found no controls, none of the checks inside it
    // would have run.
    EXPECT_GT(controls, 20);

    // Pointed at, a control's hint shows under the menu.
    input->SetGrip(platform::XrSide::left, 0.6F);
    scene.Tick(FRAME);
    platform::Button& stop = *menu.stopAgentsButton;
    // The centre is in the button's local plane and must be transformed to world space before a
    // controller can be aimed at it.
    const platform::Vec2 centre = platform::WidgetRect::Of(stop).centre;
    const platform::Vec3 onButton = stop.GetNode().TransformPoint({centre.x, centre.y, 0.0F});
    const platform::Vec3 facing = stop.GetNode().Forward();
    // Places the controller 0.2 in front of the button, looking along the button's own forward
    // direction, so the ray strikes it squarely at the centre.
    input->SetControllerPose(
        platform::XrSide::right,
        {onButton - facing * 0.2F, platform::Quat::LookRotation(facing, platform::Vec3::Up())});
    // With two frames the label is up to date whichever of the pointer and the hints is updated
    // first within a frame.
    scene.Tick(FRAME);
    scene.Tick(FRAME);
    // The hint below means something only if the ray really found this button.
    ASSERT_EQ(menu.pointer->GetHovered(), &stop);
    EXPECT_EQ(Text(hints->label), "Stop all: everyone halts where they stand");
}

TEST_F(MenuTest, StartsWithOpaqueHumanoidsAndNoTrace) {
    EXPECT_EQ(characters.currentMaterialOpacity, 1.0F);
    EXPECT_TRUE(menu.humanoidToggle->IsOn());
    EXPECT_TRUE(ui.humanoidSettingsTab->IsActiveSelf());
    EXPECT_FALSE(ui.sphereSettingsTab->IsActiveSelf());
    EXPECT_FALSE(ui.traceSettingsTab->IsActiveSelf());
    EXPECT_EQ(content.gameManager->creationModeToggle, menu.creationModeToggle.Get());
    EXPECT_TRUE(menu.creationModeToggle->IsOn());
}

TEST_F(MenuTest, LookSlidersReachTheCharactersAndShowTheirPercentage) {
    // The slider and its label hold transparency, the characters hold opacity: 0.25 gives 1 - 0.25
    // = 0.75 and the label reads 25%.
    ui.humanoidTransparencySlider->SetValue(0.25F);
    EXPECT_FLOAT_EQ(characters.currentMaterialOpacity, 0.75F);
    EXPECT_EQ(Text(ui.humanoidTransparencyText), "25%");

    // Choosing the sphere look applies the sphere slider's own value.
    ui.sphereTransparencySlider->SetValue(0.5F);
    menu.sphereToggle->SetIsOn(true);
    EXPECT_EQ(characters.activeVisualization, VisualizationMode::sphere);
    EXPECT_FLOAT_EQ(characters.currentMaterialOpacity, 0.5F);
    EXPECT_FALSE(menu.humanoidToggle->IsOn());
    EXPECT_FALSE(ui.humanoidSettingsTab->IsActiveSelf());
    EXPECT_TRUE(ui.sphereSettingsTab->IsActiveSelf());
    // One look is always chosen.
    menu.sphereToggle->SetIsOn(false);
    EXPECT_TRUE(menu.sphereToggle->IsOn());
}

TEST_F(MenuTest, TraceTogglesAreExclusiveAndMayAllBeOff) {
    menu.trailToggle->SetIsOn(true);
    EXPECT_EQ(characters.activeTrace, TraceMode::trail);
    EXPECT_TRUE(ui.traceSettingsTab->IsActiveSelf());
    // The top end of the length slider stands for a trace without a limit, so the label shows a
    // word instead of a number.
    ui.traceLengthSlider->SetValue(1.0F);
    EXPECT_EQ(Text(ui.traceLengthText), "infinite");
    // Trace transparency is stored as the slider gives it, per mode: 0.3 stays 0.3 and is not
    // turned into an opacity of 0.7 as for the looks.
    ui.traceTransparencySlider->SetValue(0.3F);
    EXPECT_FLOAT_EQ(characters.traceTransparencySettings.at(TraceMode::trail), 0.3F);

    // Turning on a second trace must switch off the first and leave the settings tab open, since a
    // trace is still chosen.
    menu.humanoidGhostToggle->SetIsOn(true);
    EXPECT_FALSE(menu.trailToggle->IsOn());
    EXPECT_EQ(characters.activeTrace, TraceMode::ghostHumanoid);
    EXPECT_TRUE(ui.traceSettingsTab->IsActiveSelf());
    // The new mode's own settings fill the sliders.
    EXPECT_FLOAT_EQ(ui.traceTransparencySlider->GetValue(),
                    characters.GetTraceTransparencySetting(TraceMode::ghostHumanoid));

    // With no trace left on, the tab closes.
    menu.humanoidGhostToggle->SetIsOn(false);
    EXPECT_FALSE(menu.humanoidGhostToggle->IsOn());
    EXPECT_FALSE(ui.traceSettingsTab->IsActiveSelf());
    // Turning the trace off keeps the characters' mode.
    EXPECT_EQ(characters.activeTrace, TraceMode::ghostHumanoid);
}

TEST_F(MenuTest, MenuShowsWhileTheGripIsHeldAndTheStatusTextOtherwise) {
    const platform::NodeHandle& canvas = content.statusTextManager->canvas;
    EXPECT_FALSE(Shown(ui.controllerUI));
    EXPECT_TRUE(Shown(canvas));

    // A grip of 0.3 is already enough to open the menu; it need not be squeezed fully.
    input->SetGrip(platform::XrSide::left, 0.3F);
    scene.Tick(FRAME);
    EXPECT_TRUE(Shown(ui.controllerUI));
    EXPECT_TRUE(Shown(ui.rayInteractor));
    EXPECT_FALSE(Shown(canvas));
    // The panel rides on the left controller.
    EXPECT_EQ(ui.controllerUI->GetParent(), content.leftController);

    input->SetGrip(platform::XrSide::left, 0.0F);
    scene.Tick(FRAME);
    EXPECT_FALSE(Shown(ui.controllerUI));
    EXPECT_FALSE(Shown(ui.rayInteractor));
    EXPECT_TRUE(Shown(canvas));
}

TEST_F(MenuTest, CreationModeToggleLeadsToTargetSelection) {
    // The toggle starts on, so this is a real change and reaches the game manager without a tick.
    menu.creationModeToggle->SetIsOn(false);
    EXPECT_FALSE(content.gameManager->creationMode);

    menu.placeCharactersButton->Click();  // hidden: a click does nothing
    EXPECT_FALSE(characters.GetCreationMode());
    // Invoking the event runs its listeners directly, past the check that made Click do nothing on
    // a hidden button. Other tests press buttons this way without opening the menu.
    menu.placeCharactersButton->onClick.Invoke();
    EXPECT_TRUE(characters.GetCreationMode());
    // The change also travels back: the button turns creation mode on, and the toggle switched off
    // above follows.
    EXPECT_TRUE(menu.creationModeToggle->IsOn());
}

TEST_F(MenuTest, TheRightTriggerOperatesTheControlItsRayPointsAtWhileTheMenuIsShown) {
    const platform::Toggle& creation = *menu.creationModeToggle;
    // Takes the widget's anchored position as a point in its node's local plane and returns it in
    // world space, ready for aiming.
    const auto centre = [](const platform::Widget& widget) {
        return widget.GetNode().TransformPoint({widget.anchoredPosition.x, widget.anchoredPosition.y, 0.0F});
    };
    input->SetGrip(platform::XrSide::left, 0.6F);
    scene.Tick(FRAME);
    input->Aim(platform::XrSide::right, centre(creation));
    scene.Tick(FRAME);
    // Pointing alone only hovers; creation mode must stay on until the trigger is pulled.
    EXPECT_EQ(menu.pointer->GetHovered(), &creation);
    EXPECT_TRUE(content.gameManager->creationMode);

    input->SetTrigger(platform::XrSide::right, 0.8F);
    scene.Tick(FRAME);
    EXPECT_FALSE(content.gameManager->creationMode);
    EXPECT_FALSE(creation.IsOn());

    // A slider takes the value where the ray crosses it.
    input->SetTrigger(platform::XrSide::right, 0.0F);
    // A frame with the trigger released separates the two pulls, so the next one counts as a new
    // press.
    scene.Tick(FRAME);
    const platform::Slider& transparency = *ui.humanoidTransparencySlider;
    const platform::WidgetRect rect = platform::WidgetRect::Of(transparency);
    // The handle position is an offset from the middle of the slider, so the centre is added to
    // get the local x for a value of 0.25.
    const float quarter = rect.centre.x + rect.GetSliderTrack().HandleAt(0.25F);
    input->Aim(platform::XrSide::right,
               transparency.GetNode().TransformPoint({quarter, rect.centre.y, 0.0F}));
    input->SetTrigger(platform::XrSide::right, 0.8F);
    scene.Tick(FRAME);
    // The value comes from where a ray crosses the track, hence a tolerance instead of an exact
    // match; the label still rounds to 25%.
    EXPECT_NEAR(transparency.GetValue(), 0.25F, 0.01F);
    EXPECT_EQ(Text(ui.humanoidTransparencyText), "25%");

    // With the grip let go the menu hides and the trigger operates nothing of it.
    input->SetTrigger(platform::XrSide::right, 0.0F);
    input->SetGrip(platform::XrSide::left, 0.0F);
    scene.Tick(FRAME);
    input->Aim(platform::XrSide::right, centre(creation));
    input->SetTrigger(platform::XrSide::right, 0.8F);
    scene.Tick(FRAME);
    // A press reaching the hidden toggle would have turned it back on, so staying off shows that
    // it was not operated.
    EXPECT_FALSE(creation.IsOn());
}

TEST_F(MenuTest, SaveLoadPageSwitchesBetweenLoadAndSaveMode) {
    menu.openSaveLoadButton->onClick.Invoke();
    EXPECT_TRUE(ui.saveLoadPage->IsActiveSelf());
    EXPECT_FALSE(ui.mainSettingsPage->IsActiveSelf());

    OnOffSwitch& modeSwitch = *menu.saveLoadModeSwitch;
    // The page opens in load mode, so the first switch leads to saving and the second back to
    // loading.
    modeSwitch.Switch();
    EXPECT_FALSE(ui.loadingNotSaving);
    // The temporary directory holds no saves. Saving still offers the entry for a new file,
    // whereas the load list further down is empty.
    EXPECT_EQ(ui.fileNameDropdown->GetOptions(), std::vector<std::string>{"Create new file"});
    EXPECT_FALSE(ui.saveLoadContinueButton->interactable);
    EXPECT_TRUE(ui.saveLoadInstructions->GetNode().IsActiveSelf());

    modeSwitch.Switch();
    EXPECT_TRUE(ui.loadingNotSaving);
    EXPECT_TRUE(ui.fileNameDropdown->GetOptions().empty());
    // Continue is enabled in load mode even though there is no file to list.
    EXPECT_TRUE(ui.saveLoadContinueButton->interactable);

    menu.closeSaveLoadButton->onClick.Invoke();
    EXPECT_FALSE(ui.saveLoadPage->IsActiveSelf());
    EXPECT_TRUE(ui.mainSettingsPage->IsActiveSelf());
}

TEST_F(MenuTest, TooltipLinesRunToTheirControlsInDemoMode) {
    // Shows the groups by hand; the tick after it lets the tooltips place their lines before these
    // are read.
    for (const platform::NodeHandle& group : content.gameManager->tooltipParents) {
        group->SetActive(true);
    }
    scene.Tick(FRAME);

    const std::vector<Tooltip*> tooltips = scene.FindComponents<Tooltip>();
    // Without any tooltip the loop below would pass without checking anything.
    ASSERT_FALSE(tooltips.empty());
    for (const Tooltip* tooltip : tooltips) {
        // Adds the tooltip's text to failure messages, which would otherwise not tell which one
        // failed.
        SCOPED_TRACE(tooltip->textField->text);
        EXPECT_FALSE(tooltip->textField->text.empty());
        const platform::Node* controller = tooltip->lineTarget->GetParent();
        EXPECT_TRUE(controller == content.leftController || controller == content.rightController);
        const std::vector<platform::Vec3>& points = tooltip->lineRenderer->GetPositions();
        ASSERT_EQ(points.size(), 2U);
        // The second point is the end at the control and must match the target's position; the
        // first belongs to the label.
        EXPECT_LT(platform::Vec3::Distance(points[1], tooltip->lineTarget->GetPosition()), 1e-5F);
        // The line leaves the label on its rim, short of the control.
        const float halfWidth = tooltip->textField->size.x * ControllerTooltips::SCALE / 2.0F;
        EXPECT_GT(platform::Vec3::Distance(points[0], points[1]), 0.01F);
        EXPECT_LE(platform::Vec3::Distance(points[0], tooltip->GetNode().GetPosition()), halfWidth + 1e-4F);
    }
}

TEST_F(MenuTest, QuitAsksOnceWhenTheRoomOrARunIsNotSaved) {
    // Reads the caption anew at each call, because pressing the button and waiting both change it.
    const auto caption = [&] {
        return menu.quitButton->GetNode().GetComponentInChildren<platform::TextLabel>(true)->text;
    };
    const auto press = [&] {
        menu.quitButton->onClick.Invoke();
        scene.Tick(FRAME);
    };
    // A person placed: the first press warns and asks, the second quits.
    characters.RecreateCharacter({0.0F, 0.0F, 2.0F}, platform::Quat::Identity(), platform::Vec3::One());
    scene.Tick(FRAME);
    press();
    EXPECT_FALSE(scene.IsQuitRequested());
    EXPECT_EQ(caption(), QuitConfirmation::CONFIRM_CAPTION);
    EXPECT_TRUE(Shown(content.statusTextManager->errorParent));
    EXPECT_EQ(Text(content.statusTextManager->errorText), QuitConfirmation::WARNING);
    // Left alone, it asks again.
    for (int frame = 0; frame < 72 * 6; ++frame) {
        scene.Tick(FRAME);
    }
    EXPECT_EQ(caption(), QuitConfirmation::CAPTION);
    press();
    EXPECT_FALSE(scene.IsQuitRequested());
    press();
    EXPECT_TRUE(scene.IsQuitRequested());
}

TEST_F(MenuTest, QuitQuitsAtOnceWhenNothingWouldBeLost) {
    // No tick follows: in an empty room the request is made by the press itself, without a
    // question.
    menu.quitButton->onClick.Invoke();
    EXPECT_TRUE(scene.IsQuitRequested()) << "an empty room";
}

TEST_F(MenuTest, AfterASaveOnlyLaterChangesOrRunsMakeQuitAsk) {
    characters.RecreateCharacter({0.0F, 0.0F, 2.0F}, platform::Quat::Identity(), platform::Vec3::One());
    characters.AddDestination({2.0F, 0.0F, 2.0F}, false);
    scene.Tick(FRAME);
    const UnsavedWork& work = *menu.quitConfirmation->unsavedWork;
    // A person and a destination that were never saved already count as work to lose.
    EXPECT_TRUE(work.WouldBeLost());
    // Raising the counter stands in for a real save, so the test needs no file; the ticks after it
    // let the change be noticed.
    ++content.saveLoadManager->roomsKept;  // as a save written or a load rebuilt
    scene.Tick(FRAME);
    scene.Tick(FRAME);
    EXPECT_FALSE(work.WouldBeLost());
    characters.StartFleeing();
    scene.Tick(FRAME);
    EXPECT_TRUE(work.WouldBeLost()) << "a run since the save";
    // Ends the run before the room is marked as kept again, so that the person added below is the
    // sole new change.
    characters.ResetCharacters();
    ++content.saveLoadManager->roomsKept;
    scene.Tick(FRAME);
    scene.Tick(FRAME);
    EXPECT_FALSE(work.WouldBeLost());
    characters.RecreateCharacter({1.0F, 0.0F, 2.0F}, platform::Quat::Identity(), platform::Vec3::One());
    scene.Tick(FRAME);
    EXPECT_TRUE(work.WouldBeLost()) << "a person more";
}

}  // namespace
}  // namespace roomevac
