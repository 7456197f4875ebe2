#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace roomevac {

class DefaultScene;

/// The menu controls a scripted session may operate, as a click on them would, whether or not the
/// menu is shown. A control is named by its UIManager field ("traceLengthSlider", "fileNameDropdown",
/// "saveLoadContinueButton", ...), by the GameManager field "creationModeToggle", or by the operation
/// it calls ("GameManager.Quit", "CharacterManager.StartNavMeshAgents", "UIManager.OnToggleTrailTrace",
/// ...).
class MenuOperations {
public:
    /// Every control name Operate knows, in the order docs/sessions.md lists them.
    static constexpr std::array<std::string_view, 23> CONTROL_NAMES{
        "GameManager.Quit",
        "CharacterManager.EnterCharacterCreationMode",
        "CharacterManager.ExitCharacterCreationMode",
        "CharacterManager.StopNavMeshAgents",
        "CharacterManager.StartNavMeshAgents",
        "CharacterManager.SetAllStartingPositions",
        "RoomObstacleMaker.CreateObstaclesFromRoom",
        "saveLoadContinueButton",
        "GameManager.SetCreationMode",
        "creationModeToggle",
        "UIManager.OnToggleHumanoidVisualization",
        "UIManager.OnToggleSphereVisualization",
        "UIManager.OnToggleTrailTrace",
        "UIManager.OnToggleHumanoidGhostTrace",
        "UIManager.OnToggleSphereGhostTrace",
        "UIManager.SetSaveLoadVisibility",
        "UIManager.OnToggleSaveLoadMode",
        "humanoidTransparencySlider",
        "sphereTransparencySlider",
        "traceLengthSlider",
        "traceTransparencySlider",
        "fileNameDropdown",
        "UIManager.OnBackToStartingPlaces",
    };

    /// Works on the menu of `scene`, which must outlive this.
    explicit MenuOperations(DefaultScene& scene) : scene(scene) {}

    /// Operates the control with a value (true or false for toggles and switches, a number for
    /// sliders, an entry index for the file list, negative from its end) or none (a button). Empty when done;
    /// otherwise what stood in the way, e.g. "it takes true or false".
    [[nodiscard]] std::string Operate(const std::string& control, const std::optional<nlohmann::json>& value);

private:
    DefaultScene& scene;
};

}  // namespace roomevac
