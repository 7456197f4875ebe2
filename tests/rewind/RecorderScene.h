#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "characters/Character.h"
#include "core/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ProceduralHumanoid.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "rewind/Rewindable.h"
#include "rewind/TrailMesh.h"

namespace roomevac::testing {

/// Runs `step` in its frame step. Created before the character, it acts in a frame before the
/// recorder's own step, as a manager that starts a run does.
class FrameHook : public platform::Component {
public:
    std::function<void()> step;

protected:
    void Update() override {
        if (step) {
            step();
        }
    }
};

/// A character with its recorder on a 10 m x 10 m navigation mesh: the humanoid figure and its
/// animator, the navigation agent, the rewind trail on a child node and the Character. The character
/// hangs below a turned and shifted parent, so that local and world positions differ. The scene has the
/// named marker and tube parents and a GameManager whose only use here is its interaction clock (it is
/// disabled, so it runs no frame loop). The Character's own frame step is off too: tests play its
/// arrival step themselves (ArrivalStep), so that only the recorder is under test.
class RecorderScene {
public:
    /// A frame length exact in binary, so that intervals fall exactly on frames.
    static constexpr float FRAME = 1.0F / 64.0F;
    static constexpr int TUBE_LAYER = 14;
    static constexpr std::uint32_t TUBE_MASK = 1U << TUBE_LAYER;

    platform::Scene scene;
    platform::NavigationWorld& world = scene.GetOrAddSystem<platform::NavigationWorld>();
    GameManager* game = nullptr;
    FrameHook* hook = nullptr;
    platform::Node* markerParent = nullptr;
    platform::Node* tubeParent = nullptr;
    platform::Node* characterParent = nullptr;
    platform::Node* root = nullptr;
    platform::NavMeshAgent* agent = nullptr;
    platform::Animator* animator = nullptr;
    platform::TrailRenderer* trail = nullptr;
    Character* character = nullptr;
    Rewindable* recorder = nullptr;
    std::shared_ptr<platform::Material> trailShared =
        std::make_shared<platform::Material>(platform::Material{"RewindTrail", {1.0F, 1.0F, 1.0F, 0.6F}});

    /// The character stands at world `start`; the recorder snapshots every `saveInterval` seconds.
    explicit RecorderScene(const platform::Vec3& start = {-3.0F, 0.0F, 0.0F}, float saveInterval = 0.25F) {
        platform::NavigationWorld::Settings settings;
        settings.areaSize = {10.0F, 10.0F};
        world.SetSettings(settings);
        world.BuildAt(0.0F);

        platform::Node& managers = scene.CreateNode("Managers");
        game = &managers.AddComponent<GameManager>();
        game->SetEnabled(false);
        hook = &managers.AddComponent<FrameHook>();
        markerParent = &scene.CreateNode(Rewindable::REWIND_POSITION_PARENT_NAME);
        tubeParent = &scene.CreateNode(Rewindable::TRAIL_MESH_PARENT_NAME);
        tubeParent->SetPosition({0.5F, 0.0F, 0.25F});  // the tube node still stands at the world origin
        characterParent = &scene.CreateNode("CharacterParent");
        // A half turn about +y (exact in floats): local x and z run against world x and z.
        characterParent->SetPositionAndRotation({0.5F, 0.0F, -0.5F}, platform::Quat(0.0F, 1.0F, 0.0F, 0.0F));

        scene.Build([&] {
            root = &scene.CreateNode("Character", characterParent);
            root->SetPosition(start);
            agent = &root->AddComponent<platform::NavMeshAgent>();
            agent->stoppingDistance = 0.1F;
            animator = platform::ProceduralHumanoid::Build(scene, *root).animator;

            platform::Node& trailNode = scene.CreateNode("RewindTrail", root);
            trailNode.SetLocalPosition({0.0F, 0.02F, 0.0F});
            trail = &trailNode.AddComponent<platform::TrailRenderer>();
            trail->SetSharedMaterial(trailShared);
            trail->time = 3600.0F;
            trail->emitting = false;

            character = &root->AddComponent<Character>();
            recorder = &root->AddComponent<Rewindable>();
            character->navMeshAgent = agent;
            character->animator = animator;
            character->rewindable = recorder;
            recorder->animator = animator;
            recorder->rewindTrail = trail;
            recorder->saveInterval = saveInterval;
            recorder->positionIndicatorPrefab = {"Markers", [](platform::Node& markers) {
                                                     markers.AddComponent<platform::InstancedMeshRenderer>();
                                                 }};
            recorder->trailMeshPrefab = {"TrailTube", [](platform::Node& tube) {
                                             tube.SetLayer(TUBE_LAYER);
                                             tube.AddComponent<platform::MeshCollider>();
                                             tube.AddComponent<TrailMesh>();
                                         }};
        });
        character->SetEnabled(false);
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME);
        }
    }
    /// Runs frames until `done` holds after one; false when `maxFrames` ran out first.
    bool TickUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            Tick();
            if (done()) {
                return true;
            }
        }
        return false;
    }

    /// Whether the agent has reached its destination, as the Character's arrival test sees it.
    [[nodiscard]] bool Arrived() const {
        return !agent->PathPending() && agent->RemainingDistance() <= agent->stoppingDistance;
    }
    /// The Character's arrival step: at its target a resuming character goes on to the next snapshot;
    /// otherwise the gait ends and the recording stops. True when the character stopped.
    bool ArrivalStep() {
        const bool moving =
            animator->GetBool(Character::IS_WALKING) || animator->GetBool(Character::IS_RUNNING);
        if (!agent->IsEnabled() || !moving || !Arrived()) {
            return false;
        }
        if (recorder->GetResuming() && recorder->ResumingChooseNextTarget(true)) {
            return false;
        }
        animator->SetBool(Character::IS_WALKING, false);
        animator->SetBool(Character::IS_RUNNING, false);
        recorder->SetRecording(false);
        return true;
    }
    /// Records a walk to world `target`: recording on, the walk, the arrival that stops it.
    bool RecordWalkTo(const platform::Vec3& target, int maxFrames = 64 * 20) {
        recorder->SetRecording(true);
        character->StartWalkingTowards(target, false);
        return TickUntil([this] { return ArrivalStep(); }, maxFrames);
    }

    /// World position of a snapshot's local position.
    [[nodiscard]] platform::Vec3 World(const CharacterRewindState& state) const {
        return characterParent->TransformPoint(state.localPos);
    }
    /// First hit of a ray on the trail tube layer.
    [[nodiscard]] std::optional<platform::RaycastHit> CastAtTube(const platform::Vec3& origin,
                                                                 const platform::Vec3& direction) const {
        return platform::Physics::Raycast(scene, origin, direction, TUBE_MASK);
    }
};

}  // namespace roomevac::testing
