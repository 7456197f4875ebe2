/*
 * Puts the whole scene together in code: the head and controller rig, the managers, the floor, the
 * menu, the head-up panels and the table of named settings. Build checks its options, sets up
 * navigation, the data directory and the anchors, and then creates the nodes in three steps that
 * pass their results on through the members of DefaultScene. The steps depend on each other: the
 * managers and the menu need the controllers and the device, and the panels need the head and the
 * status manager. The settings come last, because they reach into objects that the earlier steps
 * have made.
 */
#include "content/DefaultScene.h"

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "alignment/AlignmentManager.h"
#include "characters/CharacterManager.h"
#include "characters/EvacuationRecorder.h"
#include "content/ControllerTooltips.h"
#include "content/Layers.h"
#include "content/MenuPointerPress.h"
#include "content/PassthroughRoom.h"
#include "content/PassthroughRoomModel.h"
#include "content/Shapes.h"
#include "core/GameManager.h"
#include "device/Quest2HMD.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "environment/RoomObstacleMaker.h"
#include "persistence/SaveLoadManager.h"
#include "platform/anchors/LocalAnchorService.h"
#include "platform/anchors/SpatialAnchorSystem.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/FileStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/LineChart.h"
#include "platform/ui/Toggle.h"
#include "platform/xr/XrHand.h"
#include "platform/xr/XrHandSkeleton.h"
#include "rewind/RewindMomentShower.h"
#include "ui/StatusTextManager.h"

