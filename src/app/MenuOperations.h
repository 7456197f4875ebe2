#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace roomevac {

class DefaultScene;

/// The menu controls a scripted session may operate, as a click on them would, whether or not the
/// menu is shown. A control is named by the operation it calls ("GameManager.SetCreationMode",
/// "CharacterManager.StartNavMeshAgents", ...) or by its field of the settings menu
/// ("traceLengthSlider", ...).
class MenuOperations {
public:
    /// Works on the managers of `scene`, which must outlive this.
    explicit MenuOperations(DefaultScene& scene) : scene(scene) {}

    /// Operates the control with a value (bool, number or name) or none (a button). Empty when done;
    /// otherwise what stood in the way, e.g. "it takes true or false".
    [[nodiscard]] std::string Operate(const std::string& control, const std::optional<nlohmann::json>& value);

private:
    DefaultScene& scene;
};

}  // namespace roomevac
