/*
 * Builds a complete scene for the managers' tests and drives it frame by frame. The constructor
 * sets up the navigation mesh and the anchor service, then creates the nodes and last the
 * managers, which take the node pointers the earlier steps stored in the room's fields. A manager
 * the options leave out keeps a null field, so a helper that uses it needs it switched on. The
 * waiting helpers all advance time through Tick, the pointing helpers only set the fake device's
 * pose, and the accessors at the end read parts out of nodes made from the templates.
 */
#include "support/TestRoom.h"

#include <utility>

#include <gtest/gtest.h>

#include "alignment/AlignmentManager.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "core/GameManager.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "persistence/SaveLoadManager.h"
#include "platform/anchors/LocalAnchorService.h"
#include "platform/anchors/SpatialAnchorSystem.h"
#include "platform/math/Quat.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "rewind/GhostTrace.h"
#include "rewind/Rewindable.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac::testing {

using platform::Node;
using platform::Vec3;

// With the binary-exact frame, times add up without rounding: eight frames of 0.125 s are exactly
// one second.
TestRoomOptions TestRoomOptions::FrameLoop() {
    TestRoomOptions options;
    options.gameLoop = true;
    options.frame = EXACT_FRAME;
    options.started = false;
    options.floorSize = 20.0F;
    return options;
}

TestRoomOptions TestRoomOptions::SaveLoad(const std::filesystem::path& dataDirectory,
                                          const platform::TrackingOrigin& origin) {
    // Starts from the defaults, so the five managers that are on by default stay on and the two
    // below are added to them.
    TestRoomOptions options;
    options.managers.ui = true;
    options.managers.saveLoad = true;
    options.dataDirectory = dataDirectory;
    options.trackingOrigin = origin;
    return options;
}

// Members are initialised in the order the class declares them. `options` has to come before
// characterSettings, which is copied from it, and the template comes last because it needs both
// the materials and the settings.
TestRoom::TestRoom(Options chosen)
    : options(std::move(chosen)),
      characterSettings(std::make_shared<Templates::CharacterSettings>(options.characterSettings)),
      characterTemplate(Templates::Character(materials, characterSettings, options.characterParts)) {
    // Mesh and anchor service are in the scene before any node is created, so they are there by
    // the time the managers start.
    if (options.navigation) {
        BuildWalkable();
    }
    if (options.managers.saveLoad) {
        InstallAnchors();
    }
    scene.Build([this] { BuildContent(); });
    if (options.started) {
        Tick();
    }
}

// The square has the edge length of the floor's collider and lies at the height of its top face.
// Keep the two in step, or rays could hit floor where nobody can walk.
void TestRoom::BuildWalkable() {
    navigation = &scene.GetOrAddSystem<platform::NavigationWorld>();
    platform::NavigationWorld::Settings walkable;
    walkable.areaSize = {options.floorSize, options.floorSize};
    navigation->SetSettings(walkable);
    navigation->BuildAt(0.0F);
}

void TestRoom::InstallAnchors() {
    if (options.makeAnchors) {
        platform::SpatialAnchorSystem::Install(scene, options.makeAnchors(scene));
        return;
    }
    auto local =
        std::make_unique<platform::LocalAnchorService>(scene, options.dataDirectory, options.trackingOrigin);
    // The address is taken before the move hands ownership to the anchor system; afterwards
    // `local` is null.
    localAnchors = local.get();
    platform::SpatialAnchorSystem::Install(scene, std::move(local));
}

// The order matters: the Add functions copy node pointers out of the room's fields, so a node
// created after its manager would reach it as null.
void TestRoom::BuildContent() {
    BuildFloor();
    BuildPanels();
    BuildParents();
    hmd = &scene.CreateNode("Device").AddComponent<FakeHmd>();
    // The controllers at their usual start pose, pointing ahead and down at the floor.
    hmd->Aim(true, {0.2F, 1.3F, 0.35F}, {0.2F, 0.0F, 1.5F});
    hmd->Aim(false, {-0.2F, 1.3F, 0.35F}, {-0.2F, 0.0F, 1.5F});

    // One node carries all the managers. The GameManager is added first and without a condition;
    // the table decides about the others.
    Node& managers = scene.CreateNode("Managers");
    const Managers& with = options.managers;
    AddGame(managers);
    // In the order the default scene adds them: a manager may look for those before it.
    const std::pair<bool, void (TestRoom::*)(Node&)> parts[] = {
        {with.alignment, &TestRoom::AddAlignment},   {with.status, &TestRoom::AddStatus},
        {with.obstacles, &TestRoom::AddObstacles},   {with.fires, &TestRoom::AddFires},
        {with.characters, &TestRoom::AddCharacters}, {with.ui, &TestRoom::AddUi},
        {with.saveLoad, &TestRoom::AddSaveLoad}};
    for (const auto& [wanted, add] : parts) {
        if (wanted) {
            (this->*add)(managers);
        }
    }
}