namespace roomevac {

using platform::Node;
using platform::Quat;
using platform::Rgba;
using platform::Vec2;
using platform::Vec3;

namespace {

/// Least distance between the corner and the wall point of the room alignment, metres: 1 cm off at
/// 1.5 m turns the room by less than half a degree.
constexpr float MIN_ALIGNMENT_SPAN = 1.5F;
/// Where the elapsed-time panel and its egress page hang among the head-up panels, layout units.
constexpr Vec3 RESULTS_PLACE{520.0F, 110.0F, 0.0F};
/// Metres per layout unit of the head-up panels.
constexpr float HUD_SCALE = 0.0015F;

// Collects the nodes and widgets of the head-up panels while BuildHud makes them, until it hands
// them to StatusTextManager at its end. The Parent and Page entries are the panel nodes that get
// shown or hidden as a whole; the text entries are the labels inside them. It owns nothing: the
// nodes belong to the scene.
struct Hud {
    Node* canvas = nullptr;
    platform::TextLabel* text = nullptr;
    Node* rewindIndicator = nullptr;
    Node* timerParent = nullptr;
    Node* errorParent = nullptr;
    platform::TextLabel* errorText = nullptr;
    Node* successParent = nullptr;
    platform::TextLabel* successText = nullptr;
    Node* egressPage = nullptr;
    platform::TextLabel* rewindMoment = nullptr;
    platform::LineChart* egressChart = nullptr;
    platform::TextLabel* egressText = nullptr;
};

// Reaches the nodes that exist at the moment of the call, so it has to run after the children have
// been added.
void SetLayerBelow(Node& root, int layer) {
    root.VisitHierarchy([layer](Node& node) { node.SetLayer(layer); });
}

/// A panel: a backdrop image with a text label on a child node.
platform::TextLabel& AddPanel(Node& parent, const std::string& name, Vec2 position, Vec2 size, Rgba backdrop,
                              Rgba textColor, float fontSize) {
    platform::Scene& scene = parent.GetScene();
    Node& panel = scene.CreateNode(name, &parent);
    auto& image = panel.AddComponent<platform::Image>();
    // The place goes into the widget and not into the panel's node, which stays at its parent's
    // origin. A caller that later calls SetLocalPosition on the node therefore adds to this offset
    // and does not replace it.
    image.anchoredPosition = position;
    image.size = size;
    image.color = backdrop;
    Node& textNode = scene.CreateNode(name + "Text", &panel);
    textNode.SetLocalPosition({0.0F, 0.0F, -1.0F});  // just in front of the backdrop
    auto& label = textNode.AddComponent<platform::TextLabel>();
    // The same offset and size as the backdrop, since the text node does not inherit the image's
    // anchored position; without it the text would stay at the panel's origin.
    label.anchoredPosition = position;
    label.size = size;
    label.color = textColor;
    label.fontSize = fontSize;
    // The label is what callers mostly need; they reach the panel itself through
    // GetNode().GetParent(), which relies on the text node being a direct child of the panel.
    return label;
}

// Makes one marker from a shared template, named for its purpose and hidden from the start. The
// scene owns the node; the caller only keeps a reference.
Node& AddMarker(platform::Scene& scene, const platform::Template& marker, const std::string& name) {
    Node& node = scene.Instantiate(marker);
    node.SetName(name);
    node.SetActive(false);
    return node;
}

}  // namespace

// Throws std::invalid_argument for unusable options before it has changed the scene. The returned
// value holds pointers into the scene, to nodes, components and services, so it is of use only as
// long as the scene keeps them.
DefaultScene DefaultScene::Build(platform::Scene& scene, const Options& options) {
    if (!options.input) {
        throw std::invalid_argument("the default scene needs an XR input");
    }
    // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, which makes
    // the condition true. Infinity passes that half and is caught by isfinite.
    if (!(options.walkableSize > 0.0F) || !std::isfinite(options.walkableSize)) {
        throw std::invalid_argument("the walkable floor's size must be a positive number of metres");
    }
    DefaultScene built;
    built.seed = options.seed;
    built.walkableSize = options.walkableSize;
    built.materials = Materials::Create();
    built.characterSettings = std::make_shared<Templates::CharacterSettings>();
    // A seed of 0 leaves the speed distribution with its own default seed. Any other value
    // replaces it, and RegisterSettings later offers the result as GaitSpeed.seed.
    if (options.seed != 0) {
        built.characterSettings->speeds.seed =
            static_cast<std::int32_t>(options.seed);  // people's desired speeds
    }

    platform::NavigationWorld::Settings walkable;
    // The area is laid out in the ground plane, so it takes x and z of the head's start and drops
    // the height.
    walkable.areaCenter = {HEAD_START.x, HEAD_START.z};
    walkable.areaSize = {built.walkableSize, built.walkableSize};
    // Radius and height are read once, here. RegisterSettings offers neither as a setting, so
    // navigation and the characters made from the same values stay in step; anyone who adds such a
    // setting also needs a way to pass the change on to navigation.
    walkable.agentRadius = built.characterSettings->radius;
    walkable.agentHeight = Templates::CHARACTER_HEIGHT;
    // The crowd's neighbour grid has cells of three of these: small cells for a dense crowd.
    walkable.maxAgentRadius = built.characterSettings->radius;
    walkable.bodySeparationIterations = CROWD_SEPARATION_ROUNDS;
    built.navigation = &scene.AddSystem<platform::NavigationWorld>(walkable);
    auto crowd = std::make_shared<CrowdModel>();
    // Taken before the move below, which leaves crowd empty. RegisterSettings needs this pointer
    // to reach the model's parameters.
    built.crowdModel = crowd.get();
    built.navigation->SetSteering(std::move(crowd));

    // Save files and anchors share one directory, so a save and its anchor stay together.
    built.dataDirectory = platform::DataDirectory::Resolve(
        options.dataDirectory.has_value() ? std::optional<std::string>(options.dataDirectory->string())
                                          : std::nullopt);
    // The caller's factory takes precedence; without one, anchors are kept by the local service.
    // The factory gets the scene and the resolved directory but not the tracking origin, so a
    // service that needs the origin has to learn it in another way.
    auto anchors = options.makeAnchorService ? options.makeAnchorService(scene, built.dataDirectory)
                                             : std::make_unique<platform::LocalAnchorService>(
                                                   scene, built.dataDirectory, options.trackingOrigin);
    // Kept as a plain pointer before ownership goes to the anchor system on the next line.
    // RegisterFaultSettings uses it to reach the faults of the very service that was installed.
    built.anchorService = anchors.get();
    platform::SpatialAnchorSystem::Install(scene, std::move(anchors));

    // The nodes are made inside this callback, which fills built through a reference. The calls
    // are in the order of their needs: BuildManagers uses hmd, rig and both controllers, BuildHud
    // uses head and statusTextManager, and the room model at the end uses both the passthrough
    // room and roomObstacleMaker.
    scene.Build([&] {
        // The device first: its frame step refreshes the input before anything reads it.
        built.BuildRig(scene, options);
        built.BuildManagers(scene);
        built.BuildHud(scene);
        built.passthroughRoom = &PassthroughRoom::Build(scene, options.trackingOrigin, built.materials);
        // On the desktop the stand-in room is the room the device knows.
        built.roomObstacleMaker->roomModel =
            options.roomModel ? options.roomModel
                              : std::make_shared<PassthroughRoomModel>(scene, *built.passthroughRoom);
    });
    // Must follow scene.Build, since it dereferences the managers, the device and the crowd model.
    built.RegisterSettings();
    return built;
}

// Makes the device node, the head, two controllers, two hands, the pointing ray and the tip
// marker, and only then links them. The rig and the device component get overlapping sets of these
// parts, so a part that is replaced here has to be replaced in both lists of assignments.
void DefaultScene::BuildRig(platform::Scene& scene, const Options& options) {
    const Materials& m = materials;
    Node& device = scene.CreateNode("HMD");
    hmd = &device.AddComponent<Quest2HMD>();
    rig = &device.AddComponent<platform::XrRig>();
    rig->input = options.input;

    head = &scene.CreateNode("Head");
    head->SetPosition(HEAD_START);
    // The complement clears only the head model's bits, so this camera draws the other layers but
    // not the headset shape it sits in. The cast keeps the operation in the 32 unsigned bits of
    // the mask.
    head->AddComponent<platform::Camera>().cullingMask = ~static_cast<std::uint32_t>(Layers::HEAD_MODEL_MASK);
    // A headset shape for views from outside the head (the overview).
    Node& headModel =
        Shapes::AddBox(*head, "HeadModel", {0.0F, 0.0F, 0.02F}, {0.19F, 0.11F, 0.12F}, m.controller);
    Shapes::AddBox(headModel, "Visor", {0.0F, 0.0F, 0.5F}, {0.9F, 0.7F, 0.15F}, m.ray);
    // Called after the visor has been added below headModel, so that the visor leaves the head
    // camera's view as well.
    SetLayerBelow(headModel, Layers::HEAD_MODEL);

    // The return type is spelled out on purpose: a deduced one would drop the reference and return
    // the node by value, and the pointers taken below would not refer to the scene's node. The
    // same holds for makeHand.
    const auto makeController = [&](const std::string& name, Vec3 position) -> Node& {
        Node& controller = scene.CreateNode(name);
        controller.SetPosition(position);
        Shapes::AddBox(controller, "Body", {0.0F, -0.01F, -0.04F}, {0.05F, 0.04F, 0.12F}, m.controller);
        return controller;
    };
    leftController = &makeController("LeftController", {-0.2F, 1.3F, 0.35F});
    rightController = &makeController("RightController", {0.2F, 1.3F, 0.35F});

    const auto makeHand = [&](const std::string& name, platform::XrSide side) -> platform::XrHand& {
        Node& node = scene.CreateNode(name);
        auto& hand = node.AddComponent<platform::XrHand>();
        // The hand and its skeleton each carry their own input and side. The two pairs must agree,
        // or the hand and its joints would follow different sources.
        hand.input = options.input;
        hand.side = side;
        auto& skeleton = node.AddComponent<platform::XrHandSkeleton>();
        skeleton.input = options.input;
        skeleton.side = side;
        // Hands start hidden, while the controllers made above start visible.
        node.SetActive(false);
        return hand;
    };
    platform::XrHand& leftHand = makeHand("LeftHand", platform::XrSide::left);
    platform::XrHand& rightHand = makeHand("RightHand", platform::XrSide::right);

    rig->head = head;
    rig->leftController = leftController;
    rig->rightController = rightController;
    // The rig takes the hands as nodes, whereas the device component below takes them as XrHand
    // components.
    rig->leftHand = leftHand.GetNode();
    rig->rightHand = rightHand.GetNode();

    Node& rayNode = scene.CreateNode("ControllerRay");
    auto& ray = rayNode.AddComponent<platform::LineRenderer>();
    ray.SetSharedMaterial(m.ray);
    ray.width = 0.004F;
    // Two points are enough for a straight ray. The line starts disabled as a component, so its
    // node stays active.
    ray.SetPositionCount(2);
    ray.SetEnabled(false);

    Node& tip = scene.Instantiate(Templates::Marker(m.tipMarker, 0.015F));
    tip.SetName("ControllerTip");
    tip.SetActive(false);

    hmd->leftHand = leftHand;
    hmd->rightHand = rightHand;
    hmd->ray = ray;
    hmd->leftController = leftController;
    hmd->rightController = rightController;
    hmd->controllerTipVisualizer = tip;
    // This and the offset below are start values only: both are offered again as Quest2HMD
    // settings in RegisterSettings.
    hmd->visualizeControllerTip = HMD::noneLeftRightEnum::right;
    hmd->controllerTipOffset = CONTROLLER_TIP_OFFSET;
    hmd->xrRig = rig;
}

// Works in three passes. First the manager components are created with their fields still unset,
// then the nodes, markers, menu and tooltips they refer to, and at the end one block per manager
// fills in the fields. Creating the managers first lets Menu::Build take references to them, while
// the wiring has to wait because it needs what the menu and the tooltips return.
void DefaultScene::BuildManagers(platform::Scene& scene) {
    const Materials& m = materials;
    gameManager = &scene.CreateNode("GameManager").AddComponent<GameManager>();
    alignmentManager = &scene.CreateNode("AlignmentManager").AddComponent<AlignmentManager>();
    statusTextManager = &scene.CreateNode("StatusTextManager").AddComponent<StatusTextManager>();
    obstacleManager = &scene.CreateNode("ObstacleManager").AddComponent<ObstacleManager>();
    fireManager = &scene.CreateNode("FireManager").AddComponent<FireManager>();
    characterManager = &scene.CreateNode("CharacterManager").AddComponent<CharacterManager>();
    // The recorder lives on the character manager's own node, so both share that node's active
    // state and lifetime.
    evacuationRecorder = &characterManager->GetNode().AddComponent<EvacuationRecorder>();
    characterManager->evacuationRecorder = evacuationRecorder;
    saveLoadManager = &scene.CreateNode("SaveLoadManager").AddComponent<SaveLoadManager>();
    roomObstacleMaker = &scene.CreateNode("RoomObstacleMaker").AddComponent<RoomObstacleMaker>();

    // The floor: what pointing counts as floor, and the height of the navigation mesh.
    floor = &scene.CreateNode("Floor");
    // Nodes take a layer number, whereas the managers' fields further down take the matching mask:
    // FLOOR here goes with FLOOR_MASK in game.floorLayer. A changed layer has to be changed in
    // both places.
    floor->SetLayer(Layers::FLOOR);
    // Lines rather than a plane: while the floor follows the tip, a plane at hand height would tint
    // everything below it.
    Shapes::Draw(*floor,
                 std::make_shared<platform::Mesh>(
                     platform::MakeGridMesh(walkableSize, FLOOR_GRID_SPACING, FLOOR_GRID_LINE_WIDTH)),
                 m.floorGrid);
    auto& floorBox = floor->AddComponent<platform::BoxCollider>();
    // With a thickness of 0.02 and the centre at -0.01, the top face lies at -0.01 + 0.02 / 2 = 0.
    // The surface that pointing hits is thus level with the node's origin, and the floor's height
    // can be read from the node. Changing the thickness means changing the centre too.
    floorBox.SetSize({walkableSize, 0.02F, walkableSize});
    floorBox.SetCenter({0.0F, -0.01F, 0.0F});
    floor->AddComponent<platform::NavMeshSurface>();

    Node& floorPointer = scene.CreateNode("FloorPointer");
    Shapes::Add(floorPointer, "Disc", Shapes::UnitCylinder(), {0.0F, 0.004F, 0.0F}, {0.12F, 0.006F, 0.12F},
                m.pointer);

    // Named parents: the recorders, trail tubes and ghost traces find theirs by name.
    Node& obstacleParent = scene.CreateNode("ObstacleParent");
    Node& characterParent = scene.CreateNode("CharacterParent");
    Node& indicatorParent = scene.CreateNode("IndicatorParent");
    Node& fireParent = scene.CreateNode("FireParent");
    // This node and the next are not kept in a variable, so their names are the only link to them
    // from here. A rename has to be matched wherever the name is looked up.
    scene.CreateNode("RewindPositionParent");
    scene.CreateNode("TrailMeshParent");
    Node& ghostParent = scene.CreateNode("GhostParent");
    // The anchored node of save and load: the content parents hang below it once it is placed.
    Node& saveLoadParent = scene.CreateNode("SaveLoadParent");

    const platform::Template marker = Templates::Marker(m.marker, 0.04F);
    std::vector<platform::NodeHandle> alignmentMarkers;
    std::vector<platform::NodeHandle> cornerMarkers;
    // Two separate sets of three, one for AlignmentManager and one for ObstacleManager, so that
    // neither moves or hides the other's markers. Their names run from 0 to 2.
    for (int i = 0; i < 3; ++i) {
        alignmentMarkers.emplace_back(AddMarker(scene, marker, "AlignmentMarker" + std::to_string(i)));
        cornerMarkers.emplace_back(AddMarker(scene, marker, "CornerMarker" + std::to_string(i)));
    }

    // The height cube is shaped like an obstacle and taller than any of them.
    Node& heightCube = scene.CreateNode("ObstacleHeightCube");
    heightCube.SetLocalScale({1.0F, 3.0F, 1.0F});
    // Centred at (-0.5, 0.5, 0.5), the unit box has the parent's origin at a bottom corner: it
    // runs from -1 to 0 in x and from 0 to 1 in z. The parent's scale of 3 takes its top from 1 m
    // to 3 m. Scaling the parent therefore stretches the box away from that corner and leaves the
    // corner in place.
    Node& cubeBody = Shapes::AddBox(heightCube, "Body", {-0.5F, 0.5F, 0.5F}, Vec3::One(), m.heightHelper);
    // Layer and collider sit on the body and not on the parent, so a ray filtered by this layer
    // hits the body's node.
    cubeBody.SetLayer(Layers::OBSTACLE_HEIGHT_CUBE);
    cubeBody.AddComponent<platform::BoxCollider>();
    heightCube.SetActive(false);

    // The height capsule stands on its origin and is taller than any character.
    constexpr float CAPSULE_HEIGHT = 2.5F;
    constexpr float CAPSULE_RADIUS = 0.35F;
    Node& capsule = scene.CreateNode("CharacterHeightCapsule");
    capsule.SetLayer(Layers::CHARACTER_HEIGHT_CAPSULE);
    auto& capsuleCollider = capsule.AddComponent<platform::CapsuleCollider>();
    // Half of 2.5 is 1.25, so the collider reaches from 0 to 2.5 m. The visual below uses the same
    // constants and the same shift; keep them together, or what is seen and what is hit drift
    // apart.
    capsuleCollider.SetCenter({0.0F, CAPSULE_HEIGHT / 2.0F, 0.0F});
    capsuleCollider.SetHeight(CAPSULE_HEIGHT);
    capsuleCollider.SetRadius(CAPSULE_RADIUS);
    Shapes::Add(capsule, "Visual",
                std::make_shared<platform::Mesh>(platform::MakeCapsuleMesh(CAPSULE_RADIUS, CAPSULE_HEIGHT)),
                {0.0F, CAPSULE_HEIGHT / 2.0F, 0.0F}, Vec3::One(), m.heightHelper);
    capsule.SetActive(false);

    Node& roomModel = PassthroughRoom::BuildModel(scene, m);

    // The menu on the left controller, operated with the right one's ray and trigger. The press is
    // made first, so that the pointer reads the trigger of the same frame.
    auto& menuPress = rightController->AddComponent<MenuPointerPress>();
    menuPress.input = rig->input;
    menuPress.side = platform::XrSide::right;
    menu = Menu::Build(scene, *leftController, *rightController, m, *gameManager, *characterManager,
                       *roomObstacleMaker);
    // Set in a second step because the pointer exists only once Menu::Build has returned, while
    // the press component had to be added before it.
    menuPress.pointer = menu.pointer;
    uiManager = menu.uiManager;

    // Labels beside each controller, away from the other one, joined to the control they explain.
    Node& leftTips = ControllerTooltips::Build(
        *leftController,
        {{"Both sticks in: leave demo mode", {-0.03F, 0.07F, -0.04F}, {0.0F, 0.01F, -0.03F}},
         {"Stick: step through the run", {-0.12F, 0.03F, -0.04F}, {-0.005F, 0.01F, -0.03F}},
         {"Trigger: arcade", {-0.12F, -0.01F, -0.04F}, {-0.01F, -0.03F, 0.01F}}},
        m);
    // The numbers decide where each line leaves its label, which is 300 * 0.0004 = 0.12 m wide and
    // 0.0144 m high. For "B: reset" the target lies 0.108 to the left and 0.01 below: 0.108 *
    // 0.0072 = 0.00078 exceeds 0.01 * 0.06 = 0.0006, so the line starts at the left side. For "A"
    // it lies 0.04 below, 0.0024 wins, and the line starts at the bottom edge. The rows are 0.03 m
    // apart, about twice a label's height, which keeps them from overlapping.
    Node& rightTips = ControllerTooltips::Build(
        *rightController,
        {{"A: run, or halt and resume", {0.12F, 0.05F, -0.04F}, {0.012F, 0.01F, -0.05F}},
         {"B: reset", {0.12F, 0.02F, -0.04F}, {0.012F, 0.01F, -0.07F}},
         {"Trigger: fire", {0.12F, -0.01F, -0.04F}, {0.01F, -0.03F, 0.01F}},
         {"Grip: pick a path", {0.12F, -0.04F, -0.04F}, {0.025F, -0.015F, -0.07F}}},
        m);

    GameManager& game = *gameManager;
    game.hmd = hmd;
    game.floorPointer = floorPointer;
    game.floorLayer = Layers::FLOOR_MASK;
    game.fireSpawnLayers = Layers::FIRE_SPAWN_MASK;
    // Comes from the menu, which is one reason why this block cannot move above Menu::Build.
    game.creationModeToggle = menu.creationModeToggle;
    game.tooltipParents = {leftTips, rightTips};
    game.activeRewindableMaterial = m.activeRewindTrail;

    AlignmentManager& alignment = *alignmentManager;
    alignment.floor = floor;
    alignment.positionVisualizers = alignmentMarkers;
    // The target is the node from PassthroughRoom::BuildModel, so the footprint set below has to
    // use that room's own width and depth.
    alignment.alignmentTarget = roomModel;
    // The model's outline runs from its corner along its +x and +z; a short span turns it by degrees.
    alignment.alignmentFootprint = {PassthroughRoom::WIDTH, PassthroughRoom::DEPTH};
    alignment.minAlignmentSpan = MIN_ALIGNMENT_SPAN;

    ObstacleManager& obstacles = *obstacleManager;
    obstacles.obstacleLayer = Layers::OBSTACLE_MASK;
    obstacles.obstacleHeightCube = heightCube;
    obstacles.obstacleHeightCubeLayer = Layers::OBSTACLE_HEIGHT_CUBE_MASK;
    obstacles.obstacleParent = obstacleParent;
    obstacles.positionVisualizers = cornerMarkers;
    obstacles.obstaclePrefab = Templates::Obstacle(m);
    obstacles.arcadePrefab = Templates::Arcade(m);
    obstacles.obstacleMaterialDefault = m.obstacleDefault;
    obstacles.obstacleMaterialEditMode = m.obstacleEditMode;
    obstacles.obstacleMaterialDeleted = m.obstacleDeleted;
    obstacles.obstacleMaterialMask = m.obstacleMask;

    FireManager& fires = *fireManager;
    fires.fireParent = fireParent;
    fires.firePrefab = Templates::Fire(m);
    fires.obstacleTopLayer = Layers::OBSTACLE_TOP_MASK;

    CharacterManager& characters = *characterManager;
    characters.characterLayer = Layers::CHARACTER_MASK;
    characters.rewindTrailLayer = Layers::REWIND_TRAIL_MASK;
    characters.characterHeightCapsule = capsule;
    characters.characterHeightCapsuleLayer = Layers::CHARACTER_HEIGHT_CAPSULE_MASK;
    characters.characterParent = characterParent;
    // The same constant that navigation received as its agent height in Build; the two have to
    // stay equal.
    characters.characterHeight = Templates::CHARACTER_HEIGHT;
    characters.indicatorParent = indicatorParent;
    // Takes the settings object that RegisterSettings also exposes, so the template and the
    // settings speak of one set of values.
    characters.characterPrefab = Templates::Character(m, characterSettings);
    characters.destinationIndicatorPrefab = Templates::DestinationIndicator(m);
    characters.bodyMaterialDefault = m.bodyDefault;
    characters.bodyMaterialTransparent = m.bodyTransparent;
    characters.bodyMaterialEditMode = m.bodyEditMode;
    characters.bodyMaterialDeleted = m.bodyDeleted;
    characters.jointMaterialDefault = m.joint;
    // Replaces the manager's own default, and because RegisterSettings runs later, this is the
    // value its setting starts from.
    characters.defaultTransparencySetting = 0.2F;
    characters.characterColors = Materials::CharacterColors();

    SaveLoadManager& saveLoad = *saveLoadManager;
    saveLoad.saveLoadParent = saveLoadParent;
    // These must be the same parents that the obstacle and character managers were given above, as
    // that is where the content to be saved is placed.
    saveLoad.obstacleParent = obstacleParent;
    saveLoad.characterParent = characterParent;
    saveLoad.ghostParent = ghostParent;
    saveLoad.positionVisualizers = {AddMarker(scene, marker, "AnchorMarker")};
    saveLoad.dataDirectory = dataDirectory.string();
}

// Builds the panels below the head, then sets their layer, hides those that start hidden and
// passes the pointers to StatusTextManager. The last three steps stay at the end, since they need
// the complete set of panels. Sizes and places are in layout units.
void DefaultScene::BuildHud(platform::Scene& scene) {
    // The panels hang in front of the head and turn with it.
    Node& hud = scene.CreateNode("Hud", head);
    hud.SetLocalPosition({0.0F, -0.05F, 1.2F});
    // One layout unit becomes 0.0015 m, at 1.2 m from the eyes: the status panel of 520 by 90
    // units is 0.78 m wide and 0.135 m high.
    hud.SetLocalScale(Vec3::One() * HUD_SCALE);

    const Rgba backdrop = materials.panel->color;
    const Rgba white{1.0F, 1.0F, 1.0F, 1.0F};
    Hud panels;
    // High above the cross-hair: what one aims at just above it (a corner, a person's head) stays in view.
    panels.text = &AddPanel(hud, "StatusCanvas", {0.0F, 250.0F}, {520.0F, 90.0F}, backdrop, white, 28.0F);
    // The canvas is the status panel alone, not the hud node that carries all the panels, so
    // switching it off leaves the others as they are.
    panels.canvas = panels.text->GetNode().GetParent();
    // Tall enough for a third line: how many cannot reach an exit.
    panels.timerParent = AddPanel(hud, "TimerPanel", {0.0F, 40.0F}, {440.0F, 130.0F}, backdrop, white, 32.0F)
                             .GetNode()
                             .GetParent();
    // Up and to the right, away from the cross-hair: the trails the user aims at to rewind stay free.
    panels.timerParent->SetLocalPosition(RESULTS_PLACE);
    // The timer's second page: how the room emptied, over the place of the time it replaces.
    panels.egressText = &AddPanel(*panels.timerParent, "EgressPage", {0.0F, 140.0F}, {460.0F, 290.0F},
                                  backdrop, white, 24.0F);
    // AddPanel gave the label the whole page; here it shrinks to a strip at the bottom to make
    // room for the chart. The backdrop covers y from -5 to 285, the text now 5 to 35, and the
    // chart below, 230 high around 160, covers 45 to 275. A change to one of these heights has to
    // respect the other two.
    panels.egressText->anchoredPosition = {0.0F, 20.0F};
    panels.egressText->size = {460.0F, 30.0F};
    panels.egressPage = panels.egressText->GetNode().GetParent();
    // Lower z is nearer to the eyes. The time's label stands at -1, so -2 puts the page in front
    // of that text too, and the page's own label and chart, 1 further forward, end up at -3.
    panels.egressPage->SetLocalPosition({0.0F, 0.0F, -2.0F});  // in front of the time's backdrop
    Node& chartNode = scene.CreateNode("EgressChart", panels.egressPage);
    chartNode.SetLocalPosition({0.0F, 0.0F, -1.0F});
    panels.egressChart = &chartNode.AddComponent<platform::LineChart>();
    panels.egressChart->anchoredPosition = {0.0F, 160.0F};
    panels.egressChart->size = {440.0F, 230.0F};
    panels.egressChart->lineColor = {0.3F, 0.85F, 0.4F, 1.0F};
    // The results are read over the run's fire and smoke.
    panels.timerParent->VisitHierarchy([](Node& node) {
        for (const auto& component : node.GetComponents()) {
            // The backdrops, labels and chart share the Widget base, so one cast covers them, and
            // it yields null for a component that is not a widget. The egress page and its chart
            // hang below timerParent and are already in place here, so they are included.
            if (auto* widget = dynamic_cast<platform::Widget*>(component.get())) {
                widget->onTop = true;
            }
        }
    });
    panels.errorText = &AddPanel(hud, "ErrorPanel", {0.0F, -90.0F}, {620.0F, 80.0F},
                                 {0.45F, 0.05F, 0.05F, 0.85F}, white, 24.0F);
    panels.errorParent = panels.errorText->GetNode().GetParent();
    panels.successText = &AddPanel(hud, "SuccessPanel", {0.0F, -190.0F}, {620.0F, 80.0F},
                                   {0.05F, 0.35F, 0.1F, 0.85F}, white, 24.0F);
    panels.successParent = panels.successText->GetNode().GetParent();
    // Messages answer what the user just did: nothing nearer, the held menu included, may hide them.
    for (platform::TextLabel* message : {panels.errorText, panels.successText}) {
        message->onTop = true;
        // Backdrop and text are separate widgets, so both need the flag. GetComponent finds an
        // image here because AddPanel gives one to the panel node it makes.
        message->GetNode().GetParent()->GetComponent<platform::Image>()->onTop = true;
    }

    Node& indicator = scene.CreateNode("RewindIndicator", &hud);
    auto& dot = indicator.AddComponent<platform::Image>();
    dot.anchoredPosition = {-300.0F, 150.0F};
    dot.size = {40.0F, 40.0F};
    dot.color = {0.9F, 0.1F, 0.1F, 1.0F};
    panels.rewindIndicator = &indicator;
    // Below the results, so the moment shown and the run's time are read together.
    panels.rewindMoment =
        &AddPanel(hud, "RewindMoment", {0.0F, -20.0F}, {300.0F, 50.0F}, backdrop, white, 26.0F);
    panels.rewindMoment->GetNode().GetParent()->SetLocalPosition(RESULTS_PLACE);
    panels.rewindMoment->GetNode().GetParent()->VisitHierarchy([](Node& node) {
        for (const auto& component : node.GetComponents()) {
            if (auto* widget = dynamic_cast<platform::Widget*>(component.get())) {
                widget->onTop = true;
            }
        }
    });
    // Sits on the hud node, which stays active, and not on the moment's panel, which is hidden a
    // few lines below.
    hud.AddComponent<RewindMomentShower>();

    // Runs after the last panel has been added; a node created below hud later on would need its
    // layer set separately.
    SetLayerBelow(hud, Layers::UI);
    panels.timerParent->SetActive(false);
    // Hidden on its own although its parent is hidden as well: showing the timer then brings up
    // the time without the egress page, which has to be switched on separately.
    panels.egressPage->SetActive(false);
    panels.errorParent->SetActive(false);
    panels.successParent->SetActive(false);
    panels.rewindIndicator->SetActive(false);
    panels.rewindMoment->GetNode().GetParent()->SetActive(false);

    // From here on StatusTextManager holds the links to the panels; the local struct ends with
    // this function.
    StatusTextManager& status = *statusTextManager;
    status.canvas = panels.canvas;
    status.text = panels.text;
    status.rewindIndicator = panels.rewindIndicator;
    status.timerParent = panels.timerParent;
    status.errorParent = panels.errorParent;
    status.errorText = panels.errorText;
    status.successParent = panels.successParent;
    status.successText = panels.successText;
    status.egressPage = panels.egressPage;
    status.egressChart = panels.egressChart;
    status.egressText = panels.egressText;
    status.rewindMomentText = panels.rewindMoment;
}

// Registers each setting under a name of the form Component.field, together with the field it
// governs and, for numbers, the range it accepts. A field's value at this point is what the wiring
// above left in it, so defaults belong there and not here.
void DefaultScene::RegisterSettings() {
    // Each number setting takes the values that work: a cooldown below 0, an acceleration of 0 or a
    // snapshot interval of 0 would break the scene later, far from the setting.
    using Range = SettingRange;
    GameManager& game = *gameManager;
    settings.AddBool("GameManager.reverseHandRoles", game.reverseHandRoles);
    // AboveUpTo leaves out its lower limit and Between includes it. A pointer of length 0 is
    // refused, whereas a cooldown of 0 is allowed.
    settings.AddFloat("GameManager.pointerLength", game.pointerLength, Range::AboveUpTo(0, 1000));
    settings.AddFloat("GameManager.interactionCooldown", game.interactionCooldown, Range::Between(0, 60));
    settings.AddFloat("GameManager.interactionCooldownJoystick", game.interactionCooldownJoystick,
                      Range::Between(0, 60));
    settings.AddBool("GameManager.useZeroAsFloorHeight", game.useZeroAsFloorHeight);
    settings.AddBool("GameManager.performObjectAlignment", game.performObjectAlignment);
    settings.AddFloat("GameManager.triggerClickThreshold", game.triggerClickThreshold, Range::Between(0, 1));
    settings.AddFloat("GameManager.grabClickThreshold", game.grabClickThreshold, Range::Between(0, 1));
    settings.AddFloat("GameManager.joystickAntiDriftThreshold", game.joystickAntiDriftThreshold,
                      Range::Between(0, 1));

    AlignmentManager& alignment = *alignmentManager;
    settings.AddVec3("AlignmentManager.alignmentTranslationOffset", alignment.alignmentTranslationOffset,
                     Range::Between(-100, 100));
    settings.AddVec3("AlignmentManager.alignmentRotationOffset", alignment.alignmentRotationOffset,
                     Range::Between(-360, 360));
    settings.AddFloat("AlignmentManager.delayForFloorHiding", alignment.delayForFloorHiding,
                      Range::Between(0, 3600));

    settings.AddFloat("StatusTextManager.messageDuration", statusTextManager->messageDuration,
                      Range::Between(0, 3600));

    Quest2HMD& device = *hmd;
    settings.AddBool("Quest2HMD.useCustomHandRay", device.useCustomHandRay);
    // The words on the left are the values the setting understands; a new enum entry needs its own
    // pair here to become selectable.
    settings.AddEnum("Quest2HMD.visualizeControllerTip", device.visualizeControllerTip,
                     {{"none", HMD::noneLeftRightEnum::none},
                      {"left", HMD::noneLeftRightEnum::left},
                      {"right", HMD::noneLeftRightEnum::right}});
    settings.AddVec3("Quest2HMD.controllerTipOffset", device.controllerTipOffset, Range::Between(-1, 1));

    ObstacleManager& obstacles = *obstacleManager;
    settings.AddFloat("ObstacleManager.obstacleTranslationSpeed", obstacles.obstacleTranslationSpeed,
                      Range::Between(0, 100));
    settings.AddFloat("ObstacleManager.obstacleRotationSpeed", obstacles.obstacleRotationSpeed,
                      Range::Between(0, 3600));
    settings.AddFloat("ObstacleManager.obstacleDeleteDestroyDelay", obstacles.obstacleDeleteDestroyDelay,
                      Range::Between(0, 3600));
    // A wall needs some thickness, so 0 is refused here, while the exit distance below may be 0.
    settings.AddFloat("RoomObstacleMaker.wallThickness", roomObstacleMaker->wallThickness,
                      Range::AboveUpTo(0, 10));
    settings.AddFloat("RoomObstacleMaker.exitDistance", roomObstacleMaker->exitDistance,
                      Range::Between(0, 100));

    CharacterManager& characters = *characterManager;
    settings.AddFloat("CharacterManager.characterTranslationSpeed", characters.characterTranslationSpeed,
                      Range::Between(0, 100));
    settings.AddFloat("CharacterManager.characterRotationSpeed", characters.characterRotationSpeed,
                      Range::Between(0, 3600));
    settings.AddFloat("CharacterManager.characterDeleteDestroyDelay", characters.characterDeleteDestroyDelay,
                      Range::Between(0, 3600));
    settings.AddFloat("CharacterManager.destinationIndicatorHeight", characters.destinationIndicatorHeight,
                      Range::Between(0, 100));
    settings.AddFloat("CharacterManager.triggerFullOpacityThreshold", characters.triggerFullOpacityThreshold,
                      Range::Between(0, 1));
    settings.AddFloat("CharacterManager.lengthScale", characters.lengthScale, Range::Between(0, 86400));
    settings.AddInt("CharacterManager.infiniteLengthVal", characters.infiniteLengthVal,
                    Range::Between(0, 86400));
    settings.AddFloat("CharacterManager.defaultLengthSetting", characters.defaultLengthSetting,
                      Range::Between(0, 1));
    settings.AddFloat("CharacterManager.defaultTransparencySetting", characters.defaultTransparencySetting,
                      Range::Between(0, 1));
    settings.AddFloat("CharacterManager.maxDestinationDeleteDistance",
                      characters.maxDestinationDeleteDistance, Range::Between(0, 100));
    settings.AddColors("CharacterManager.characterColors", characters.characterColors);

    // Settings of the character template, by the component on it that uses them.
    Templates::CharacterSettings& character = *characterSettings;
    settings.AddFloat("Character.closeThresholdMultiplier", character.closeThresholdMultiplier,
                      Range::AboveUpTo(0, 100));
    settings.AddFloat("NavMeshAgent.acceleration", character.acceleration, Range::AboveUpTo(0, 1000));
    settings.AddFloat("NavMeshAgent.angularSpeed", character.angularSpeed, Range::Between(0, 36000));
    settings.AddFloat("NavMeshAgent.stoppingDistance", character.stoppingDistance, Range::AboveUpTo(0, 100));
    // A reference, not a copy: the settings must reach the distribution inside characterSettings.
    // The means have to be above 0, but the spreads may be 0.
    GaitSpeed::Distribution& speeds = character.speeds;
    settings.AddFloat("GaitSpeed.walkSpeedMean", speeds.walkSpeedMean, Range::AboveUpTo(0, 10));
    settings.AddFloat("GaitSpeed.walkSpeedSpread", speeds.walkSpeedSpread, Range::Between(0, 5));
    settings.AddFloat("GaitSpeed.runSpeedMean", speeds.runSpeedMean, Range::AboveUpTo(0, 10));
    settings.AddFloat("GaitSpeed.runSpeedSpread", speeds.runSpeedSpread, Range::Between(0, 5));
    settings.AddInt("GaitSpeed.seed", speeds.seed, Range::Any());
    // Registers the crowd parameters from their own declarations, with name, limits and a pointer
    // to member that picks the field out of the live model. A parameter added to DECLARED gets its
    // setting without a change here.
    for (const CrowdParameters::Declaration& parameter : CrowdParameters::DECLARED) {
        settings.AddFloat(std::string("CrowdModel.") + parameter.name,
                          crowdModel->parameters.*parameter.field,
                          Range::Between(parameter.low, parameter.high));
    }
    settings.AddFloat("TrailRenderer.width", character.trailWidth, Range::Between(0, 10));
    settings.AddFloat("Rewindable.saveInterval", character.saveInterval, Range::AboveUpTo(0, 60));
    settings.AddFloat("Rewindable.maxRecordingTime", character.maxRecordingTime, Range::AboveUpTo(0, 86400));
    RegisterFaultSettings();
}

// Handles two kinds of failure. The anchor faults are plain fields of the installed service and
// are registered directly. The file fault needs two values in a single call to FileStore, so its
// two settings go through setters that share a small plan.
void DefaultScene::RegisterFaultSettings() {
    using Range = SettingRange;
    // Failures on purpose, so that scripted sessions can show what the user meets when storage fails.
    using Mode = platform::AnchorFaults::Mode;
    const std::vector<std::pair<std::string, Mode>> modes{
        {"none", Mode::none}, {"fail", Mode::fail}, {"timeOut", Mode::timeOut}};
    platform::AnchorFaults& faults = anchorService->faults;
    settings.AddEnum("AnchorFaults.create", faults.create, modes);
    settings.AddEnum("AnchorFaults.save", faults.save, modes);
    settings.AddEnum("AnchorFaults.erase", faults.erase, modes);
    settings.AddEnum("AnchorFaults.load", faults.load, modes);
    settings.AddEnum("AnchorFaults.find", faults.find, modes);
    settings.AddEnum("AnchorFaults.localize", faults.localize, modes);
    settings.AddFloat("AnchorFaults.timeOutSeconds", faults.timeOutSeconds, Range::Between(0, 3600));

    // The fault and the names it hits are set one at a time; each applies both.
    using Fault = platform::FileStore::WriteFault;
    struct Plan {
        Fault fault = Fault::none;
        std::string files;
    };
    // Shared, because the two setters keep using the plan after this function has returned; a
    // reference to a local would dangle by then.
    auto plan = std::make_shared<Plan>();
    // Passes on both values whichever of them changed: choosing "full" and then a file name start
    // calls SetWriteFault twice, the second time with full and that name. The directory is
    // captured by copy and this is not captured, so the setters do not depend on where the
    // DefaultScene object ends up after Build returns it.
    const auto apply = [plan, directory = dataDirectory] {
        platform::FileStore::SetWriteFault(directory, plan->fault, plan->files);
    };
    const std::vector<std::pair<std::string, Fault>> kinds{{"none", Fault::none},
                                                           {"readOnly", Fault::readOnly},
                                                           {"full", Fault::full},
                                                           {"halfWay", Fault::halfWay}};
    settings.AddSetter("FileStore.writeFault", "one of \"none\", \"readOnly\", \"full\", \"halfWay\"",
                       [plan, apply, kinds](const nlohmann::json& value) {
                           for (const auto& [name, fault] : kinds) {
                               // A JSON value that is not a string compares unequal to each name,
                               // so it needs no check of its own. With no match the loop ends, the
                               // plan stays as it was and the setter returns false.
                               if (value == name) {
                                   plan->fault = fault;
                                   apply();
                                   return true;
                               }
                           }
                           return false;
                       });
    settings.AddSetter("FileStore.writeFaultFiles", "the start of the file names the fault hits (\"\": all)",
                       [plan, apply](const nlohmann::json& value) {
                           // The check comes first because get<std::string>() throws on a value of
                           // another type; here such a value is refused with false and the plan is
                           // left alone.
                           if (!value.is_string()) {
                               return false;
                           }
                           plan->files = value.get<std::string>();
                           apply();
                           return true;
                       });
}

}  // namespace roomevac
