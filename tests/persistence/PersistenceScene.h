/*
 * Assembles a scene with the managers wired together by hand and drives it in fixed time steps.
 * The constructor sets up navigation and the anchor service, creates the nodes and components
 * within one scene build, and then runs a frame. From there a test calls the managers directly and
 * uses the tick helpers to let time pass. The public pointers refer to objects of the scene, so
 * they end with the PersistenceStart that holds them. Destroying one and constructing another over
 * the same directory plays a restart of the application.
 */
#pragma once

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alignment/AlignmentManager.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "core/GameManager.h"
#include "environment/ObstacleManager.h"
#include "persistence/SaveLoadManager.h"
#include "platform/anchors/LocalAnchorService.h"
#include "platform/anchors/SpatialAnchorSystem.h"
#include "platform/anchors/TrackingOrigin.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/storage/TempDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/TextLabel.h"
#include "support/FakeHmd.h"
#include "support/FixtureBasics.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac::testing {

// Layer numbers, not masks. Nodes take the number itself, while the managers get the shifted bit:
// 1 << 8 = 256 for the floor and 1 << 9 = 512 for obstacles.
inline constexpr int FLOOR_LAYER = 8;
inline constexpr int OBSTACLE_LAYER = 9;

using platform::TempDirectory;

/// One start of the application in a room: the managers the save/load flow reaches, a 10 m x 10 m floor
/// with its navigation mesh, a fake device, the status panels, the save/load page and the local anchor
/// service of `dataDirectory` with this start's tracking origin. The frame loop of GameManager is off, so
/// only the calls a test makes act.
class PersistenceStart {
public:
    // Holds the nodes and components that the pointers below refer to. These pointers are null
    // until BuildContent has filled them in.
    platform::Scene scene;
    FakeHmd* hmd = nullptr;
    GameManager* game = nullptr;
    AlignmentManager* alignment = nullptr;
    StatusTextManager* status = nullptr;
    ObstacleManager* obstacleManager = nullptr;
    CharacterManager* characterManager = nullptr;
    UIManager* ui = nullptr;
    SaveLoadManager* saveLoad = nullptr;
    // In the ordinary case this is the same object as anchorService, kept under its concrete type
    // so that tests can reach FailNext and GetStoredRoomPose.
    platform::LocalAnchorService* anchors = nullptr;
    platform::AnchorService* anchorService = nullptr;

    platform::Node* floor = nullptr;
    platform::Node* saveLoadParent = nullptr;
    platform::Node* obstacleParent = nullptr;
    platform::Node* characterParent = nullptr;
    platform::Node* ghostParent = nullptr;
    platform::Node* anchorMarker = nullptr;
    platform::Node* errorPanel = nullptr;
    platform::TextLabel* errorText = nullptr;
    platform::Node* successPanel = nullptr;
    platform::TextLabel* successText = nullptr;
    platform::TextLabel* statusText = nullptr;
    platform::Node* saveLoadPage = nullptr;
    platform::Node* mainSettingsPage = nullptr;
    platform::Button* continueButton = nullptr;

    /// Makes another anchor service for the scene than the local one.
    using AnchorServiceMaker = std::function<std::unique_ptr<platform::AnchorService>(platform::Scene&)>;

    // The nullptr becomes an empty std::function, so the constructor it delegates to takes the
    // branch with the local service.
    PersistenceStart(const std::filesystem::path& dataDirectory, const platform::TrackingOrigin& origin)
        : PersistenceStart(dataDirectory, origin, nullptr) {}
    /// With `makeAnchors`, `anchors` stays null and `anchorService` is what it made; `beforeFrame` runs
    /// before every frame (a device's event pump).
    PersistenceStart(const std::filesystem::path& dataDirectory, const platform::TrackingOrigin& origin,
                     const AnchorServiceMaker& makeAnchors, std::function<void()> beforeFrame = {})
        : beforeFrame(std::move(beforeFrame)) {
        // The navigation area and its height of 0 match the floor box made in BuildContent. Both
        // the mesh and the anchor service are set up before the managers exist, so they are there
        // whenever a manager first asks for them.
        platform::NavigationWorld::Settings navigation;
        navigation.areaSize = {10.0F, 10.0F};
        scene.GetOrAddSystem<platform::NavigationWorld>().SetSettings(navigation);
        scene.GetSystem<platform::NavigationWorld>()->BuildAt(0.0F);
        if (makeAnchors) {
            anchorService = &platform::SpatialAnchorSystem::Install(scene, makeAnchors(scene));
        } else {
            // Install hands back the service under its base type. The downcast holds because the
            // object passed in on the next line is a LocalAnchorService.
            anchors = static_cast<platform::LocalAnchorService*>(&platform::SpatialAnchorSystem::Install(
                scene, std::make_unique<platform::LocalAnchorService>(scene, dataDirectory, origin)));
            anchorService = anchors;
        }

        // Every creation step waits for the end of the build, as in the application's scene.
        scene.Build([&] { BuildContent(dataDirectory); });
        // Tests therefore begin with one frame already run, which matters where they count frames.
        Tick();
    }