void TestRoom::BuildFloor() {
    floor = &scene.CreateNode("Floor");
    floor->SetLayer(Layers::FLOOR);
    floor->AddComponent<platform::MeshRenderer>();
    auto& floorBox = floor->AddComponent<platform::BoxCollider>();
    // The box is 0.02 m thick and centred 0.01 m down, so it spans -0.02 to 0 and its top face is
    // exactly at height 0.
    floorBox.SetSize({options.floorSize, 0.02F, options.floorSize});
    floorBox.SetCenter({0.0F, -0.01F, 0.0F});
    floorPointer = &scene.CreateNode("FloorPointer");

    head = &scene.CreateNode("Head");
    head->SetPosition({0.0F, 1.6F, 0.0F});
    head->AddComponent<platform::Camera>();
}

void TestRoom::BuildPanels() {
    canvas = &scene.CreateNode("StatusPanel");
    statusText = &canvas->AddComponent<platform::TextLabel>();
    timerParent = &scene.CreateNode("Timer");
    timerText = &scene.CreateNode("TimerText", timerParent).AddComponent<platform::TextLabel>();
    timerParent->SetActive(false);
    errorPanel = &scene.CreateNode("Error");
    errorText = &errorPanel->AddComponent<platform::TextLabel>();
    // The message panels start hidden, so ErrorShown and SuccessShown turn true only after
    // something has switched them on.
    errorPanel->SetActive(false);
    successPanel = &scene.CreateNode("Success");
    successText = &successPanel->AddComponent<platform::TextLabel>();
    successPanel->SetActive(false);
    tooltips = &scene.CreateNode("Tooltips");
    tooltips->SetActive(false);
    creationModeToggle = &scene.CreateNode("CreationModeToggle").AddComponent<platform::Toggle>();
    // Sets the start state without notifying listeners, so no change of mode is announced while
    // the room is still being built.
    creationModeToggle->SetIsOnWithoutNotify(true);
}

void TestRoom::BuildParents() {
    obstacleParent = &scene.CreateNode("ObstacleParent");
    fireParent = &scene.CreateNode("FireParent");
    characterParent = &scene.CreateNode("CharacterParent");
    indicatorParent = &scene.CreateNode("IndicatorParent");
    // These three names come from the classes' own constants, so a renamed parent stays the same
    // on both sides.
    markerParent = &scene.CreateNode(Rewindable::REWIND_POSITION_PARENT_NAME);
    tubeParent = &scene.CreateNode(Rewindable::TRAIL_MESH_PARENT_NAME);
    ghostParent = &scene.CreateNode(GhostTrace::GHOST_PARENT_NAME);
    saveLoadParent = &scene.CreateNode("SaveLoadParent");
    alignmentTarget = &scene.CreateNode("RoomModel");
    const auto addMarker = [this](const char* name) {
        Node& marker = scene.CreateNode(name);
        marker.SetActive(false);
        return &marker;
    };
    // The alignment manager gets one set of markers and the obstacle manager the other. Both
    // arrays have three entries, so one loop fills both.
    for (std::size_t i = 0; i < alignmentMarkers.size(); ++i) {
        alignmentMarkers[i] = addMarker("AlignmentMarker");
        cornerMarkers[i] = addMarker("CornerMarker");
    }
    anchorMarker = addMarker("AnchorMarker");

    // Reuses the obstacle shape: its box of height 1 under a y scale of 3 reaches from 0 to 3 m.
    heightCube =
        &scene.Instantiate(ObstacleBox(Layers::OBSTACLE_HEIGHT_CUBE, {1.0F, HEIGHT_CUBE_HEIGHT, 1.0F}));
    heightCube->SetName("HeightCube");
    heightCube->SetActive(false);
    heightCapsule = &scene.CreateNode("HeightCapsule");
    heightCapsule->SetLayer(Layers::CHARACTER_HEIGHT_CAPSULE);
    auto& capsule = heightCapsule->AddComponent<platform::CapsuleCollider>();
    capsule.SetRadius(0.3F);
    // A height of 4 around a centre at 2 stands the capsule on its node's origin, reaching from 0
    // to 4 m.
    capsule.SetHeight(4.0F);
    capsule.SetCenter({0.0F, 2.0F, 0.0F});
    heightCapsule->SetActive(false);
}

