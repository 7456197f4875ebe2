#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alignment/AlignmentManager.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "content/Layers.h"
#include "content/Materials.h"
#include "content/Templates.h"
#include "core/GameManager.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "persistence/SaveLoadManager.h"
#include "platform/anchors/AnchorService.h"
#include "platform/anchors/LocalAnchorService.h"
#include "platform/anchors/TrackingOrigin.h"
#include "platform/math/Vec3.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "support/FakeHmd.h"
#include "support/FixtureBasics.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac::testing {

/// A frame length exact in binary, so that cooldowns and intervals end exactly on frames.
inline constexpr float EXACT_FRAME = 0.125F;

/// Which managers the room has; GameManager is always there.
struct TestRoomManagers {
    bool alignment{true};
    bool status{true};
    bool obstacles{true};
    bool fires{true};
    bool characters{true};
    bool ui{false};        ///< The UIManager with the main and save/load pages.
    bool saveLoad{false};  ///< The SaveLoadManager over `dataDirectory` and the anchor service.
};

/// How a TestRoom is built; the defaults give every manager but the menu's and save/load.
struct TestRoomOptions {
    /// Makes another anchor service for the scene than the local one of the data directory.
    using AnchorServiceMaker = std::function<std::unique_ptr<platform::AnchorService>(platform::Scene&)>;

    TestRoomManagers managers;
    /// The parts of the character template people have.
    Templates::CharacterParts characterParts;
    Templates::CharacterSettings characterSettings;
    float floorSize = 10.0F;  ///< Edge of the floor's collider and of its navigation mesh, metres.
    bool navigation = true;   ///< The floor has a navigation mesh.
    /// The GameManager's frame loop runs; off, only the calls a test makes act.
    bool gameLoop = false;
    float frame = FRAME_TIME;  ///< Game time of one Tick, s.
    /// The constructor runs the first frame (the managers' start-up); off, settings may still change.
    bool started = true;
    std::filesystem::path dataDirectory;      ///< Of the save/load manager and the local anchor service.
    platform::TrackingOrigin trackingOrigin;  ///< Where this start puts the world origin in the room.
    AnchorServiceMaker makeAnchors;           ///< Empty: the local anchor service.
    std::function<void()> beforeFrame;        ///< Runs before every frame (a device's event pump).

    /// The interaction core as its frame loop drives it: the GameManager ticking at EXACT_FRAME on a
    /// 20 m x 20 m floor, not yet started, so that settings may still change before the first Tick.
    [[nodiscard]] static TestRoomOptions FrameLoop();
    /// One start of the application for save and load: the menu's UIManager and the SaveLoadManager
    /// over `dataDirectory`, with the local anchor service placed by `origin`.
    [[nodiscard]] static TestRoomOptions SaveLoad(const std::filesystem::path& dataDirectory,
                                                  const platform::TrackingOrigin& origin = {});
};

/// A room for the managers' tests, built as the default scene wires it but without the rig, the menu
/// and the passthrough room: the managers the options ask for, a square floor at height 0 on the floor
/// layer with its navigation mesh, the head camera at (0, 1.6, 0) looking along +z, a fake device whose
/// rays are real ray casts, the status, timer and message panels and the named parents and markers the
/// managers fill. People are the application's character template with the parts the options keep;
/// obstacles are a plain box (a unit box over -1..0 x, 0..1 y, 0..1 z under a root scaled to
/// OBSTACLE_HEIGHT) and fires a bare particle effect. Everything is built with its creation steps held
/// until the room is complete, so every manager is registered before any starts.
class TestRoom {
public:
    using Managers = TestRoomManagers;
    using Options = TestRoomOptions;

    /// Height of the obstacle template's root scale, metres.
    static constexpr float OBSTACLE_HEIGHT = 0.8F;
    /// The height cube's own y scale; taller than any obstacle.
    static constexpr float HEIGHT_CUBE_HEIGHT = 3.0F;

    explicit TestRoom(Options chosen = {});
    virtual ~TestRoom() = default;
    TestRoom(const TestRoom&) = delete;
    TestRoom& operator=(const TestRoom&) = delete;

    platform::Scene scene;
    const Options options;
    Materials materials = Materials::Create();
    /// The obstacle box's own material: the manager switches it to the materials' obstacle ones.
    std::shared_ptr<platform::Material> obstacleTemplateMaterial = std::make_shared<platform::Material>(
        platform::Material{"ObstacleTemplate", {0.5F, 0.5F, 0.5F, 1.0F}});
    /// Read each time a character is made.
    std::shared_ptr<Templates::CharacterSettings> characterSettings;
    /// The application's character with the parts the options keep.
    platform::Template characterTemplate;

    GameManager* game = nullptr;
    AlignmentManager* alignment = nullptr;
    StatusTextManager* status = nullptr;
    ObstacleManager* obstacles = nullptr;
    FireManager* fires = nullptr;
    CharacterManager* characters = nullptr;
    UIManager* ui = nullptr;
    SaveLoadManager* saveLoad = nullptr;
    FakeHmd* hmd = nullptr;
    platform::NavigationWorld* navigation = nullptr;
    platform::LocalAnchorService* localAnchors = nullptr;  ///< Null when `makeAnchors` made the service.