    // The hook runs ahead of the scene in the same frame, so what it pumps is there when the scene
    // ticks. An empty hook is skipped, because calling an empty std::function throws.
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (beforeFrame) {
                beforeFrame();
            }
            scene.Tick(FRAME_TIME);
        }
    }
    /// Ticks until at least `seconds` of game time have passed.
    void TickSeconds(float seconds) {
        // Whole frames are run, so up to one frame more than asked for may pass. Zero or negative
        // seconds run no frame.
        const float end = scene.GetTime() + seconds;
        while (scene.GetTime() < end) {
            Tick();
        }
    }

    /// Opens the page in save mode and takes `tip` as the anchor spot: the anchor is created there and
    /// saved after the delay, which this waits for.
    void SaveAnchorAt(const platform::Vec3& tip) {
        // The order counts: the page is opened and switched to save mode before the press, and the
        // tip is placed before it because the press reads the tip's position.
        ui->SetSaveLoadVisibility(true);
        ui->OnToggleSaveLoadMode(false);
        hmd->PlaceTip(HMD::RIGHT_CONTROLLER, tip);
        saveLoad->HandleAlignmentInput(HMD::RIGHT_CONTROLLER);
        // The press only schedules the save, so the delay has to pass first. The two frames after
        // it leave the service time to answer; a failed save, for example, is reported one frame
        // after the request.
        TickSeconds(saveLoad->spatialAnchorSaveDelay);
        Tick(2);
    }

    // Needs the panel to be active as well as the exact text, so a text left in a hidden panel
    // does not count as shown.
    [[nodiscard]] bool ErrorShown(const std::string& text) const {
        return errorPanel->IsActiveSelf() && errorText->text == text;
    }
    // Looks at the panel alone. A test that saves twice must hide the panel in between, or the
    // first success would pass for the second.
    [[nodiscard]] bool SuccessShown() const { return successPanel->IsActiveSelf(); }
    [[nodiscard]] std::string DataPath() const { return saveLoad->persistentPath; }