void TestRoom::AddGame(Node& managers) {
    game = &managers.AddComponent<GameManager>();
    game->hmd = hmd;
    game->floorPointer = floorPointer;
    game->floorLayer = Layers::FLOOR_MASK;
    game->fireSpawnLayers = Layers::FIRE_SPAWN_MASK;
    game->creationModeToggle = creationModeToggle;
    game->tooltipParents = {tooltips};
    game->activeRewindableMaterial = materials.activeRewindTrail;
    // With the frame loop off the component is disabled but fully wired, so a test can still call
    // it and read lastInteraction.
    game->SetEnabled(options.gameLoop);
}

void TestRoom::AddAlignment(Node& managers) {
    alignment = &managers.AddComponent<AlignmentManager>();
    alignment->floor = floor;
    alignment->alignmentTarget = alignmentTarget;
    for (Node* marker : alignmentMarkers) {
        alignment->positionVisualizers.emplace_back(marker);
    }
}

void TestRoom::AddStatus(Node& managers) {
    status = &managers.AddComponent<StatusTextManager>();
    status->canvas = canvas;
    status->text = statusText;
    status->timerParent = timerParent;
    status->errorParent = errorPanel;
    status->errorText = errorText;
    status->successParent = successPanel;
    status->successText = successText;
}

platform::Template TestRoom::ObstacleBox(int layer, const Vec3& rootScale) const {
    // The lambda holds copies of the layer, the scale and the shared material, and no pointer to
    // the room, so a stored template keeps the material alive. The y scale is the obstacle's
    // height: under {1, 0.8, 1} the box ends at 0.8 m.
    return {"Obstacle", [layer, rootScale, material = obstacleTemplateMaterial](Node& root) {
                root.SetLocalScale(rootScale);
                Node& box = root.GetScene().CreateNode("Body", &root);
                box.SetLayer(layer);
                box.AddComponent<platform::BoxCollider>().SetCenter({-0.5F, 0.5F, 0.5F});
                box.AddComponent<platform::MeshFilter>().SetMesh(platform::MakeBoxMesh());
                box.AddComponent<platform::MeshRenderer>().SetSharedMaterial(material);
            }};
}

void TestRoom::AddObstacles(Node& managers) {
    obstacles = &managers.AddComponent<ObstacleManager>();
    obstacles->obstacleLayer = Layers::OBSTACLE_MASK;
    obstacles->obstacleHeightCube = heightCube;
    obstacles->obstacleHeightCubeLayer = Layers::OBSTACLE_HEIGHT_CUBE_MASK;
    obstacles->obstacleParent = obstacleParent;
    for (Node* marker : cornerMarkers) {
        obstacles->positionVisualizers.emplace_back(marker);
    }
    obstacles->obstaclePrefab = ObstacleBox(Layers::OBSTACLE, {1.0F, OBSTACLE_HEIGHT, 1.0F});
    // The arcade shape gets a mesh and a renderer but no collider, so the template gives rays
    // nothing to hit.
    obstacles->arcadePrefab = {
        "Arcade", [material = materials.arcadeCabinet](Node& root) {
            Node& shape = root.GetScene().CreateNode("Shape", &root);
            shape.AddComponent<platform::MeshFilter>().SetMesh(platform::MakeBoxMesh({1.0F, 2.0F, 0.2F}));
            shape.AddComponent<platform::MeshRenderer>().SetSharedMaterial(material);
        }};
    obstacles->obstacleMaterialDefault = materials.obstacleDefault;
    obstacles->obstacleMaterialEditMode = materials.obstacleEditMode;
    obstacles->obstacleMaterialDeleted = materials.obstacleDeleted;
    obstacles->obstacleMaterialMask = materials.obstacleMask;
}

void TestRoom::AddFires(Node& managers) {
    fires = &managers.AddComponent<FireManager>();
    fires->fireParent = fireParent;
    fires->firePrefab = {"Fire", [](Node& root) { root.AddComponent<platform::ParticleEffect>(); }};
    fires->obstacleTopLayer = Layers::OBSTACLE_TOP_MASK;
}

