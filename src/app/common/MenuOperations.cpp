/*
 * Lets a script work the menu's controls by name. Operate looks the name up among the buttons,
 * then the toggles and the other controls that take true or false, then the sliders, and last the
 * file list; the first match decides which kind of value is accepted. It acts through the widgets
 * rather than calling the managers behind them. A refusal comes back as text, with the kind of
 * value tested before the widget is touched.
 */
#include "app/common/MenuOperations.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "content/DefaultScene.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "ui/OnOffSwitch.h"
#include "ui/UIManager.h"

namespace roomevac {

using Value = std::optional<nlohmann::json>;

std::string MenuOperations::Operate(const std::string& control, const Value& value) {
    const Menu::Controls& menu = scene.menu;
    const UIManager& ui = *scene.uiManager;

    // Buttons: no value; a click on a greyed button does nothing, which a session should not expect.
    const std::map<std::string, platform::Handle<platform::Button>> buttons{
        {"GameManager.Quit", menu.quitButton},
        {"CharacterManager.EnterCharacterCreationMode", menu.placeCharactersButton},
        {"CharacterManager.ExitCharacterCreationMode", menu.placeObstaclesButton},
        {"CharacterManager.StopNavMeshAgents", menu.stopAgentsButton},
        {"CharacterManager.StartNavMeshAgents", menu.startAgentsButton},
        {"CharacterManager.SetAllStartingPositions", menu.setStartsButton},
        {"RoomObstacleMaker.CreateObstaclesFromRoom", menu.roomObstaclesButton},
        {"saveLoadContinueButton", ui.saveLoadContinueButton},
        {"UIManager.OnBackToStartingPlaces", menu.startingPlacesButton},
    };
    // The maps are filled on each call, so they hold the menu's present handles. A name not found
    // here goes on to the next kind of control.
    if (const auto found = buttons.find(control); found != buttons.end()) {
        if (value.has_value()) {
            return "it is a button and takes no value";
        }
        // A handle may point to nothing, so each branch tests what Get returns before using it.
        platform::Button* button = found->second.Get();
        if (button == nullptr) {
            return "it is not in the scene";
        }
        if (!button->interactable) {
            return "it is not interactable now";
        }
        button->onClick.Invoke();
        return {};
    }

    // Toggles and the page's buttons that take a side: true or false.
    const std::map<std::string, platform::Handle<platform::Toggle>> toggles{
        {"GameManager.SetCreationMode", menu.creationModeToggle},
        {"creationModeToggle", menu.creationModeToggle},
        {"UIManager.OnToggleHumanoidVisualization", menu.humanoidToggle},
        {"UIManager.OnToggleSphereVisualization", menu.sphereToggle},
        {"UIManager.OnToggleTrailTrace", menu.trailToggle},
        {"UIManager.OnToggleHumanoidGhostTrace", menu.humanoidGhostToggle},
        {"UIManager.OnToggleSphereGhostTrace", menu.sphereGhostToggle},
    };
    // Two names in the map lead to the same creation mode toggle. The two controls named below are
    // not in the map, but share the check that the value is a boolean.
    const bool isToggle = toggles.contains(control);
    if (isToggle || control == "UIManager.SetSaveLoadVisibility" ||
        control == "UIManager.OnToggleSaveLoadMode") {
        if (!value.has_value() || !value->is_boolean()) {
            return "it takes true or false";
        }
        const bool on = value->get<bool>();
        if (isToggle) {
            platform::Toggle* toggle = toggles.at(control).Get();
            if (toggle == nullptr) {
                return "it is not in the scene";
            }
            toggle->SetIsOn(on);
            return {};
        }
        if (control == "UIManager.SetSaveLoadVisibility") {
            // Showing and hiding are separate buttons, so the value picks which one to click.
            platform::Button* button = (on ? menu.openSaveLoadButton : menu.closeSaveLoadButton).Get();
            if (button == nullptr) {
                return "it is not in the scene";
            }
            button->onClick.Invoke();
            return {};
        }
        // The switch is on in save mode; pressing it is what tells the page, and only a change does.
        OnOffSwitch* modeSwitch = menu.saveLoadModeSwitch.Get();
        if (modeSwitch == nullptr) {
            return "it is not in the scene";
        }
        if (modeSwitch->isOn == on) {
            modeSwitch->Switch();
        }
        return {};
    }

    // Sliders: a number, kept within the slider's range as a drag would.
    const std::map<std::string, platform::Handle<platform::Slider>> sliders{
        {"humanoidTransparencySlider", ui.humanoidTransparencySlider},
        {"sphereTransparencySlider", ui.sphereTransparencySlider},
        {"traceLengthSlider", ui.traceLengthSlider},
        {"traceTransparencySlider", ui.traceTransparencySlider},
    };
    if (const auto found = sliders.find(control); found != sliders.end()) {
        // Whole and fractional numbers both pass; a missing value, a string or a boolean is
        // refused before the slider is looked up.
        if (!value.has_value() || !value->is_number()) {
            return "it takes a number";
        }
        platform::Slider* slider = found->second.Get();
        if (slider == nullptr) {
            return "it is not in the scene";
        }
        slider->SetValue(value->get<float>());
        return {};
    }

    if (control == "fileNameDropdown") {
        platform::Dropdown* list = ui.fileNameDropdown.Get();
        if (list == nullptr) {
            return "it is not in the scene";
        }
        // Signed, so that it can be added to a negative index and compared without conversion to
        // unsigned.
        const auto count = static_cast<std::int64_t>(list->GetOptions().size());
        if (count == 0) {
            return "it has no entries";
        }
        // A negative index counts from the end: -1 is the last entry.
        const std::int64_t given =
            value.has_value() && value->is_number_integer() ? value->get<std::int64_t>() : count;
        // A missing value or one that is not an integer was replaced by count, which is out of
        // range and so ends in the message below. With 5 entries, -1 becomes 4 and -5 becomes 0,
        // while -6 becomes -1 and is refused, as 5 is.
        const std::int64_t index = given < 0 ? count + given : given;
        if (index < 0 || index >= count) {
            return "it takes an entry index from 0 to " + std::to_string(count - 1) +
                   ", or from the end -1 to -" + std::to_string(count);
        }
        list->SetValue(static_cast<int>(index));
        return {};
    }
    return "there is no such control";
}

}  // namespace roomevac
