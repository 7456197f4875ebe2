#pragma once

#include <cstdint>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/math/Vec3.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Template.h"

namespace roomevac {

/// Developer trial: on a character-like node with a recorder, a navigation agent and an animator,
/// records one walk to `target` at five times the normal game speed and stops the recording on
/// arrival, which builds the trail tube.
class CharacterTest : public platform::Component {
public:
    /// Name of the delayed call that starts the walk.
    static constexpr const char* START_RECORDING = "StartRecording";
    /// Game speed during the walk; the fixed step shrinks by FIXED_STEP_DIVISOR at the same time.
    static constexpr float TRIAL_TIME_SCALE = 5.0F;
    static constexpr float FIXED_STEP_DIVISOR = 10.0F;
    /// Remaining path length below which the walk counts as arrived, metres.
    static constexpr float ARRIVAL_DISTANCE = 0.5F;

    // Scene settings.
    platform::Vec3 target;                                  ///< World point to walk to, metres.
    platform::Handle<platform::Animator> animator;          ///< Controller with "isWalking" and "isRunning".
    platform::Handle<platform::NavMeshAgent> navMeshAgent;  ///< Moves the node to `target`.
    platform::NodeHandle ghostParent;                       ///< Not used by the trial walk.
    platform::Template prefabGhostHumanoid;                 ///< Not used by the trial walk.
    platform::Handle<platform::TrailRenderer> testTrail;    ///< Not used by the trial walk.
    platform::Handle<platform::MeshCollider> testMeshCollider;  ///< Not used by the trial walk.

    // Run-time state.
    float timer = 0.0F;                          ///< Not used.
    bool started = false;                        ///< The walk has been started.
    bool goalReached = false;                    ///< The arrival has been handled.
    std::int32_t trailMeshTestCounter = 0;       ///< Not used by the trial walk.
    std::int32_t replayCounter = -1;             ///< Below 0: no scripted replay runs (nothing sets it).
    std::vector<platform::Vec3> gizmoPositions;  ///< Empty; never filled.

    /// Switches the node's recorder on, speeds the game up and starts the walk.
    void StartRecording();
    /// Sends the agent to `dest` with the walking animation.
    void SetDestination(const platform::Vec3& dest);

protected:
    void Start() override;
    void Update() override;
};

}  // namespace roomevac
