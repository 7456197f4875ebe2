#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "content/Materials.h"
#include "content/Menu.h"
#include "content/SceneSettings.h"
#include "content/Templates.h"
#include "crowd/CrowdModel.h"
#include "platform/anchors/AnchorService.h"
#include "platform/anchors/TrackingOrigin.h"
#include "platform/math/Vec3.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/xr/RoomModel.h"
#include "platform/xr/XrInput.h"
#include "platform/xr/XrRig.h"

namespace platform {
class AnchorService;
}

namespace roomevac {

class AlignmentManager;
class CharacterManager;
class EvacuationRecorder;
class FireManager;
class GameManager;
class ObstacleManager;
class Quest2HMD;
class RoomObstacleMaker;
class SaveLoadManager;
class StatusTextManager;
class UIManager;

/// The default scene, built in code: the XR rig with head and controllers, the device, the managers
/// with their settings, the floor with its navigation mesh, the templates and parents the managers
/// fill, the status panels, the tooltips and the passthrough stand-in room. Holds pointers into the
/// scene it was built in, which must outlive it.
class DefaultScene {
public:
    struct Options {
        std::shared_ptr<platform::XrInput> input;  ///< The XR input the rig follows. Required.
        platform::TrackingOrigin trackingOrigin;   ///< Where this start puts the world origin in the room.
        /// Save files and the anchor store; none: the platform's default data directory.
        std::optional<std::filesystem::path> dataDirectory;
        /// Seed of people's desired speeds, so that a run can be repeated or varied; 0: the scene setting.
        std::uint64_t seed = 0;
        /// Makes the spatial anchor service over the resolved data directory; empty: the local store,
        /// placed by `trackingOrigin`.
        std::function<std::unique_ptr<platform::AnchorService>(platform::Scene& scene,
                                                               const std::filesystem::path& dataDirectory)>
            makeAnchorService{};
        /// The device's room model for "Obstacles from the room"; none: the stand-in room's (desktop).
        std::shared_ptr<platform::RoomModel> roomModel = nullptr;
        /// Edge of the square walkable floor, metres: a large crowd needs room to stand on.
        float walkableSize = WALKABLE_SIZE;
    };

    /// Where the head starts, metres; the walkable floor is centred below it.
    static constexpr platform::Vec3 HEAD_START{0.0F, 1.6F, 0.0F};
    /// Edge of the square walkable floor (and of the floor's collider) unless the options say otherwise,
    /// metres.
    static constexpr float WALKABLE_SIZE = 20.0F;
    /// Rounds per crowd step in which overlapping bodies are pushed apart.
    static constexpr int CROWD_SEPARATION_ROUNDS = 8;
    /// Metres between the virtual floor's grid lines, and their width.
    static constexpr float FLOOR_GRID_SPACING = 0.5F;
    static constexpr float FLOOR_GRID_LINE_WIDTH = 0.015F;
    /// The controller tip in the controller's own axes, metres: a little ahead of the grip.
    static constexpr platform::Vec3 CONTROLLER_TIP_OFFSET{0.0F, -0.01F, 0.06F};

    /// Builds the whole scene with every creation step held back until it is complete, so that every
    /// manager is registered before any starts. Throws std::invalid_argument without an input and
    /// platform::StorageError when the data directory cannot be used.
    [[nodiscard]] static DefaultScene Build(platform::Scene& scene, const Options& options);

    // Managers and the device.
    GameManager* gameManager = nullptr;
    AlignmentManager* alignmentManager = nullptr;
    StatusTextManager* statusTextManager = nullptr;
    ObstacleManager* obstacleManager = nullptr;
    FireManager* fireManager = nullptr;
    CharacterManager* characterManager = nullptr;
    EvacuationRecorder* evacuationRecorder = nullptr;
    SaveLoadManager* saveLoadManager = nullptr;
    UIManager* uiManager = nullptr;
    /// The set-up action "Obstacles from the room", over the device's room model.
    RoomObstacleMaker* roomObstacleMaker = nullptr;
    Quest2HMD* hmd = nullptr;
    platform::XrRig* rig = nullptr;
    platform::NavigationWorld* navigation = nullptr;
    /// How the crowd moves; owned by `navigation`.
    CrowdModel* crowdModel = nullptr;
    platform::AnchorService* anchorService = nullptr;

    // Nodes others look at.
    platform::Node* head = nullptr;
    platform::Node* leftController = nullptr;
    platform::Node* rightController = nullptr;
    platform::Node* floor = nullptr;
    platform::Node* passthroughRoom = nullptr;

    /// The seed the scene was built with.
    std::uint64_t seed = 0;
    /// Edge of the square walkable floor it was built with, metres.
    float walkableSize = WALKABLE_SIZE;
    /// The persistent data directory in use: absolute, and there.
    std::filesystem::path dataDirectory;
    Materials materials;
    /// The menu's controls beyond those the UIManager holds.
    Menu::Controls menu;
    /// Read each time a character is made; the settings below change it.
    std::shared_ptr<Templates::CharacterSettings> characterSettings;
    /// Every overridable setting of this scene by "Class.field".
    SceneSettings settings;

private:
    void BuildRig(platform::Scene& scene, const Options& options);
    void BuildHud(platform::Scene& scene);
    void BuildManagers(platform::Scene& scene);
    void RegisterSettings();
    void RegisterFaultSettings();
};

}  // namespace roomevac
