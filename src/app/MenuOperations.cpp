/*
 * Turns the name of a menu control into a call on the scene's game or character manager, so a
 * scripted session can work the menu without a pointer. A name is looked up among the buttons,
 * then the switches, the sliders and the choices, and the first match settles the outcome. Each
 * kind checks its value before it calls the manager, so a refused value changes nothing. The
 * answer is empty after a call, or one line saying what was wrong.
 */
#include "app/MenuOperations.h"

#include <array>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "characters/CharacterManager.h"
#include "core/GameManager.h"
#include "scene/DefaultScene.h"

namespace roomevac {
namespace {

using Value = std::optional<nlohmann::json>;
using TraceMode = Character::TraceMode;
using VisualizationMode = Character::VisualizationMode;

/// The settings menu's own controls and handlers: the menu itself is not in this build yet.
constexpr std::array<std::string_view, 18> SETTINGS_MENU_CONTROLS{
    "humanoidTransparencySlider",
    "sphereTransparencySlider",
    "traceTransparencySlider",
    "traceLengthSlider",
    "fileNameDropdown",
    "saveLoadContinueButton",
    "UIManager.OnToggleHumanoidVisualization",
    "UIManager.OnToggleSphereVisualization",
    "UIManager.OnHumanoidTransparencyChanged",
    "UIManager.OnSphereTransparencyChanged",
    "UIManager.OnToggleTrailTrace",
    "UIManager.OnToggleHumanoidGhostTrace",
    "UIManager.OnToggleSphereGhostTrace",
    "UIManager.OnTraceLengthChanged",
    "UIManager.OnTraceTransparencyChanged",
    "UIManager.SetSaveLoadVisibility",
    "UIManager.OnToggleSaveLoadMode",
    "UIManager.SaveLoadContinue",
};

}  // namespace

// Names are compared exactly, including case. The lookup tables are built anew on each call and
// their lambdas capture locals by reference, so none of them may be kept after the call returns.
// Both managers must exist whatever the control is, since they are dereferenced before the name is
// looked at.
std::string MenuOperations::Operate(const std::string& control, const Value& value) {
    GameManager& game = *scene.gameManager;
    CharacterManager& characters = *scene.characterManager;

    // Buttons: no value.
    const std::map<std::string, std::function<void()>> buttons{
        {"GameManager.Quit", [&] { game.Quit(); }},
        {"CharacterManager.EnterCharacterCreationMode", [&] { characters.EnterCharacterCreationMode(); }},
        {"CharacterManager.ExitCharacterCreationMode", [&] { characters.ExitCharacterCreationMode(); }},
        {"CharacterManager.StopNavMeshAgents", [&] { characters.StopNavMeshAgents(); }},
        {"CharacterManager.StartNavMeshAgents", [&] { characters.StartNavMeshAgents(); }},
        {"CharacterManager.SetAllStartingPositions", [&] { characters.SetAllStartingPositions(); }},
    };
    if (const auto button = buttons.find(control); button != buttons.end()) {
        // Only an absent value presses the button. A JSON null still fills the optional, so it is
        // refused like any other value.
        if (value.has_value()) {
            return "it is a button and takes no value";
        }
        button->second();
        return {};
    }

    // Switches: true or false.
    const std::map<std::string, std::function<void(bool)>> switches{
        {"GameManager.SetCreationMode", [&](bool on) { game.SetCreationMode(on); }},
    };
    if (const auto toggle = switches.find(control); toggle != switches.end()) {
        // Nothing is converted: the number 1 and the string "true" are both refused. The test for
        // an absent value has to come first, because the second test reads through the optional.
        if (!value.has_value() || !value->is_boolean()) {
            return "it takes true or false";
        }
        toggle->second(value->get<bool>());
        return {};
    }

    // Sliders: a number.
    const std::map<std::string, std::function<void(float)>> sliders{
        {"CharacterManager.HandleOpacityInput", [&](float v) { characters.HandleOpacityInput(v); }},
        {"CharacterManager.SetTraceLength",
         [&](float v) { static_cast<void>(characters.SetTraceLength(v)); }},
        {"CharacterManager.SetTraceTransparency", [&](float v) { characters.SetTraceTransparency(v); }},
    };
    if (const auto slider = sliders.find(control); slider != sliders.end()) {
        // Whole numbers and fractions both pass, so 2 arrives as 2.0F. An empty answer tells that
        // the call was made, not what came of it: the result of SetTraceLength is dropped in the
        // table above.
        if (!value.has_value() || !value->is_number()) {
            return "it takes a number";
        }
        slider->second(value->get<float>());
        return {};
    }

    // Choices: one of the names.
    if (control == "CharacterManager.SetVisualizationMode") {
        const std::map<std::string, VisualizationMode> modes{{"humanoid", VisualizationMode::humanoid},
                                                             {"sphere", VisualizationMode::sphere}};
        // An absent value, a value that is not a string and an unknown name all end up as
        // modes.end(), so the single test below covers the three cases. "sphere" is found,
        // "Sphere" is not.
        const auto mode =
            value.has_value() && value->is_string() ? modes.find(value->get<std::string>()) : modes.end();
        if (mode == modes.end()) {
            return "it takes \"humanoid\" or \"sphere\"";
        }
        characters.SetVisualizationMode(mode->second);
        return {};
    }
    if (control == "CharacterManager.SetTraceMode") {
        const std::map<std::string, TraceMode> modes{{"none", TraceMode::none},
                                                     {"trail", TraceMode::trail},
                                                     {"ghostHumanoid", TraceMode::ghostHumanoid},
                                                     {"ghostSphere", TraceMode::ghostSphere}};
        // Same lookup as for the visualization mode. A JSON null does not mean "none" here; the
        // mode without a trace has to be asked for by its name.
        const auto mode =
            value.has_value() && value->is_string() ? modes.find(value->get<std::string>()) : modes.end();
        if (mode == modes.end()) {
            return "it takes \"none\", \"trail\", \"ghostHumanoid\" or \"ghostSphere\"";
        }
        characters.SetTraceMode(mode->second);
        return {};
    }

    // Checked last, only to give a better answer: "traceLengthSlider" is reported as not
    // available, while a misspelt "traceLengthSlidr" falls through to the line for unknown names.
    for (const std::string_view known : SETTINGS_MENU_CONTROLS) {
        if (control == known) {
            return "it is not available in this build (the settings menu is not part of it yet)";
        }
    }
    return "there is no such control";
}

}  // namespace roomevac
