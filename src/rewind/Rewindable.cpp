/*
 * Moves a character between two phases told apart by `recording`. While it is on, Update appends a
 * snapshot and a marker per interval; SetRecording(false) turns the finished trail into a pickable
 * tube and selects the last snapshot. From then on ApplyStateAtIndex is the one way into a
 * snapshot, reached by picking the trail or by stepping, and it leaves the agent off and the
 * animation frozen. HandleResumeOrHalt reads that agent state to decide whether to walk on or
 * stop. Marker i and snapshot i belong together, so both lists grow and empty in the same calls.
 */
#include "rewind/Rewindable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "characters/Character.h"
#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "platform/math/Quat.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "rewind/TrailMeshGenerator.h"

namespace roomevac {

using platform::Vec3;

// Start-up and frame step.

void Rewindable::Start() {
    // The parents come first because both Instantiate calls below hang their copies under them.
    SearchParents();
    character = GetComponent<Character>();
    navMeshAgent = GetComponent<platform::NavMeshAgent>();
    characterRewindStates.clear();
    platform::Node& markers = GetScene().Instantiate(positionIndicatorPrefab, rewindPositionParent.Get());
    indicators = markers.GetComponent<platform::InstancedMeshRenderer>();
    // The tube's vertices arrive as world positions, so its node has to stand unturned at the
    // origin or the pick target would lie beside the visible trail.
    platform::Node& tube = GetScene().Instantiate(trailMeshPrefab, Vec3::Zero(), platform::Quat::Identity(),
                                                  trailMeshParent.Get());
    rewindTrailMesh = tube.GetComponent<TrailMesh>();
    if (TrailMesh* mesh = rewindTrailMesh.Get()) {
        // A ray hit on the tube finds its recorder through this.
        mesh->rewindable = this;
    }
    recording = false;
}

void Rewindable::Update() {
    if (!recording) {
        return;
    }
    // The present clock value, not lastSave + saveInterval: a late frame does not make the next one early.
    const float now = GetScene().GetTime();
    if (now - lastSave >= saveInterval) {
        SaveCurrentState();
        lastSave = now;
        // Recorded time is counted in snapshots: at an interval of 0.5 s and a limit of 600 s, the
        // 1200th snapshot ends the recording.
        if (static_cast<float>(characterRewindStates.size()) * saveInterval >= maxRecordingTime) {
            platform::Log::Info("Recording stopped after " + std::to_string(maxRecordingTime) +
                                " s: the character has not arrived");
            SetRecording(false);
        }
    }
}

void Rewindable::OnDestroy() {
    platform::Scene& scene = GetScene();
    // Both nodes hang under shared scene parents or the root, not under this node, so they would
    // outlive the recorder if it did not destroy them here.
    if (TrailMesh* mesh = rewindTrailMesh.Get()) {
        scene.Destroy(mesh->GetNode());
    }
    if (platform::InstancedMeshRenderer* markers = indicators.Get()) {
        scene.Destroy(markers->GetNode());
    }
}

void Rewindable::SearchParents() {
    const platform::Scene& scene = GetScene();
    // When the scene has no node of that name, a parent that was already set stays.
    if (platform::Node* parent = scene.FindNode(REWIND_POSITION_PARENT_NAME)) {
        rewindPositionParent = parent;
    }
    if (platform::Node* parent = scene.FindNode(TRAIL_MESH_PARENT_NAME)) {
        trailMeshParent = parent;
    }
}

// Recording.

void Rewindable::SaveCurrentState() {
    StoreCurrentStateData();
    if (platform::InstancedMeshRenderer* markers = indicators.Get()) {
        // Instances are placed in the frame of the markers' node, so the world position is
        // converted first.
        markers->AddInstance(markers->GetNode().InverseTransformPoint(GetNode().GetPosition()));
    }
}

void Rewindable::StoreCurrentStateData() {
    characterRewindStates.emplace_back(GetNode(), animator.Get());
}

void Rewindable::SetRecording(bool value) {
    // A repeated stop must not rebuild the tube or move `currentStateIndex` away from the snapshot
    // being shown.
    if (value == recording) {
        return;
    }
    recording = value;
    if (platform::TrailRenderer* trail = rewindTrail.Get()) {
        trail->emitting = value;
    }
    if (value) {
        // Paused while its character rested.
        ResumeUpdates();
        if (platform::TrailRenderer* trail = rewindTrail.Get()) {
            trail->ResumeUpdates();
        }
        // One interval back, so the first frame step takes a snapshot at once. Should now - saveInterval
        // round up, step it down until that frame's test passes.
        const float now = GetScene().GetTime();
        lastSave = now - saveInterval;
        while (now - lastSave < saveInterval) {
            lastSave = std::nextafter(lastSave, -std::numeric_limits<float>::infinity());
        }
        return;
    }
    // Emission is already off at this point, so the tube is built from the finished path.
    UpdateTrailMesh();
    // Without snapshots this gives -1, the value for none.
    currentStateIndex = GetStateCount() - 1;
}

std::int32_t Rewindable::GetStateCount() const {
    return static_cast<std::int32_t>(characterRewindStates.size());
}

void Rewindable::ResetTrail() {
    if (TrailMesh* mesh = rewindTrailMesh.Get()) {
        mesh->ClearMesh();
    }
    if (platform::TrailRenderer* trail = rewindTrail.Get()) {
        trail->Clear();
    }
    if (platform::InstancedMeshRenderer* markers = indicators.Get()) {
        markers->ClearInstances();
    }
    // Emptied together with the markers above, which keeps marker i and snapshot i paired in the
    // next recording.
    characterRewindStates.clear();
    if (platform::Animator* figure = animator.Get()) {
        // Undoes the freeze left by ApplyStateAtIndex or HaltCharacter.
        figure->SetSpeed(1.0F);
    }
    resuming = false;
}

void Rewindable::SetTrailColor(const platform::Rgba& color) {
    if (platform::TrailRenderer* trail = rewindTrail.Get()) {
        trail->GetMaterial().color = color;
    }
}

void Rewindable::UpdateTrailMesh() {
    const platform::TrailRenderer* trail = rewindTrail.Get();
    TrailMesh* mesh = rewindTrailMesh.Get();
    if (trail == nullptr || mesh == nullptr) {
        return;
    }
    // With fewer than two trail points the data is empty, and applying it replaces an earlier tube
    // with nothing to hit.
    const auto [vertices, triangles] = TrailMeshGenerator::GenerateMeshData(*trail, trailMeshDiameter);
    mesh->ApplyMeshData(vertices, triangles);
}

// Rewind and resume.

void Rewindable::HandleRewindTrailSelected(const Vec3& position) {
    if (characterRewindStates.empty()) {
        return;
    }
    RecordInteractionTime();
    // Snapshots hold positions in the parent's frame, so the picked point is brought there before
    // distances are compared.
    const Vec3 p = WorldToParent(position);
    std::int32_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < characterRewindStates.size(); ++i) {
        const float distance = Vec3::Distance(p, characterRewindStates[i].localPos);
        // Strictly smaller: on a tie the earlier snapshot stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<std::int32_t>(i);
        }
    }
    ApplyStateAtIndex(best);
}