private:
    // Filled in the initialiser list, so it is ready for the frame that the constructor runs at
    // its end.
    std::function<void()> beforeFrame;

    // Panels, parents and pages are created first because the managers made after them receive
    // pointers to them.
    void BuildContent(const std::filesystem::path& dataDirectory) {
        floor = &scene.CreateNode("Floor");
        floor->SetLayer(FLOOR_LAYER);
        auto& floorBox = floor->AddComponent<platform::BoxCollider>();
        // Half the height of 0.1 m below zero: the top face lies at -0.05 + 0.05 = 0, the height
        // of the navigation mesh.
        floorBox.SetCenter({0.0F, -0.05F, 0.0F});
        floorBox.SetSize({10.0F, 0.1F, 10.0F});
        platform::Node& head = scene.CreateNode("Head");
        head.SetPosition({0.0F, 1.6F, 0.0F});
        head.AddComponent<platform::Camera>();

        hmd = &scene.CreateNode("Device").AddComponent<FakeHmd>();
        // The tip lies 5 cm in front of the controller, so code that took the controller's own
        // position for the tip would miss the expected spot by that much.
        hmd->tipOffset = {0.0F, 0.0F, 0.05F};

        platform::Node& statusPanel = scene.CreateNode("StatusPanel");
        statusText = &statusPanel.AddComponent<platform::TextLabel>();
        errorPanel = &scene.CreateNode("Error");
        errorText = &errorPanel->AddComponent<platform::TextLabel>();
        // The message panels start hidden, so an active one later means that a message was shown.
        errorPanel->SetActive(false);
        successPanel = &scene.CreateNode("Success");
        successText = &successPanel->AddComponent<platform::TextLabel>();
        successPanel->SetActive(false);

        saveLoadParent = &scene.CreateNode("SaveLoadParent");
        obstacleParent = &scene.CreateNode("ObstacleParent");
        characterParent = &scene.CreateNode("CharacterParent");
        ghostParent = &scene.CreateNode("GhostParent");
        platform::Node& indicatorParent = scene.CreateNode("IndicatorParent");
        anchorMarker = &scene.CreateNode("AnchorMarker");
        // Starts hidden, which lets a test see the press show it and the finished save hide it
        // again.
        anchorMarker->SetActive(false);

        mainSettingsPage = &scene.CreateNode("MainSettingsPage");
        saveLoadPage = &scene.CreateNode("SaveLoadPage");
        saveLoadPage->SetActive(false);
        auto& fileList = scene.CreateNode("FileList", saveLoadPage).AddComponent<platform::Dropdown>();
        continueButton = &scene.CreateNode("Continue", saveLoadPage).AddComponent<platform::Button>();

        platform::Node& managers = scene.CreateNode("Managers");
        game = &managers.AddComponent<GameManager>();
        game->hmd = hmd;
        game->floorLayer = 1 << FLOOR_LAYER;
        game->SetEnabled(false);
        alignment = &managers.AddComponent<AlignmentManager>();
        alignment->floor = floor;
        status = &managers.AddComponent<StatusTextManager>();
        status->canvas = statusPanel;
        status->text = statusText;
        status->errorParent = errorPanel;
        status->errorText = errorText;
        status->successParent = successPanel;
        status->successText = successText;

        obstacleManager = &managers.AddComponent<ObstacleManager>();
        obstacleManager->obstacleLayer = 1 << OBSTACLE_LAYER;
        obstacleManager->obstacleParent = obstacleParent;
        obstacleManager->obstaclePrefab = {
            "Obstacle", [](platform::Node& root) {
                // The root carries the scale and the child the collider. With a collider of unit
                // size, the centre (-0.5, 0.5, 0.5) puts the pivot at a lower corner: x runs from
                // -1 to 0, y and z from 0 to 1, and the root's scale lowers the height to 0.8 m.
                root.SetLocalScale({1.0F, 0.8F, 1.0F});
                platform::Node& body = root.GetScene().CreateNode("Body", &root);
                body.SetLayer(OBSTACLE_LAYER);
                body.AddComponent<platform::BoxCollider>().SetCenter({-0.5F, 0.5F, 0.5F});
                body.AddComponent<platform::MeshRenderer>();
            }};
        obstacleManager->arcadePrefab = {
            "Arcade", [](platform::Node& root) { root.AddComponent<platform::MeshRenderer>(); }};

        characterManager = &managers.AddComponent<CharacterManager>();
        characterManager->characterParent = characterParent;
        characterManager->indicatorParent = indicatorParent;
        characterManager->characterPrefab = {"Character", [](platform::Node& root) {
                                                 // The agent is added first because the character is
                                                 // handed a reference to it.
                                                 auto& agent = root.AddComponent<platform::NavMeshAgent>();
                                                 auto& character = root.AddComponent<Character>();
                                                 character.navMeshAgent = agent;
                                                 platform::Node& sphere =
                                                     root.GetScene().CreateNode("Sphere", &root);
                                                 sphere.AddComponent<platform::MeshRenderer>();
                                                 character.spherePart = sphere;
                                             }};
        characterManager->destinationIndicatorPrefab = {
            "Indicator", [](platform::Node& root) { root.AddComponent<platform::LineRenderer>(); }};

        ui = &managers.AddComponent<UIManager>();
        ui->mainSettingsPage = mainSettingsPage;
        ui->saveLoadPage = saveLoadPage;
        ui->fileNameDropdown = fileList;
        ui->saveLoadContinueButton = continueButton;

        saveLoad = &managers.AddComponent<SaveLoadManager>();
        saveLoad->saveLoadParent = saveLoadParent;
        saveLoad->obstacleParent = obstacleParent;
        saveLoad->characterParent = characterParent;
        saveLoad->ghostParent = ghostParent;
        // The save manager places and shows the nodes in this list at the anchor spot, and hides
        // them once the file is written.
        saveLoad->positionVisualizers = {anchorMarker};
        // The same directory as the anchor service's, so the anchor store and the save files lie
        // side by side and directory listings in the tests show both.
        saveLoad->dataDirectory = dataDirectory.string();
    }
};

}  // namespace roomevac::testing
