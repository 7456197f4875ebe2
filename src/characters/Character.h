#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

namespace roomevac {

class CharacterManager;
class GhostTrace;
class Rewindable;

/// One simulated person: steers its navigation agent to a destination, drives the walking and running
/// animation, detects arrival, picks a flight target away from the fires when a run starts, reports once
/// per flight when it has come close to that target, and returns to its starting pose on a reset.
class Character : public platform::Component {
public:
    /// How characters are shown.
    enum class VisualizationMode : std::int32_t {
        humanoid = 0,  ///< Skinned human figure with its joints, animated.
        sphere = 1,    ///< A single sphere.
    };
    /// What a moving character leaves behind.
    enum class TraceMode : std::int32_t {
        none = 0,           ///< Nothing.
        trail = 1,          ///< The trail renderer's line; points vanish after the trace length.
        ghostHumanoid = 2,  ///< Static copies of the human figure, older ones more transparent.
        ghostSphere = 3,    ///< Static copies of the sphere, older ones more transparent.
    };

    /// Animation bool of the walking gait.
    static constexpr const char* IS_WALKING = "isWalking";
    /// Animation bool of the running gait.
    static constexpr const char* IS_RUNNING = "isRunning";

    // Template settings.
    platform::Handle<platform::NavMeshAgent> navMeshAgent;  ///< Moves the root node over the navigation mesh.
    platform::Handle<platform::Animator>
        animator;                             ///< The figure's controller, with IS_WALKING and IS_RUNNING.
    platform::Handle<Rewindable> rewindable;  ///< The character's recorder.
    std::vector<platform::NodeHandle>
        humanoidParts;                ///< Nodes of the human figure; shown only in the humanoid look.
    platform::NodeHandle spherePart;  ///< Node of the sphere look.
    float closeThresholdMultiplier =
        2.0F;  ///< Factor on the stopping distance that counts as close. [Limit: >= 1]
    platform::Handle<platform::TrailRenderer> trailRenderer;  ///< The line drawn in trace mode trail.
    platform::Handle<GhostTrace> ghostTraceHumanoid;          ///< Ghost spawner of trace mode ghostHumanoid.
    platform::Handle<GhostTrace> ghostTraceSphere;            ///< Ghost spawner of trace mode ghostSphere.
    /// Parts with nothing to do while the character rests (its gait, its recorder and the recorder's
    /// trail): their frame steps pause then. The ghost spawners pause themselves once their ghosts are gone.
    std::vector<platform::Handle<platform::Component>> pausedAtRest;
    /// Speed of the step aside to the standing place once out, m/s; 0: people stand where they arrived,
    /// in one another. [Limit: >= 0]
    float stepAsideSpeed = 0.8F;

    // Run-time state.
    platform::Handle<CharacterManager> characterManager;  ///< Back reference, set when (re)created.
    bool autoRotate = false;     ///< While true the character turns to face the user each frame.
    platform::Vec3 startingPos;  ///< World position a reset returns to, metres.
    platform::Quat startingRot;  ///< World rotation a reset returns to.
    std::vector<platform::Vec3>
        destinations;                 ///< World destinations in the order added; same as the manager's.
    bool fleeing = false;             ///< From the start of a run until the next reset.
    bool closeToDestination = false;  ///< Closeness reported in this flight; cleared by a reset.
    int chosenDestination = -1;       ///< Index of the flight target in `destinations`; -1 for none.
    /// Clock time at which the character reached its flight target in this flight, seconds; none before
    /// it has, and after a reset. Later arrivals of a resumed character do not change it.
    std::optional<float> arrivalTime;
    /// Out and standing still, off the crowd: the figure keeps its last pose and is not animated until the
    /// character is sent on, reset or rewound. People who are out cost nothing per frame this way.
    bool resting = false;
    /// Where the character stands once out, clear of those out before it: chosen shortly after its
    /// arrival, kept through rewinds and resumes (a resume that ends at the exit goes back there), cleared
    /// by a reset.
    std::optional<platform::Vec3> standingPlace;

    /// Seconds after an arrival at which an unmoving figure stops being animated: its gait has faded
    /// into the idle pose by then.
    static constexpr float REST_DELAY = 1.0F;
    /// Seconds after an arrival at which the character steps aside to its standing place.
    static constexpr float STEP_ASIDE_DELAY = 0.2F;

    /// `arrivalTime`.
    [[nodiscard]] std::optional<float> GetArrivalTime() const { return arrivalTime; }
    /// Fleeing towards a chosen exit that the navigation mesh does not connect it with (or standing off
    /// the mesh): it cannot get out. False while its path is still being planned and once it is out.
    [[nodiscard]] bool IsTrapped() const;