void TestRoom::AddCharacters(Node& managers) {
    characters = &managers.AddComponent<CharacterManager>();
    characters->characterLayer = Layers::CHARACTER_MASK;
    characters->rewindTrailLayer = Layers::REWIND_TRAIL_MASK;
    characters->characterHeightCapsule = heightCapsule;
    characters->characterHeightCapsuleLayer = Layers::CHARACTER_HEIGHT_CAPSULE_MASK;
    characters->characterParent = characterParent;
    characters->characterHeight = Templates::CHARACTER_HEIGHT;
    characters->indicatorParent = indicatorParent;
    characters->characterPrefab = characterTemplate;
    characters->destinationIndicatorPrefab = {
        "Indicator", [](Node& root) { root.AddComponent<platform::LineRenderer>(); }};
    characters->bodyMaterialDefault = materials.bodyDefault;
    characters->bodyMaterialTransparent = materials.bodyTransparent;
    characters->bodyMaterialEditMode = materials.bodyEditMode;
    characters->bodyMaterialDeleted = materials.bodyDeleted;
    characters->jointMaterialDefault = materials.joint;
    characters->characterColors = Materials::CharacterColors();
}

// The pages exist only in a room with the UI. File list and button are children of the save/load
// page and stay hidden with it until it is opened.
void TestRoom::AddUi(Node& managers) {
    mainSettingsPage = &scene.CreateNode("MainSettingsPage");
    saveLoadPage = &scene.CreateNode("SaveLoadPage");
    saveLoadPage->SetActive(false);
    auto& fileList = scene.CreateNode("FileList", saveLoadPage).AddComponent<platform::Dropdown>();
    continueButton = &scene.CreateNode("Continue", saveLoadPage).AddComponent<platform::Button>();
    ui = &managers.AddComponent<UIManager>();
    ui->mainSettingsPage = mainSettingsPage;
    ui->saveLoadPage = saveLoadPage;
    ui->fileNameDropdown = fileList;
    ui->saveLoadContinueButton = continueButton;
}

void TestRoom::AddSaveLoad(Node& managers) {
    saveLoad = &managers.AddComponent<SaveLoadManager>();
    saveLoad->dataDirectory = options.dataDirectory.string();
    saveLoad->positionVisualizers = {anchorMarker};
    saveLoad->saveLoadParent = saveLoadParent;
    // The same nodes the obstacle and character managers are given, so all three work on the same
    // subtrees.
    saveLoad->obstacleParent = obstacleParent;
    saveLoad->characterParent = characterParent;
    saveLoad->ghostParent = ghostParent;
}

// The callback runs before each frame, not once per call: Tick(3) runs it three times. A count of
// zero or less does nothing.
void TestRoom::Tick(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (options.beforeFrame) {
            options.beforeFrame();
        }
        scene.Tick(options.frame);
    }
}

// The condition is tested after a frame and never before the first one. A condition that already
// holds still costs a frame, and a limit of 0 gives false without asking.
bool TestRoom::TickUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Tick();
        if (done()) {
            return true;
        }
    }
    return false;
}

// Runs whole frames and may overshoot by part of one: 0.3 s at 0.125 s a frame takes three frames
// and ends after 0.375 s. Zero seconds run no frame.
void TestRoom::TickSeconds(float seconds) {
    const float end = scene.GetTime() + seconds;
    while (scene.GetTime() < end) {
        Tick();
    }
}

void TestRoom::TickUntilCooldownPasses(float cooldown) {
    const float frame = options.frame;
    // The division drops its fraction, so two frames are added. A cooldown of 0.5 s at 0.125 s a
    // frame gives a limit of 6, above the 4 frames an undisturbed wait takes.
    const int limit = static_cast<int>(cooldown / frame) + 2;
    // Looks one frame ahead and counts the cooldown as passed only when more than `cooldown` has
    // gone by. With 0.125 s frames, a 0.5 s cooldown and an interaction just now, it stops after
    // four frames, because the next one reaches 0.625 s. lastInteraction is read anew each time,
    // which is how a restart prolongs the wait.
    for (int frames = 0; scene.GetTime() + frame - game->lastInteraction <= cooldown; ++frames) {
        if (frames == limit) {
            // ADD_FAILURE marks the test as failed without leaving it, so the return is what ends
            // the wait.
            ADD_FAILURE() << "the cooldown of " << cooldown << " s kept being restarted";
            return;
        }
        Tick();
    }
}

void TestRoom::PointAt(const Vec3& target, const Vec3& from) {
    hmd->Aim(POINTER, from, target);
}

// The target's own height is ignored. The ray starts at 2 m, above an obstacle of 0.8 m, so over a
// covered spot it meets the top before the floor.
void TestRoom::PointDownAt(const Vec3& target) {
    PointAt({target.x, 0.0F, target.z}, {target.x, 2.0F, target.z});
}