    platform::Node* head = nullptr;
    platform::Node* floor = nullptr;
    platform::Node* floorPointer = nullptr;
    platform::Node* canvas = nullptr;
    platform::TextLabel* statusText = nullptr;
    platform::Node* timerParent = nullptr;
    platform::TextLabel* timerText = nullptr;
    platform::Node* errorPanel = nullptr;
    platform::TextLabel* errorText = nullptr;
    platform::Node* successPanel = nullptr;
    platform::TextLabel* successText = nullptr;
    platform::Node* tooltips = nullptr;
    platform::Toggle* creationModeToggle = nullptr;
    platform::Node* alignmentTarget = nullptr;
    std::array<platform::Node*, 3> alignmentMarkers{};
    std::array<platform::Node*, 3> cornerMarkers{};
    platform::Node* anchorMarker = nullptr;
    platform::Node* heightCube = nullptr;
    platform::Node* heightCapsule = nullptr;
    platform::Node* obstacleParent = nullptr;
    platform::Node* fireParent = nullptr;
    platform::Node* characterParent = nullptr;
    platform::Node* indicatorParent = nullptr;
    platform::Node* markerParent = nullptr;  ///< Where recorders put their snapshot markers.
    platform::Node* tubeParent = nullptr;    ///< Where recorders put their trail tubes.
    platform::Node* ghostParent = nullptr;
    platform::Node* saveLoadParent = nullptr;
    platform::Node* mainSettingsPage = nullptr;
    platform::Node* saveLoadPage = nullptr;
    platform::Button* continueButton = nullptr;

    // Frames.
    void Tick(int frames = 1);
    /// Runs frames until `done` holds after one; false when `maxFrames` ran out first.
    bool TickUntil(const std::function<bool()>& done, int maxFrames);
    /// Ticks until at least `seconds` of game time have passed.
    void TickSeconds(float seconds);
    /// Runs frames until the next frame is the first in which `cooldown` seconds have passed since the
    /// last interaction; the next Tick is then the first that accepts the control. A control that keeps
    /// restarting the cooldown would make this wait forever: it gives up after a cooldown's worth of
    /// frames and fails the test.
    void TickUntilCooldownPasses(float cooldown);

    // Pointing with the primary controller.
    void PointAt(const platform::Vec3& target, const platform::Vec3& from = {0.2F, 1.3F, 0.35F});
    /// Straight down onto the floor point below `target`.
    void PointDownAt(const platform::Vec3& target);
    /// Straight up: nothing is hit.
    void PointAtNothing();

    // The interaction clock.
    /// Forgets the last interaction so that a test can see whether a call restarts the cooldown.
    void ForgetInteraction() const;
    [[nodiscard]] bool InteractionRecordedNow() const;

    // What the panels show.
    [[nodiscard]] const std::string& StatusText() const;
    [[nodiscard]] bool ErrorShown(const std::string& text) const;
    [[nodiscard]] bool SuccessShown() const;

    // Content.
    /// A finished character at `position` below the character parent, built as a load does.
    platform::Node& AddCharacter(const platform::Vec3& position);
    /// The three corner presses of one obstacle, each pointing at its corner.
    platform::Node& PlaceObstacle(const platform::Vec3& c0, const platform::Vec3& c1,
                                  const platform::Vec3& c2);
    /// Opens the page in save mode and takes `tip` as the anchor spot: the anchor is created there and
    /// saved after the delay, which this waits for.
    void SaveAnchorAt(const platform::Vec3& tip);
    [[nodiscard]] std::string DataPath() const;

    // A character's parts, as the template makes them.
    static Character& CharacterOf(const platform::Node& node);
    static platform::NavMeshAgent& AgentOf(const platform::Node& node);
    static platform::MeshRenderer& SphereOf(const platform::Node& node);
    static std::vector<platform::SkinnedMeshRenderer*> SkinnedOf(const platform::Node& node);
    /// The trail trace: the first trail below the root.
    static platform::TrailRenderer& TrailOf(const platform::Node& node);
    static std::vector<platform::Vec3> DestinationsOf(const platform::Node& node);
    static bool IsRunning(const platform::Node& node);
    static bool IsWalking(const platform::Node& node);
    /// The obstacle shape on `layer`: the root's scale spans a unit box over -1..0 x, 0..1 y, 0..1 z, whose
    /// collider and renderer sit on the direct child "Body".
    [[nodiscard]] platform::Template ObstacleBox(int layer, const platform::Vec3& rootScale) const;
    /// The renderer whose material the obstacle manager switches.
    static platform::MeshRenderer& SwitchedRenderer(platform::Node& obstacle);

private:
    void BuildWalkable();
    void InstallAnchors();
    void BuildContent();
    void BuildFloor();
    void BuildPanels();
    void BuildParents();
    void AddGame(platform::Node& managers);
    void AddAlignment(platform::Node& managers);
    void AddStatus(platform::Node& managers);
    void AddObstacles(platform::Node& managers);
    void AddFires(platform::Node& managers);
    void AddCharacters(platform::Node& managers);
    void AddUi(platform::Node& managers);
    void AddSaveLoad(platform::Node& managers);
};

}  // namespace roomevac::testing