    void SetCharacterManager(CharacterManager* manager);
    /// Sets `autoRotate`; switching it off records the current pose as the starting pose.
    void SetAutoRotate(bool val);
    /// `startingPos` = `pos`; `startingRot` = the node's current world rotation.
    void SetStartingPosAndRot(const platform::Vec3& pos);
    /// Appends `dest`; with `startWalking` also walks towards it.
    void AddDestination(const platform::Vec3& dest, bool startWalking);
    /// Removes entry `i`; an index outside the list is ignored.
    void RemoveDestination(int i);
    void ClearDestinations();
    /// Sends the agent to `dest` and sets IS_RUNNING (`run`) or IS_WALKING to true; the other bool stays.
    void StartWalkingTowards(const platform::Vec3& dest, bool run);
    /// Starts this character's part of a run: picks the destination that points most away from the
    /// fires (ties to the lowest index) and runs there; without fires, the destination nearest along the
    /// navigation mesh (the first when none can be reached). Ignored while already fleeing.
    void StartFleeing(const std::vector<platform::Vec3>& firePositions);
    /// Back to the starting pose, idle, with no traces and an empty recording.
    void ResetToStartingPos();
    /// Removes the ghosts of both ghost spawners and every trail point.
    void ResetTraces();
    /// The agent keeps its path but does not move.
    void StopNavMeshAgent();
    /// Lets the agent move again; off the mesh, `tryToRecover` allows one disable-enable attempt.
    void StartNavMeshAgent(bool tryToRecover);
    /// Shows the ghosts of recorded state `index`.
    void ApplyRewindStateToTraces(int index);
    /// Ends a rest: the figure is animated again as its look asks.
    void Wake();

    // Look and traces.
    /// Humanoid parts and animation exactly in the humanoid look, the sphere otherwise.
    void SetVisualizationMode(VisualizationMode mode);
    /// The trail renderer is enabled exactly for trail; each ghost spawner is active exactly for its mode.
    void SetTraceMode(TraceMode mode);
    /// The life of a trace point or ghost of `mode`, seconds.
    void SetTraceLength(TraceMode mode, float length);
    /// The transparency of the trace of `mode`, 0 (opaque) to 1 (invisible).
    void SetTraceTransparency(TraceMode mode, float transparency);
    /// Gives every trace the colour's red, green and blue with the trail material's alpha; none: no change.
    void SetTraceColor(const std::optional<platform::Rgba>& colorNullable);

protected:
    void Update() override;

private:
    std::optional<float> restFrom;           // game time from which an arrived character may rest
    bool animatorEnabledAtRest = false;      // the figure's enabled flag to restore on waking
    std::vector<platform::Vec3> wayToPlace;  // corners still to pass on the way to the standing place

    /// Out, off the crowd, nothing recorded or resumed, at its standing place, and its figure done fading
    /// to idle.
    [[nodiscard]] bool CanRest() const;
    /// Out and off the crowd: moves on towards the standing place, choosing it first.
    void StepAside();
    [[nodiscard]] bool IsAtStandingPlace() const;
    void Rest();
    /// Index of the destination with the shortest walk over the mesh; none when none can be reached.
    [[nodiscard]] std::optional<int> NearestDestination() const;
    /// Its path is complete and leads to the chosen exit (not to a recorded state of a replay).
    [[nodiscard]] bool IsHeadingOutThroughChosenExit() const;
    /// Not waiting for a path, and within the stopping distance along it.
    [[nodiscard]] bool CheckIfArrived() const;
    /// Has a complete path (one that ends at the exit, not where a cut-off way ends), and within
    /// `closeThresholdMultiplier` times the stopping distance along it.
    [[nodiscard]] bool CheckIfCloseToDestination() const;
    /// The trail material keeps its colour and takes 1 - `transparency` as its alpha.
    void ApplyTrailTransparency(float transparency);
    [[nodiscard]] bool GetAnimatorBool(const char* name) const;
    void SetAnimatorBool(const char* name, bool value);

    // Null-safe calls into the recorder and the ghost spawners.
    void RecorderSetRecording(bool recording);
    void RecorderResetTrail();
    [[nodiscard]] bool RecorderGetResuming() const;
    [[nodiscard]] bool RecorderResumingChooseNextTarget(bool run);
    void RecorderSetTrailColor(const platform::Rgba& color);
    static void GhostTraceDestroyAllGhosts(const platform::Handle<GhostTrace>& trace);
    static void GhostTraceApplyRewindStateIndex(const platform::Handle<GhostTrace>& trace, int index);
    static void GhostTraceSetActive(const platform::Handle<GhostTrace>& trace, bool active);
    static void GhostTraceSetLength(const platform::Handle<GhostTrace>& trace, float length);
    static void GhostTraceSetTransparency(const platform::Handle<GhostTrace>& trace, float transparency);
    static void GhostTraceSetColor(const platform::Handle<GhostTrace>& trace, const platform::Rgba& color);
};

}  // namespace roomevac