void Rewindable::ApplyStateAtIndex(std::int32_t index) {
    // This test also bounds the stepping: with 5 snapshots, going on from index 4 asks for 5 and
    // going back from 0 asks for -1, and both leave the character as it is.
    if (index < 0 || recording || index >= GetStateCount()) {
        return;
    }
    // A resting figure is animated again, so that it takes the snapshot's pose.
    if (Character* owner = character.Get()) {
        owner->Wake();
    }
    // Off the crowd first, so that the agent does not pull the node back.
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetEnabled(false);
    }
    resuming = false;
    const CharacterRewindState& s = characterRewindStates[static_cast<std::size_t>(index)];
    if (platform::Animator* figure = animator.Get()) {
        // Play selects the state and the moment within it; speed 0 then holds the figure in that
        // pose.
        figure->Play(static_cast<std::uint32_t>(s.stateNameHash), 0, s.normalizedTime);
        figure->SetSpeed(0.0F);
    }
    platform::Node& node = GetNode();
    node.SetLocalPosition(s.localPos);
    node.SetLocalRotation(s.localRot);
    node.SetLocalScale(s.localScale);
    currentStateIndex = index;
    if (Character* owner = character.Get()) {
        // Passing the index on lets the character's traces follow the same snapshot.
        owner->ApplyRewindStateToTraces(index);
    }
}

void Rewindable::GoToNextState() {
    RecordInteractionTime();
    ApplyStateAtIndex(currentStateIndex + 1);
}

void Rewindable::GoToPreviousState() {
    RecordInteractionTime();
    ApplyStateAtIndex(currentStateIndex - 1);
}

void Rewindable::HighlightTrail(const std::shared_ptr<platform::Material>& material) {
    platform::TrailRenderer* trail = rewindTrail.Get();
    if (trail == nullptr) {
        return;
    }
    // Fetched before the swap below, because RestoreOriginalTrailMaterial needs the material the
    // trail had until then.
    trailMaterial = trail->GetOwnMaterial();
    trail->SetSharedMaterial(material);
    trail->generateLightingData = true;
}

