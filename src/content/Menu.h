#pragma once

#include "content/Materials.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/WidgetPointer.h"

namespace roomevac {

class CharacterManager;
class GameManager;
class OnOffSwitch;
class QuitConfirmation;
class RoomObstacleMaker;
class UIManager;

/// The settings menu held on a controller: a settings page with the characters' look and trace and
/// the set-up controls, and a save/load page. Builds the UIManager with every field set and each
/// control wired to its handler.
class Menu {
public:
    /// Metres per layout unit of the menu panel.
    static constexpr float SCALE = 0.0004F;

    /// The controls that the handlers' fields do not hold, by what they operate.
    struct Controls {
        UIManager* uiManager = nullptr;
        platform::Handle<platform::Toggle> creationModeToggle;     ///< GameManager.SetCreationMode.
        platform::Handle<platform::Toggle> humanoidToggle;         ///< Humanoid look.
        platform::Handle<platform::Toggle> sphereToggle;           ///< Sphere look.
        platform::Handle<platform::Toggle> trailToggle;            ///< Trail trace.
        platform::Handle<platform::Toggle> humanoidGhostToggle;    ///< Humanoid ghost trace.
        platform::Handle<platform::Toggle> sphereGhostToggle;      ///< Sphere ghost trace.
        platform::Handle<OnOffSwitch> saveLoadModeSwitch;          ///< On: save mode; off: load mode.
        platform::Handle<platform::Button> placeObstaclesButton;   ///< Leaves character creation.
        platform::Handle<platform::Button> placeCharactersButton;  ///< Enters character creation.
        platform::Handle<platform::Button> roomObstaclesButton;    ///< Obstacles from the room.
        platform::Handle<platform::Button> stopAgentsButton;       ///< CharacterManager.StopNavMeshAgents.
        platform::Handle<platform::Button> startAgentsButton;      ///< CharacterManager.StartNavMeshAgents.
        platform::Handle<platform::Button> setStartsButton;        ///< SetAllStartingPositions.
        platform::Handle<platform::Button> openSaveLoadButton;     ///< Opens the save/load page.
        platform::Handle<platform::Button> closeSaveLoadButton;    ///< Leaves the save/load page.
        platform::Handle<platform::Button> quitButton;             ///< GameManager.Quit, asking first.
        platform::Handle<QuitConfirmation> quitConfirmation;       ///< What the quit button asks.
        platform::Handle<platform::Button> startingPlacesButton;   ///< UIManager.OnBackToStartingPlaces.
        /// Operates the menu with the other controller's ray; its press is set by the input's owner.
        platform::Handle<platform::WidgetPointer> pointer;
    };

    Menu() = delete;

    /// Builds the menu below `menuController` (hidden until the frame loop shows it), the pointer that
    /// operates it below `pointerController`, and the UIManager on a node of its own. The controls call
    /// the given managers, which must be in the same scene.
    [[nodiscard]] static Controls Build(platform::Scene& scene, platform::Node& menuController,
                                        platform::Node& pointerController, const Materials& materials,
                                        GameManager& game, CharacterManager& characters,
                                        RoomObstacleMaker& roomObstacles);
};

}  // namespace roomevac
