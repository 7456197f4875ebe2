#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Template.h"
#include "rewind/CharacterRewindState.h"
#include "rewind/TrailMesh.h"

namespace roomevac {

class Character;

/// A character's recorder. While a run is recorded it takes a snapshot of the character every
/// `saveInterval` seconds of game time, leaves a marker at each (all drawn from one node), and lets its
/// rewind trail draw the path; when recording stops it builds the pickable trail tube from the trail's
/// points. Afterwards it puts the character back into any snapshot, steps through them, halts the character
/// or resumes it along the recorded path to the last snapshot. Sits on the character's root node.
class Rewindable : public platform::Component {
public:
    /// Name of the node that becomes the markers' parent.
    static constexpr const char* REWIND_POSITION_PARENT_NAME = "RewindPositionParent";
    /// Name of the node that becomes the trail tube node's parent.
    static constexpr const char* TRAIL_MESH_PARENT_NAME = "TrailMeshParent";

    // Scene settings.
    platform::Handle<platform::Animator> animator;  ///< The character figure's animation controller.
    /// The markers' node, copied once: an InstancedMeshRenderer on its root draws a marker per snapshot.
    platform::Template positionIndicatorPrefab;
    platform::Handle<platform::TrailRenderer> rewindTrail;  ///< The visible path; emits while recording.
    platform::Template trailMeshPrefab;  ///< The trail tube node: a TrailMesh and a MeshCollider on its root.
    float saveInterval = 0.0F;  ///< Least game time between snapshots, s; the scene sets it. [Limit: > 0]
    float trailMeshDiameter = 0.2F;  ///< Side of the tube's square cross-section, metres. [Limit: > 0]
    /// Recorded game time after which a character that has not arrived stops recording, as if it had (the
    /// trail tube is built and it can be rewound): a person that never gets anywhere would otherwise add a
    /// snapshot and a marker without end. Seconds. [Limit: > 0]
    static constexpr float MAX_RECORDING_TIME = 600.0F;
    float maxRecordingTime = MAX_RECORDING_TIME;

    // Run-time state.
    platform::Handle<Character> character;                  ///< The character on this node.
    platform::Handle<platform::NavMeshAgent> navMeshAgent;  ///< The agent on this node.
    platform::NodeHandle rewindPositionParent;    ///< Parent of the markers; unset: the scene's root.
    platform::NodeHandle trailMeshParent;         ///< Parent of the trail tube node; unset: the scene's root.
    platform::Handle<TrailMesh> rewindTrailMesh;  ///< This recorder's trail tube; owned by the recorder.
    std::vector<CharacterRewindState> characterRewindStates;  ///< Snapshots, oldest first; index = place.
    /// The markers: copy i belongs to snapshot i. Its node is owned by the recorder.
    platform::Handle<platform::InstancedMeshRenderer> indicators;
    float lastSave = 0.0F;   ///< Game time of the last snapshot (or as set when recording starts), s.
    bool recording = false;  ///< Whether snapshots are being taken.
    std::int32_t currentStateIndex = -1;  ///< Snapshot the character shows; -1: none.
    bool resuming = false;                ///< A resumed character is walking along its snapshots.
    std::int32_t resumeTargetIndex = -1;  ///< Snapshot a resuming character walks to.
    std::shared_ptr<platform::Material> trailMaterial;  ///< The trail's own material while highlighted.

    // Recording.
    /// Starts or stops recording; stopping builds the trail tube and shows the last snapshot's index.
    /// Setting the present value changes nothing.
    void SetRecording(bool value);
    [[nodiscard]] bool GetRecording() const { return recording; }
    [[nodiscard]] std::int32_t GetStateCount() const;
    /// Empties the tube, the trail, the markers and the snapshots; the figure plays at speed 1 again and
    /// no resume goes on. Recording stays as it is.
    void ResetTrail();
    /// The rewind trail's own material takes `color`, alpha included.
    void SetTrailColor(const platform::Rgba& color);

    // Rewind and resume.
    /// Applies the snapshot nearest to the world point `position` (the lower index on a tie).
    void HandleRewindTrailSelected(const platform::Vec3& position);
    /// Poses the character as snapshot `index` and freezes it there. Ignored while recording or for an
    /// index outside the list.
    void ApplyStateAtIndex(std::int32_t index);
    void GoToNextState();
    void GoToPreviousState();
    /// The trail draws with `material`, lit; its own material is kept for the restore.
    void HighlightTrail(const std::shared_ptr<platform::Material>& material);
    /// The trail draws with its own material again, unlit.
    void RestoreOriginalTrailMaterial();
    /// Halts a character whose agent is enabled; otherwise resumes it along its snapshots.
    void HandleResumeOrHalt(bool run);
    /// Sends a resuming character on to the next snapshot: true; none left: ends the resume, false.
    [[nodiscard]] bool ResumingChooseNextTarget(bool run);
    void SetResuming(bool value) { resuming = value; }
    [[nodiscard]] bool GetResuming() const { return resuming; }

protected:
    void Start() override;
    void Update() override;
    /// The recorder owns its trail tube node and its markers.
    void OnDestroy() override;

private:
    void SearchParents();
    void SaveCurrentState();
    void StoreCurrentStateData();
    /// Rebuilds the trail tube from the rewind trail's points.
    void UpdateTrailMesh();
    void HaltCharacter();
    void ResumeCharacter(bool run);
    /// The later of the two snapshots nearest to the character; the only one when there is one; -1
    /// without snapshots.
    [[nodiscard]] std::int32_t GetNearestFollowingRewindStateIndex() const;
    void WalkTowardsRewindState(std::int32_t index, bool run);
    /// Restarts the interaction cooldown.
    static void RecordInteractionTime();
    /// A point of the frame of this node's parent in world space, and back.
    [[nodiscard]] platform::Vec3 ParentToWorld(const platform::Vec3& local) const;
    [[nodiscard]] platform::Vec3 WorldToParent(const platform::Vec3& world) const;
};

}  // namespace roomevac
