#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "characters/Character.h"
#include "platform/animation/Animator.h"
#include "platform/math/Quat.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Physics.h"
#include "platform/render/TrailRenderer.h"
#include "rewind/Rewindable.h"
#include "support/TestRoom.h"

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

/// One person of the application's template with its recorder, in a test room whose only manager is
/// the GameManager, for its interaction clock (it runs no frame loop). The person hangs below a turned
/// and shifted character parent, so that local and world positions differ, and stops 0.1 m before its
/// target. The Character's own frame step is off: tests play its arrival step themselves (ArrivalStep),
/// so that only the recorder is under test.
class RecorderRoom : public TestRoom {
public:
    /// A frame length exact in binary, so that intervals fall exactly on frames.
    static constexpr float FRAME = 1.0F / 64.0F;

    FrameHook* hook = nullptr;
    platform::Node* root = nullptr;
    platform::NavMeshAgent* agent = nullptr;
    platform::Animator* animator = nullptr;
    platform::TrailRenderer* trail = nullptr;  ///< The recorder's rewind trail.
    Character* character = nullptr;
    Rewindable* recorder = nullptr;

    /// The person stands at world `start`; the recorder snapshots every `saveInterval` seconds.
    explicit RecorderRoom(const platform::Vec3& start = {-3.0F, 0.0F, 0.0F}, float saveInterval = 0.25F)
        : TestRoom(OneRecorder(saveInterval)) {
        hook = &game->GetNode().AddComponent<FrameHook>();
        tubeParent->SetPosition({0.5F, 0.0F, 0.25F});  // the tube node still stands at the world origin
        // A half turn about +y (exact in floats): local x and z run against world x and z.
        characterParent->SetPositionAndRotation({0.5F, 0.0F, -0.5F}, platform::Quat(0.0F, 1.0F, 0.0F, 0.0F));
        root = &scene.Instantiate(characterTemplate, start, characterParent->GetRotation(), characterParent);
        agent = root->GetComponent<platform::NavMeshAgent>();
        character = root->GetComponent<Character>();
        recorder = root->GetComponent<Rewindable>();
        animator = character->animator.Get();
        trail = recorder->rewindTrail.Get();
        character->SetEnabled(false);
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
        return platform::Physics::Raycast(scene, origin, direction,
                                          static_cast<std::uint32_t>(Layers::REWIND_TRAIL_MASK));
    }

private:
    static Options OneRecorder(float saveInterval) {
        Options options;
        options.managers = {
            .alignment = false, .status = false, .obstacles = false, .fires = false, .characters = false};
        options.characterSettings.saveInterval = saveInterval;
        options.characterSettings.stoppingDistance = 0.1F;
        options.frame = FRAME;
        options.started = false;
        return options;
    }
};

}  // namespace roomevac::testing