void Rewindable::RestoreOriginalTrailMaterial() {
    platform::TrailRenderer* trail = rewindTrail.Get();
    if (trail == nullptr) {
        return;
    }
    // Without an earlier highlight there is no material to go back to; the trail keeps its own.
    if (trailMaterial) {
        trail->SetSharedMaterial(trailMaterial);
    }
    trail->generateLightingData = false;
}

void Rewindable::HandleResumeOrHalt(bool run) {
    RecordInteractionTime();
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    // The agent's enabled flag is the switch between the two actions. ApplyStateAtIndex and
    // HaltCharacter turn it off, so the next call resumes; a character without an agent also takes
    // the resume branch.
    if (agent != nullptr && agent->IsEnabled()) {
        HaltCharacter();
    } else {
        ResumeCharacter(run);
    }
}

void Rewindable::HaltCharacter() {
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetEnabled(false);
    }
    if (platform::Animator* figure = animator.Get()) {
        figure->SetSpeed(0.0F);
    }
    // `currentStateIndex` is left alone, so stepping after a halt counts from the snapshot applied
    // last, not from where the character stopped.
    resuming = false;
}

void Rewindable::ResumeCharacter(bool run) {
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetEnabled(true);
    }
    if (platform::Animator* figure = animator.Get()) {
        figure->SetSpeed(1.0F);
    }
    // Set before the search so that the branch without snapshots can take it back.
    resuming = true;
    const std::int32_t i = GetNearestFollowingRewindStateIndex();
    resumeTargetIndex = i;
    if (i < 0) {
        // Nothing recorded to walk along: the character is free again where it stands.
        resuming = false;
        return;
    }
    WalkTowardsRewindState(i, run);
}

// Sorts all snapshots by distance and takes the higher index of the two nearest, so that the
// character walks forward along its path. With snapshots at 0, 1, 2 and 3 m on a line and the
// character at 1.4 m, the nearest are 1 and 2, and 2 is returned. Exactly at 1 m, snapshots 0 and
// 2 tie for second place, 0 stays ahead, and the result is 1; the walk then goes on through
// ResumingChooseNextTarget.
std::int32_t Rewindable::GetNearestFollowingRewindStateIndex() const {
    const Vec3 characterLocalPos = GetNode().GetLocalPosition();
    std::vector<std::pair<std::int32_t, float>> distances;
    distances.reserve(characterRewindStates.size());
    for (std::size_t i = 0; i < characterRewindStates.size(); ++i) {
        distances.emplace_back(static_cast<std::int32_t>(i),
                               Vec3::Distance(characterLocalPos, characterRewindStates[i].localPos));
    }
    if (distances.empty()) {
        return -1;
    }
    // Stable: equal distances stay in index order.
    std::stable_sort(distances.begin(), distances.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::int32_t i0 = distances[0].first;
    if (distances.size() == 1) {
        return i0;
    }
    const std::int32_t i1 = distances[1].first;
    return i1 >= i0 ? i1 : i0;
}

void Rewindable::WalkTowardsRewindState(std::int32_t index, bool run) {
    if (index < 0 || index >= GetStateCount()) {
        return;
    }
    // The stored position is relative to the parent, while the walk takes a world point.
    if (Character* owner = character.Get()) {
        owner->StartWalkingTowards(
            ParentToWorld(characterRewindStates[static_cast<std::size_t>(index)].localPos), run);
    }
}

// Advances one snapshot per call. With 5 snapshots, a target of 3 becomes 4 and returns true; the
// following call finds 5 out of range, clears `resuming` and returns false, leaving the target at
// 4.
bool Rewindable::ResumingChooseNextTarget(bool run) {
    const std::int32_t next = resumeTargetIndex + 1;
    if (next >= GetStateCount()) {
        resuming = false;
        return false;
    }
    resumeTargetIndex = next;
    WalkTowardsRewindState(next, run);
    return true;
}

void Rewindable::RecordInteractionTime() {
    if (GameManager* game = ManagerCollection::gameManager) {
        game->UpdateLastInteractionTime();
    }
}

Vec3 Rewindable::ParentToWorld(const Vec3& local) const {
    const platform::Node* parent = GetNode().GetParent();
    // A node without a parent has the world as its frame, so the point passes through unchanged.
    return parent != nullptr ? parent->TransformPoint(local) : local;
}

Vec3 Rewindable::WorldToParent(const Vec3& world) const {
    const platform::Node* parent = GetNode().GetParent();
    return parent != nullptr ? parent->InverseTransformPoint(world) : world;
}

}  // namespace roomevac
