/*
 * Makes the templates from which the scene's obstacles, fires, arcades, markers, ghosts and people
 * are built. Each function returns a name and a function that fills an empty root node; nothing
 * enters the scene until that function runs. The functions keep their own copies of the material
 * pointers, so instances share materials. Character is the largest: it builds body, navigation
 * agent and both looks, then adds gait, recorder and ghost traces as its parts ask. The recorder
 * has to come before the ghost traces, which refer to it.
 */
#include "content/Templates.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "characters/Character.h"
#include "content/GaitSpeed.h"
#include "content/Layers.h"
#include "content/Shapes.h"
#include "platform/animation/ProceduralHumanoid.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "rewind/GhostTrace.h"
#include "rewind/MeshClone.h"
#include "rewind/Rewindable.h"
#include "rewind/TrailMesh.h"

namespace roomevac {

using platform::Node;
using platform::Quat;
using platform::Vec3;

// A unit cube whose root is at a bottom corner, not in the middle: it spans x from -1 to 0, and y
// and z from 0 to 1. Scaling the root therefore stretches it away from that corner.
platform::Template Templates::Obstacle(const Materials& materials) {
    return {"Obstacle", [material = materials.obstacleDefault](Node& root) {
                auto& carve = root.AddComponent<platform::NavMeshObstacle>();
                carve.center = {-0.5F, 0.5F, 0.5F};
                carve.size = Vec3::One();

                // The body's collider stops just below the top, so a ray from above meets the top first.
                Node& body = Shapes::AddBox(root, "Body", {-0.5F, 0.5F, 0.5F}, Vec3::One(), material);
                body.SetLayer(Layers::OBSTACLE);
                auto& bodyBox = body.AddComponent<platform::BoxCollider>();
                // Half the height is 0.4995 around y = 0.4995, so the collider runs from 0 to
                // 0.999. The drawn box still reaches 1.
                bodyBox.SetCenter({0.0F, -0.0005F, 0.0F});
                bodyBox.SetSize({1.0F, 0.999F, 1.0F});

                Node& top = root.GetScene().CreateNode("Top", &root);
                top.SetLayer(Layers::OBSTACLE_TOP);
                // A slab 0.001 thick around 0.9995 fills 0.999 to 1, exactly what the body's
                // collider leaves free. It draws nothing; its layer tells a hit on the top from a
                // hit on a side. Change its thickness and the body's collider together.
                top.SetLocalPosition({-0.5F, 0.9995F, 0.5F});
                top.AddComponent<platform::BoxCollider>().SetSize({1.0F, 0.001F, 1.0F});
            }};
}

platform::Template Templates::Fire(const Materials& materials) {
    // Each fire flickers its own way, the same way in every run.
    auto fireCount = std::make_shared<std::uint32_t>(0);
    // The count is behind a shared pointer so that copies of this function go on with one
    // sequence. Another call of Fire starts a new one.
    return {"Fire", [material = materials.fire, fireCount](Node& root) {
                auto& flames = root.AddComponent<platform::ParticleEffect>();
                flames.SetSharedMaterial(material);
                flames.emitterRadius = 0.2F;
                // The count is raised after it is read: the first fire gets seed 1, the second
                // seed 2.
                flames.seed = 1U + (*fireCount)++;
                // A height of 0.02 around y = 0.01 lets the disc rest on the root's ground plane
                // instead of sinking halfway into it.
                Shapes::Add(root, "Embers", Shapes::UnitCylinder(), {0.0F, 0.01F, 0.0F},
                            {0.45F, 0.02F, 0.45F}, material);
            }};
}

platform::Template Templates::Arcade(const Materials& materials) {
    return {"Arcade", [cabinet = materials.arcadeCabinet, screen = materials.arcadeScreen,
                       trim = materials.arcadeTrim](Node& root) {
                // A cabinet 0.7 m wide, 1.8 m tall and 0.8 m deep, its front (screen, controls) facing +z.
                Shapes::AddBox(root, "Cabinet", {0.0F, 0.9F, 0.0F}, {0.7F, 1.8F, 0.8F}, cabinet);
                // The cabinet's front face is at z = 0.4. The screen's centre lies just behind it,
                // at 0.38, so the tilted panel is partly sunk into the cabinet.
                Shapes::AddBox(root, "Screen", {0.0F, 1.35F, 0.38F}, {0.56F, 0.45F, 0.06F}, screen,
                               Quat::Euler(-15.0F, 0.0F, 0.0F));
                Shapes::AddBox(root, "Controls", {0.0F, 1.0F, 0.48F}, {0.66F, 0.06F, 0.26F}, trim,
                               Quat::Euler(10.0F, 0.0F, 0.0F));
                // Reaches from z = 0.31 to 0.41, which is 0.01 in front of the cabinet, so the two
                // front faces do not coincide. Its top, 1.72 + 0.08, is level with the cabinet's
                // at 1.8.
                Shapes::AddBox(root, "Marquee", {0.0F, 1.72F, 0.36F}, {0.7F, 0.16F, 0.1F}, trim);
                Shapes::AddBox(root, "Base", {0.0F, 0.05F, 0.0F}, {0.74F, 0.1F, 0.84F}, trim);
                auto& carve = root.AddComponent<platform::NavMeshObstacle>();
                // Covers z from -0.4 to 0.5: level with the cabinet's back and 0.1 beyond its
                // front. The width is that of the base, the widest part.
                carve.center = {0.0F, 0.9F, 0.05F};
                carve.size = {0.74F, 1.8F, 0.9F};
            }};
}

platform::Template Templates::Marker(const Materials::MaterialPtr& material, float diameter) {
    return {"Marker", [material, diameter](Node& root) {
                Shapes::Draw(root, Shapes::UnitSphere(), material);
                // The diameter is kept in the root's own scale, so code that sets the scale of an
                // instance replaces it.
                root.SetLocalScale(Vec3::One() * diameter);
            }};
}

platform::Template Templates::DestinationIndicator(const Materials& materials) {
    return {"DestinationIndicator", [material = materials.destinationIndicator](Node& root) {
                // The line gets its look here but no points; these have to be set on the instance.
                auto& line = root.AddComponent<platform::LineRenderer>();
                line.SetSharedMaterial(material);
                line.width = 0.04F;
                Shapes::Add(root, "Ring", Shapes::UnitCylinder(), {0.0F, 0.005F, 0.0F}, {0.5F, 0.01F, 0.5F},
                            material);
            }};
}

platform::Template Templates::TrailTube() {
    return {"TrailTube", [](Node& root) {
                root.SetLayer(Layers::REWIND_TRAIL);
                // The collider first: the TrailMesh takes it when it is created.
                root.AddComponent<platform::MeshCollider>();
                root.AddComponent<TrailMesh>();
            }};
}

platform::Template Templates::SnapshotMarker(const Materials& materials) {
    // One node draws all of a recorder's markers, a copy of the sphere per snapshot.
    return {"Markers", [material = materials.rewindTrail](Node& root) {
                root.AddComponent<platform::MeshFilter>().SetSharedMesh(Shapes::UnitSphere());
                auto& copies = root.AddComponent<platform::InstancedMeshRenderer>();
                copies.SetSharedMaterial(material);
                // The unit sphere has diameter 1, so the scale of the copies is their diameter.
                copies.instanceScale = SNAPSHOT_MARKER_DIAMETER;
            }};
}

platform::Template Templates::HumanoidGhost(const Materials& materials) {
    return {"HumanoidGhost", [body = materials.bodyDefault, joints = materials.joint](Node& root) {
                root.AddComponent<MeshClone>().cloneType = MeshClone::MeshCloneType::humanoid;
                // Each copy bakes the figure's meshes into these filters and copies its materials.
                for (const auto& [name, material] : {std::pair{"Body", body}, std::pair{"Joints", joints}}) {
                    Node& part = root.GetScene().CreateNode(name, &root);
                    // The filter is left without a mesh, so the part has nothing to show until a
                    // pose has been baked into it.
                    part.AddComponent<platform::MeshFilter>();
                    part.AddComponent<platform::MeshRenderer>().SetSharedMaterial(material);
                }
            }};
}

platform::Template Templates::SphereGhost(const Materials& materials, float radius) {
    return {"SphereGhost", [material = materials.bodyDefault, radius](Node& root) {
                root.AddComponent<MeshClone>().cloneType = MeshClone::MeshCloneType::sphere;
                // Same centre and diameter as the sphere look in Character, so a ghost at a
                // person's pose coincides with that person. Keep the two in step; a radius of 0.25
                // gives a scale of 0.5.
                Shapes::Add(root, "Sphere", Shapes::UnitSphere(), {0.0F, CHARACTER_HEIGHT / 2.0F, 0.0F},
                            Vec3::One() * (2.0F * radius), material);
            }};
}

platform::Template Templates::Character(const Materials& materials,
                                        std::shared_ptr<const CharacterSettings> settings) {
    return Character(materials, std::move(settings), CharacterParts{});
}

platform::Template Templates::Character(const Materials& materials,
                                        std::shared_ptr<const CharacterSettings> settings,
                                        CharacterParts parts) {
    // People are numbered in the order this template makes them: their desired speeds depend on it.
    auto made = std::make_shared<std::uint32_t>(0);
    // The settings are shared, not copied, and are read when a person is built: changes the caller
    // makes to them before then still count. The pointer must not be null. The materials, in
    // contrast, are copied when the template is made.
    return {"Character", [materials, settings = std::move(settings), made, parts](Node& root) {
                const CharacterSettings& s = *settings;
                platform::Scene& scene = root.GetScene();
                root.SetLayer(Layers::CHARACTER);
                auto& body = root.AddComponent<platform::CapsuleCollider>();
                // Half the height up, so that the capsule stands on the root's origin and the root
                // marks the person's feet.
                body.SetCenter({0.0F, CHARACTER_HEIGHT / 2.0F, 0.0F});
                body.SetHeight(CHARACTER_HEIGHT);
                body.SetRadius(s.radius);

                auto& agent = root.AddComponent<platform::NavMeshAgent>();
                // Everyone starts with the mean walking speed; a person's own speeds are drawn in
                // AddGaitSpeed, if that part is wanted.
                agent.speed = s.speeds.walkSpeedMean;
                agent.acceleration = s.acceleration;
                agent.angularSpeed = s.angularSpeed;
                agent.stoppingDistance = s.stoppingDistance;
                // The same radius as the capsule and the sphere look, so that navigation,
                // collision and drawing agree on how wide a person is.
                agent.radius = s.radius;
                agent.height = CHARACTER_HEIGHT;
                // People who reached their exit make room: those behind walk on into the exit.
                agent.yieldWhenArrived = true;
                // In a queue, steering away from the person ahead holds back those behind more than
                // their wish to go on: people stall in front of an open door.
                agent.separationWeight = 0.0F;

                // The sphere look comes first in the hierarchy: it is the first mesh renderer.
                Node& sphere =
                    Shapes::Add(root, "Sphere", Shapes::UnitSphere(), {0.0F, CHARACTER_HEIGHT / 2.0F, 0.0F},
                                Vec3::One() * (2.0F * s.radius), materials.bodyDefault);
                const platform::ProceduralHumanoid::Parts figure = platform::ProceduralHumanoid::Build(
                    scene, root, {materials.bodyDefault, materials.joint});

                Node& trailNode = scene.CreateNode("Trail", &root);
                // Higher than the recorder's trail, which is at 0.02, so that the two ribbons do
                // not lie in one plane.
                trailNode.SetLocalPosition({0.0F, 0.05F, 0.0F});
                auto& trail = trailNode.AddComponent<platform::TrailRenderer>();
                trail.SetSharedMaterial(materials.trail);
                trail.width = s.trailWidth;
                trail.time = 2.0F;
                trail.SetEnabled(false);

                // The namespace is needed: inside this class plain `Character` means the template
                // function.
                auto& character = root.AddComponent<roomevac::Character>();
                character.navMeshAgent = agent;
                character.animator = figure.animator;
                // The figure's two nodes and the sphere are handed over separately, so that the
                // character can tell its two looks apart.
                character.humanoidParts = {platform::NodeHandle(figure.body->GetNode()),
                                           platform::NodeHandle(figure.joints->GetNode())};
                character.spherePart = sphere;
                character.closeThresholdMultiplier = s.closeThresholdMultiplier;
                character.trailRenderer = trail;

                // What has nothing to do while the character rests pauses its frame steps then.
                if (parts.gaitSpeed) {
                    // The first person gets number 0. A number is used up only when the gait part
                    // is built.
                    character.pausedAtRest.emplace_back(AddGaitSpeed(root, s, (*made)++));
                }
                if (parts.recorder) {
                    Rewindable& recorder = AddRecorder(root, materials, s, *figure.animator);
                    // Must be set before AddGhostTraces, which copies it into both traces.
                    character.rewindable = recorder;
                    character.pausedAtRest.emplace_back(recorder);
                    character.pausedAtRest.emplace_back(recorder.rewindTrail);
                    // Ghost traces need a recorder, so asking for them without one adds nothing.
                    if (parts.ghostTraces) {
                        AddGhostTraces(character, materials, s.radius);
                    }
                }
            }};
}

GaitSpeed& Templates::AddGaitSpeed(Node& root, const CharacterSettings& s, std::uint32_t person) {
    auto& gait = root.AddComponent<GaitSpeed>();
    gait.distribution = s.speeds;
    gait.person = person;
    // Comes last because the draw depends on the distribution and the person's number set above.
    gait.DrawSpeeds();
    return gait;
}

// Adds the recorder and its trail to a person. The marker and tube templates are only stored in
// the recorder here; no node is made from them yet.
Rewindable& Templates::AddRecorder(Node& root, const Materials& materials, const CharacterSettings& s,
                                   platform::Animator& animator) {
    // The recorder's trail: it emits only while a run is recorded.
    Node& rewindTrailNode = root.GetScene().CreateNode("RewindTrail", &root);
    rewindTrailNode.SetLocalPosition({0.0F, 0.02F, 0.0F});
    auto& rewindTrail = rewindTrailNode.AddComponent<platform::TrailRenderer>();
    rewindTrail.SetSharedMaterial(materials.rewindTrail);
    rewindTrail.width = s.trailWidth;
    // 1800 times the lifetime of the character's own trail, so that early points are not dropped
    // while a long run is recorded.
    rewindTrail.time = 3600.0F;
    rewindTrail.emitting = false;
    // About a point per snapshot of someone fleeing: the path is kept for the whole run, and
    // its markers already show where the person was at each snapshot.
    rewindTrail.minVertexDistance = REWIND_TRAIL_SPACING;

    auto& recorder = root.AddComponent<Rewindable>();
    recorder.animator = animator;
    recorder.rewindTrail = rewindTrail;
    recorder.positionIndicatorPrefab = SnapshotMarker(materials);
    recorder.trailMeshPrefab = TrailTube();
    recorder.saveInterval = s.saveInterval;
    recorder.maxRecordingTime = s.maxRecordingTime;
    return recorder;
}

// Gives the person two traces, one for each look. Expects `character.rewindable` to be set
// already, and looks up the ghosts' parent once, so that node has to be in the scene before people
// are built.
void Templates::AddGhostTraces(roomevac::Character& character, const Materials& materials, float radius) {
    Node& root = character.GetNode();
    // Ghosts copy the character's local pose: their parent moves with the characters' one.
    platform::Node* ghostParent = root.GetScene().FindNode(GhostTrace::GHOST_PARENT_NAME);
    // The two traces differ only in the ghost they copy; parent, materials and recorder are the
    // same.
    const auto addGhostTrace = [&](platform::Template ghost) -> GhostTrace& {
        auto& trace = root.AddComponent<GhostTrace>();
        trace.ghostPrefab = std::move(ghost);
        trace.ghostParent = ghostParent;
        trace.bodyMaterialDefault = materials.bodyDefault;
        trace.bodyMaterialTransparent = materials.bodyTransparent;
        trace.rewindable = character.rewindable;
        return trace;
    };
    // Both traces are components of one type on the same node, so these two fields are what tells
    // them apart.
    character.ghostTraceHumanoid = addGhostTrace(HumanoidGhost(materials));
    character.ghostTraceSphere = addGhostTrace(SphereGhost(materials, radius));
}

}  // namespace roomevac