// The x and z repeat those of PointAt's default origin, and the ray is vertical only while they
// match.
void TestRoom::PointAtNothing() {
    PointAt({0.2F, 10.0F, 0.35F});
}

// Far enough back that a cooldown of less than 100 s counts as passed even at time zero. Being
// negative, it also cannot equal the time of a running scene, which InteractionRecordedNow
// compares with.
void TestRoom::ForgetInteraction() const {
    game->lastInteraction = -100.0F;
}

// Compares floats exactly, which works when the interaction stored the scene's time unchanged. Ask
// before the next Tick, which moves the clock on.
bool TestRoom::InteractionRecordedNow() const {
    return game->lastInteraction == scene.GetTime();
}

const std::string& TestRoom::StatusText() const {
    return statusText->text;
}

// The panel must be on and the text must match in full; text left in a hidden panel does not
// count.
bool TestRoom::ErrorShown(const std::string& text) const {
    return errorPanel->IsActiveSelf() && errorText->text == text;
}

bool TestRoom::SuccessShown() const {
    return successPanel->IsActiveSelf();
}

// Needs the character manager. The new character is taken from the end of its list, so it relies
// on new ones being appended.
Node& TestRoom::AddCharacter(const Vec3& position) {
    characters->RecreateCharacter(position, platform::Quat::Identity(), Vec3::One());
    return *characters->characters.back().Get();
}

// The pointer is moved before each press, because each press must see its own corner. The
// placement has to succeed: the result is the last obstacle in the manager's list, and an empty
// list has none.
Node& TestRoom::PlaceObstacle(const Vec3& c0, const Vec3& c1, const Vec3& c2) {
    for (const Vec3& corner : {c0, c1, c2}) {
        PointAt(corner);
        obstacles->HandleObstaclePlacement(POINTER, Layers::FLOOR_MASK);
    }
    return *obstacles->obstacles.back().Get();
}

// Needs both the UI and the save/load manager. The page has to be open in save mode and the
// controller tip in place before the press. The wait reads the manager's own delay, so a test may
// shorten it, and adds two frames after it.
void TestRoom::SaveAnchorAt(const Vec3& tip) {
    ui->SetSaveLoadVisibility(true);
    ui->OnToggleSaveLoadMode(false);
    hmd->PlaceTip(HMD::RIGHT_CONTROLLER, tip);
    saveLoad->HandleAlignmentInput(HMD::RIGHT_CONTROLLER);
    TickSeconds(saveLoad->spatialAnchorSaveDelay);
    Tick(2);
}

std::string TestRoom::DataPath() const {
    return saveLoad->persistentPath;
}

// Like the accessors below that return a reference, this dereferences what it finds: the node must
// have the part, or the pointer is null.
Character& TestRoom::CharacterOf(const Node& node) {
    return *node.GetComponent<Character>();
}

platform::NavMeshAgent& TestRoom::AgentOf(const Node& node) {
    return *node.GetComponent<platform::NavMeshAgent>();
}

// Takes the first MeshRenderer found from the node down, so another one ahead of it in the
// template would change the result.
platform::MeshRenderer& TestRoom::SphereOf(const Node& node) {
    return *node.GetComponentInChildren<platform::MeshRenderer>(true);
}

std::vector<platform::SkinnedMeshRenderer*> TestRoom::SkinnedOf(const Node& node) {
    return node.GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);
}

platform::TrailRenderer& TestRoom::TrailOf(const Node& node) {
    return *node.GetComponentInChildren<platform::TrailRenderer>(true);
}

// Returns a copy, so a test can keep the list and compare it after the character has moved on.
std::vector<Vec3> TestRoom::DestinationsOf(const Node& node) {
    return CharacterOf(node).destinations;
}

// Reads the flag held by the animator, not the agent's speed.
bool TestRoom::IsRunning(const Node& node) {
    return CharacterOf(node).animator->GetBool(Character::IS_RUNNING);
}

bool TestRoom::IsWalking(const Node& node) {
    return CharacterOf(node).animator->GetBool(Character::IS_WALKING);
}

// Box obstacles have their one MeshRenderer on "Body", so the first one found is the right one.
platform::MeshRenderer& TestRoom::SwitchedRenderer(Node& obstacle) {
    return *obstacle.GetComponentInChildren<platform::MeshRenderer>(true);
}

}  // namespace roomevac::testing
