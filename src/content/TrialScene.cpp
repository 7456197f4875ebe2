/*
 * Assembles a small scene in code in which one figure walks from START to TARGET while a recorder
 * can capture the walk. Build adds the navigation world first, then runs the head, floor, figure
 * and room steps inside one scene build, and returns pointers to the parts they made. Those steps
 * share state through the TrialScene's own fields: the materials must exist before any of them,
 * and the figure's animator goes to both its recorder and its trial component. A small helper
 * component drives the XR rig on frame and fixed updates.
 */
#include "content/TrialScene.h"

#include <memory>
#include <stdexcept>

#include "content/DefaultScene.h"
#include "content/Layers.h"
#include "content/PassthroughRoom.h"
#include "content/Shapes.h"
#include "content/Templates.h"
#include "platform/animation/ProceduralHumanoid.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Component.h"
#include "rewind/Rewindable.h"
#include "rewind/TrailMesh.h"
#include "trial/CharacterTest.h"

namespace roomevac {

using platform::Node;
using platform::Vec3;

namespace {

/// Refreshes the XR input and moves the rig's nodes, as the device does in the default scene.
class RigRefresh : public platform::Component {
public:
    // Empty until BuildHead sets it, because this component is added to the node before the rig
    // exists; both updates do nothing while it yields no rig.
    platform::Handle<platform::XrRig> rig;

protected:
    void Update() override {
        if (platform::XrRig* target = rig.Get()) {
            target->RefreshFrame();
        }
    }
    void FixedUpdate() override {
        if (platform::XrRig* target = rig.Get()) {
            target->RefreshFixed();
        }
    }
};

}  // namespace

TrialScene TrialScene::Build(platform::Scene& scene, const Options& options) {
    // Checked before the scene is touched, so a throw leaves no half-built nodes or systems
    // behind.
    if (!options.input) {
        throw std::invalid_argument("the trial scene needs an XR input");
    }
    TrialScene built;
    built.materials = Materials::Create();

    platform::NavigationWorld::Settings walkable;
    walkable.areaCenter = {DefaultScene::HEAD_START.x, DefaultScene::HEAD_START.z};
    walkable.areaSize = {DefaultScene::WALKABLE_SIZE, DefaultScene::WALKABLE_SIZE};
    // The same height is given to the figure's agent in BuildFigure; change both together.
    walkable.agentHeight = Templates::CHARACTER_HEIGHT;
    built.navigation = &scene.AddSystem<platform::NavigationWorld>(walkable);

    // Creation steps wait for the end of this block, so the steps may add a component first and
    // fill in its fields afterwards.
    scene.Build([&] {
        built.BuildHead(scene, options);
        built.BuildFloor(scene);
        built.BuildFigure(scene);
        built.passthroughRoom = &PassthroughRoom::Build(scene, options.trackingOrigin, built.materials);
    });
    return built;
}

void TrialScene::BuildHead(platform::Scene& scene, const Options& options) {
    Node& device = scene.CreateNode("HMD");
    auto& refresh = device.AddComponent<RigRefresh>();
    rig = &device.AddComponent<platform::XrRig>();
    rig->input = options.input;
    refresh.rig = rig;
    head = &scene.CreateNode("Head");
    head->SetPosition(DefaultScene::HEAD_START);
    head->AddComponent<platform::Camera>();
    rig->head = head;
}

void TrialScene::BuildFloor(platform::Scene& scene) {
    const float size = DefaultScene::WALKABLE_SIZE;
    floor = &scene.CreateNode("Floor");
    floor->SetLayer(Layers::FLOOR);
    Shapes::Draw(*floor, std::make_shared<platform::Mesh>(platform::MakeBoxMesh({size, 0.002F, size})),
                 materials.floor);
    auto& box = floor->AddComponent<platform::BoxCollider>();
    box.SetSize({size, 0.02F, size});
    // Half the thickness below the node: -0.01 + 0.02 / 2 = 0, so the collider's top lies exactly
    // at the node's height.
    box.SetCenter({0.0F, -0.01F, 0.0F});
    floor->AddComponent<platform::NavMeshSurface>();

    // The recorder finds the parents of its markers and of its trail tube by name.
    scene.CreateNode(Rewindable::REWIND_POSITION_PARENT_NAME);
    scene.CreateNode(Rewindable::TRAIL_MESH_PARENT_NAME);

    Node& target =
        scene.Instantiate(Templates::DestinationIndicator(materials), TARGET, platform::Quat::Identity());
    target.SetName("TrialTarget");
    // Dereferenced unchecked: the indicator template must keep its line renderer on the root.
    auto& line = *target.GetComponent<platform::LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(0, TARGET);
    line.SetPosition(1, TARGET + Vec3::Up() * 3.0F);
}

void TrialScene::BuildFigure(platform::Scene& scene) {
    // Default settings, so a changed default in the character template's settings also changes
    // this figure.
    const Templates::CharacterSettings walking;
    figure = &scene.CreateNode("TrialCharacter");
    figure->SetLayer(Layers::CHARACTER);
    figure->SetPosition(START);
    // TARGET - START is (4.4, 0, 0), so the figure starts out facing +x, along its walk.
    figure->SetRotation(platform::Quat::LookRotation(TARGET - START));
    animator = platform::ProceduralHumanoid::Build(scene, *figure, {materials.bodyDefault, materials.joint})
                   .animator;

    agent = &figure->AddComponent<platform::NavMeshAgent>();
    agent->speed = walking.speeds.walkSpeedMean;
    agent->acceleration = walking.acceleration;
    agent->angularSpeed = walking.angularSpeed;
    agent->radius = walking.radius;
    agent->height = Templates::CHARACTER_HEIGHT;

    // The recorder's trail emits only while the walk is recorded.
    Node& trailNode = scene.CreateNode("RewindTrail", figure);
    trailNode.SetLocalPosition({0.0F, 0.02F, 0.0F});
    auto& trail = trailNode.AddComponent<platform::TrailRenderer>();
    trail.SetSharedMaterial(materials.rewindTrail);
    trail.width = walking.trailWidth;
    trail.time = 3600.0F;
    trail.emitting = false;

    recorder = &figure->AddComponent<Rewindable>();
    recorder->animator = animator;
    recorder->rewindTrail = trail;
    recorder->positionIndicatorPrefab = Templates::SnapshotMarker(materials);
    recorder->trailMeshPrefab = Templates::TrailTube();
    recorder->saveInterval = SAVE_INTERVAL;

    trial = &figure->AddComponent<CharacterTest>();
    // The same constant places the indicator in BuildFloor, so the mark and the destination
    // coincide.
    trial->target = TARGET;
    trial->animator = animator;
    trial->navMeshAgent = agent;
}

platform::Pose TrialScene::ViewPose() {
    // From 2.3 m up, a 31 degree pitch meets the floor about 2.3 / tan 31° = 3.8 m ahead, near z =
    // 2.6, just short of the walk at z = 3.
    return {VIEW_POSITION, platform::Quat::Euler(VIEW_PITCH, 0.0F, 0.0F)};
}

TrailMesh* TrialScene::GetTrailTube() const {
    // The recorder is null in a TrialScene that did not come from Build.
    return recorder != nullptr ? recorder->rewindTrailMesh.Get() : nullptr;
}

}  // namespace roomevac
