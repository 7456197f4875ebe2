#include "characters/Character.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "characters/CharacterManager.h"
#include "environment/HeadFacing.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "rewind/GhostTrace.h"
#include "rewind/Rewindable.h"

namespace roomevac {

namespace {

// Horizontal vectors at most this long count as the zero direction.
constexpr float MIN_DIRECTION_LENGTH = 0.00001F;
// This close to its standing place a character stands at it, metres.
constexpr float STANDING_PLACE_TOLERANCE = 0.01F;

/// The horizontal unit direction from `from` to `to`, or zero when they stand (almost) on top of each other.
platform::Vec3 HorizontalDirection(const platform::Vec3& from, const platform::Vec3& to) {
    // Height is dropped, so a target on another level counts only by its direction on the floor.
    const platform::Vec3 flat{to.x - from.x, 0.0F, to.z - from.z};
    const float length = flat.Length();
    // The limit avoids dividing by a length near zero. In StartFleeing a zero direction adds
    // nothing to a score.
    return length <= MIN_DIRECTION_LENGTH ? platform::Vec3::Zero() : flat / length;
}

}  // namespace

void Character::SetCharacterManager(CharacterManager* manager) {
    characterManager = manager;
}

void Character::SetAutoRotate(bool val) {
    autoRotate = val;
    // When the turning ends, the pose reached becomes the new start, so a later reset does not
    // undo it.
    if (!val) {
        SetStartingPosAndRot(GetNode().GetPosition());
    }
}

// Only the position comes from the caller; the rotation is the one the node has at this moment.
void Character::SetStartingPosAndRot(const platform::Vec3& pos) {
    startingPos = pos;
    startingRot = GetNode().GetRotation();
}

void Character::AddDestination(const platform::Vec3& dest, bool startWalking) {
    destinations.push_back(dest);
    if (startWalking) {
        StartWalkingTowards(dest, false);
    }
}

void Character::RemoveDestination(int i) {
    // An index outside the list is ignored. After a removal the later destinations move down by
    // one index.
    if (i < 0 || static_cast<std::size_t>(i) >= destinations.size()) {
        return;
    }
    destinations.erase(destinations.begin() + i);
}

void Character::ClearDestinations() {
    destinations.clear();
}

void Character::StartWalkingTowards(const platform::Vec3& dest, bool run) {
    Wake();
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetDestination(dest);
    }
    SetAnimatorBool(run ? IS_RUNNING : IS_WALKING, true);
}

void Character::StartFleeing(const std::vector<platform::Vec3>& firePositions) {
    if (fleeing) {
        return;
    }
    fleeing = true;
    RecorderSetRecording(true);

    const platform::Vec3 position = GetNode().GetPosition();
    std::vector<platform::Vec3> fireDirections;
    fireDirections.reserve(firePositions.size());
    for (const platform::Vec3& fire : firePositions) {
        fireDirections.push_back(HorizontalDirection(position, fire));
    }

    // Each fire adds the dot product of the two directions; pointing towards a fire weighs double.
    std::vector<std::pair<std::size_t, float>> scores;
    scores.reserve(destinations.size());
    for (std::size_t k = 0; k < destinations.size(); ++k) {
        const platform::Vec3 direction = HorizontalDirection(position, destinations[k]);
        float score = 0.0F;
        for (const platform::Vec3& fireDirection : fireDirections) {
            const float s = platform::Vec3::Dot(direction, fireDirection);
            score += s > 0.0F ? 2.0F * s : s;
        }
        scores.emplace_back(k, score);
    }
    if (scores.empty()) {
        // No flight target: the character stands where it is. Its agent may still hold the path of an
        // earlier walk (a reset sends it to its own starting place); without a path it never counts as
        // close, so the run's count is not fed by a character that goes nowhere.
        if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
            agent->ResetPath();
        }
        return;
    }
    // Lowest score first; equal scores keep their index order.
    std::stable_sort(scores.begin(), scores.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    chosenDestination = static_cast<int>(scores.front().first);
    if (firePositions.empty()) {
        // Nothing to flee from: every score ties, and the nearest way out is what people take.
        chosenDestination = NearestDestination().value_or(chosenDestination);
    }
    StartWalkingTowards(destinations[static_cast<std::size_t>(chosenDestination)], true);
}

std::optional<int> Character::NearestDestination() const {
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent == nullptr) {
        return std::nullopt;
    }
    std::optional<int> nearest;
    float shortest = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < destinations.size(); ++k) {
        // A shorter walk wins; an equal one keeps the lower index.
        const float length = agent->CalculatePathLength(destinations[k]);
        if (length < shortest) {
            shortest = length;
            nearest = static_cast<int>(k);
        }
    }
    return nearest;
}

void Character::ResetToStartingPos() {
    Wake();
    fleeing = false;
    closeToDestination = false;
    chosenDestination = -1;
    arrivalTime.reset();
    standingPlace.reset();
    wayToPlace.clear();
    GetNode().SetPositionAndRotation(startingPos, startingRot);
    SetAnimatorBool(IS_WALKING, false);
    SetAnimatorBool(IS_RUNNING, false);
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        // A rewind may have disabled the agent; standing still means heading for where it stands.
        agent->SetEnabled(true);
        agent->SetDestination(startingPos);
    }
    ResetTraces();
    RecorderResetTrail();
}

void Character::ResetTraces() {
    // Both ghost kinds and the trail are emptied, whichever is shown, so a later change of mode
    // brings back nothing from the old run.
    GhostTraceDestroyAllGhosts(ghostTraceHumanoid);
    GhostTraceDestroyAllGhosts(ghostTraceSphere);
    if (platform::TrailRenderer* trail = trailRenderer.Get()) {
        trail->Clear();
    }
}

void Character::StopNavMeshAgent() {
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetStopped(true);
    }
}

void Character::StartNavMeshAgent(bool tryToRecover) {
    platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent == nullptr) {
        return;
    }
    // Runs at most twice: a failed first pass warns, switches the agent off and on and clears
    // `tryToRecover`, so the second pass either resumes the agent or logs the error.
    while (true) {
        if (agent->IsOnNavMesh()) {
            agent->SetStopped(false);
            return;
        }
        if (!tryToRecover) {
            platform::Log::Error("NavMeshAgent is not on a NavMesh!");
            return;
        }
        platform::Log::Warning(
            "NavMeshAgent is not on a NavMesh! Trying to recover by disabling and enabling the agent...");
        agent->SetEnabled(false);
        agent->SetEnabled(true);
        tryToRecover = false;
    }
}

void Character::ApplyRewindStateToTraces(int index) {
    // Both ghost kinds get the index, also the one that is not shown.
    GhostTraceApplyRewindStateIndex(ghostTraceHumanoid, index);
    GhostTraceApplyRewindStateIndex(ghostTraceSphere, index);
}

void Character::Update() {
    // 1. Facing the user, about the vertical only.
    if (autoRotate) {
        FaceHeadHorizontally(GetNode());
    }
    if (resting) {
        // Moved back into the crowd from outside: stand there animated again.
        const platform::NavMeshAgent* yielded = navMeshAgent.Get();
        if (yielded == nullptr || !yielded->HasYielded()) {
            Wake();
        }
        return;
    }

    // 2. Arrival: the gait ends and the recording stops, unless a resume goes on to the next state.
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent != nullptr && agent->IsEnabled() &&
        (GetAnimatorBool(IS_WALKING) || GetAnimatorBool(IS_RUNNING)) && CheckIfArrived()) {
        if (!(RecorderGetResuming() && RecorderResumingChooseNextTarget(true))) {
            SetAnimatorBool(IS_WALKING, false);
            SetAnimatorBool(IS_RUNNING, false);
            RecorderSetRecording(false);
            // The first arrival of a flight is its exit time; a resumed replay does not move it. Where a
            // cut-off path ends is not the exit: the character stands there, trapped.
            if (fleeing && !arrivalTime.has_value() && IsHeadingOutThroughChosenExit()) {
                arrivalTime = GetScene().GetTime();
            }
            restFrom = GetScene().GetTime() + REST_DELAY;
        }
    }

    // 3. Closeness, once per flight; tested on its own in the same frame.
    if (fleeing && !closeToDestination && CheckIfCloseToDestination()) {
        closeToDestination = true;
        if (CharacterManager* manager = characterManager.Get()) {
            manager->OnCharacterCloseToDestination();
        }
    }

    // 4. Out: aside from those out before, then still, with no more animation.
    StepAside();
    if (CanRest()) {
        Rest();
    }
}

bool Character::CanRest() const {
    if (!fleeing || !arrivalTime.has_value() || !restFrom.has_value() || GetScene().GetTime() < *restFrom ||
        !IsAtStandingPlace()) {
        return false;
    }
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent == nullptr || !agent->HasYielded()) {
        return false;
    }
    const Rewindable* recorder = rewindable.Get();
    if (recorder != nullptr && (recorder->GetRecording() || recorder->GetResuming())) {
        return false;
    }
    const platform::Animator* figure = animator.Get();
    return figure == nullptr || !figure->IsInTransition();
}

void Character::StepAside() {
    platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent == nullptr || !agent->HasYielded()) {
        wayToPlace.clear();  // rewound or sent on: the way is planned again from where it next stops
        return;
    }
    // Off the crowd the others walk through where it stands: a body there would be drawn in theirs.
    if (!fleeing || !arrivalTime.has_value() || !(stepAsideSpeed > 0.0F) ||
        GetScene().GetTime() < *arrivalTime + STEP_ASIDE_DELAY) {
        return;
    }
    const platform::Vec3 position = GetNode().GetPosition();
    if (!standingPlace.has_value()) {
        CharacterManager* manager = characterManager.Get();
        standingPlace =
            (manager != nullptr ? manager->FindStandingPlace(*this) : std::nullopt).value_or(position);
    }
    if (IsAtStandingPlace()) {
        return;
    }
    if (wayToPlace.empty()) {
        // Straight from the arrival; along the floor from where a resume ended.
        if (const auto* floor = GetScene().GetSystem<platform::NavigationWorld>()) {
            floor->FindPath(position, *standingPlace, wayToPlace);
        }
        if (wayToPlace.empty()) {
            standingPlace = position;  // no way there: it stands where it is
            return;
        }
    }
    platform::Vec3 next = position;
    float budget = stepAsideSpeed * GetScene().GetFrameTime();
    while (budget > 0.0F && !wayToPlace.empty()) {
        const platform::Vec3 toCorner{wayToPlace.front().x - next.x, 0.0F, wayToPlace.front().z - next.z};
        const float distance = toCorner.Length();
        if (distance > budget) {
            next = next + toCorner * (budget / distance);
            break;
        }
        next = next + toCorner;
        budget -= distance;
        wayToPlace.erase(wayToPlace.begin());
    }
    agent->MoveYielded(next);
    const platform::Vec3 moved = GetNode().GetPosition();
    if (wayToPlace.empty() || std::hypot(moved.x - next.x, moved.z - next.z) > STANDING_PLACE_TOLERANCE) {
        // At the end of the way (the mesh point of the place), or stopped short of it: it stands here.
        standingPlace = moved;
        wayToPlace.clear();
    }
}

bool Character::IsAtStandingPlace() const {
    if (!standingPlace.has_value()) {
        return true;
    }
    const platform::Vec3 position = GetNode().GetPosition();
    return std::hypot(standingPlace->x - position.x, standingPlace->z - position.z) <=
           STANDING_PLACE_TOLERANCE;
}

void Character::Rest() {
    resting = true;
    restFrom.reset();
    if (platform::Animator* figure = animator.Get()) {
        // A disabled animator keeps its pose: the figure stands as it last was.
        animatorEnabledAtRest = figure->IsEnabled();
        figure->SetEnabled(false);
    }
    for (const platform::Handle<platform::Component>& part : pausedAtRest) {
        if (platform::Component* component = part.Get()) {
            component->PauseUpdates();
        }
    }
    // A ghost spawner with ghosts left ages them on, and pauses once they are gone.
    for (const platform::Handle<GhostTrace>& trace : {ghostTraceHumanoid, ghostTraceSphere}) {
        if (GhostTrace* ghosts = trace.Get(); ghosts != nullptr && ghosts->ghosts.empty()) {
            ghosts->PauseUpdates();
        }
    }
}

void Character::Wake() {
    if (!resting) {
        return;
    }
    resting = false;
    if (platform::Animator* figure = animator.Get()) {
        figure->SetEnabled(animatorEnabledAtRest);
    }
    for (const platform::Handle<platform::Component>& part : pausedAtRest) {
        if (platform::Component* component = part.Get()) {
            component->ResumeUpdates();
        }
    }
    for (const platform::Handle<GhostTrace>& trace : {ghostTraceHumanoid, ghostTraceSphere}) {
        if (GhostTrace* ghosts = trace.Get()) {
            ghosts->ResumeUpdates();
        }
    }
}

bool Character::CheckIfArrived() const {
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    // While a path is still pending the character has not arrived, whatever distance the agent
    // would give.
    if (agent == nullptr || agent->PathPending()) {
        return false;
    }
    return agent->IsRemainingDistanceAtMost(agent->stoppingDistance);
}

bool Character::IsHeadingOutThroughChosenExit() const {
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent == nullptr || chosenDestination < 0 ||
        static_cast<std::size_t>(chosenDestination) >= destinations.size() || !agent->IsPathComplete()) {
        return false;
    }
    // A resumed replay walks towards recorded states, not towards the exit.
    const platform::Vec3 aim = agent->GetDestination();
    const platform::Vec3& exit = destinations[static_cast<std::size_t>(chosenDestination)];
    return std::hypot(aim.x - exit.x, aim.z - exit.z) <=
           std::max(agent->stoppingDistance, MIN_DIRECTION_LENGTH);
}

bool Character::IsTrapped() const {
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (!fleeing || chosenDestination < 0 || arrivalTime.has_value() || agent == nullptr ||
        !agent->IsEnabled()) {
        return false;
    }
    return !agent->PathPending() && !agent->IsPathComplete();
}

bool Character::CheckIfCloseToDestination() const {
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent == nullptr || !agent->HasPath() || !IsHeadingOutThroughChosenExit()) {
        return false;
    }
    return agent->IsRemainingDistanceAtMost(agent->stoppingDistance * closeThresholdMultiplier);
}

// Look and traces.

void Character::SetVisualizationMode(VisualizationMode mode) {
    const bool humanoid = mode == VisualizationMode::humanoid;
    for (const platform::NodeHandle& part : humanoidParts) {
        if (platform::Node* node = part.Get()) {
            node->SetActive(humanoid);
        }
    }
    if (platform::Node* sphere = spherePart.Get()) {
        sphere->SetActive(!humanoid);
    }
    // The sphere is not animated; a resting figure takes its look's flag when it wakes.
    if (resting) {
        animatorEnabledAtRest = humanoid;
    } else if (platform::Animator* figure = animator.Get()) {
        figure->SetEnabled(humanoid);
    }
}

void Character::SetTraceMode(TraceMode mode) {
    if (platform::TrailRenderer* trail = trailRenderer.Get()) {
        // Each comparison also switches off the kind that does not match, so at most one trace
        // shows, and with TraceMode::none no trace at all.
        trail->SetEnabled(mode == TraceMode::trail);
    }
    GhostTraceSetActive(ghostTraceHumanoid, mode == TraceMode::ghostHumanoid);
    GhostTraceSetActive(ghostTraceSphere, mode == TraceMode::ghostSphere);
}

void Character::SetTraceLength(TraceMode mode, float length) {
    // Each kind has its own length, so one can be set while another is shown.
    switch (mode) {
        case TraceMode::trail:
            if (platform::TrailRenderer* trail = trailRenderer.Get()) {
                trail->time = length;
            }
            break;
        case TraceMode::ghostHumanoid:
            GhostTraceSetLength(ghostTraceHumanoid, length);
            break;
        case TraceMode::ghostSphere:
            GhostTraceSetLength(ghostTraceSphere, length);
            break;
        case TraceMode::none:
            break;
    }
}

void Character::SetTraceTransparency(TraceMode mode, float transparency) {
    switch (mode) {
        case TraceMode::trail:
            ApplyTrailTransparency(transparency);
            break;
        case TraceMode::ghostHumanoid:
            GhostTraceSetTransparency(ghostTraceHumanoid, transparency);
            break;
        case TraceMode::ghostSphere:
            GhostTraceSetTransparency(ghostTraceSphere, transparency);
            break;
        case TraceMode::none:
            break;
    }
}

void Character::ApplyTrailTransparency(float transparency) {
    if (platform::TrailRenderer* trail = trailRenderer.Get()) {
        platform::Material& material = trail->GetMaterial();
        // Transparency is the reverse of opacity: 0.25 gives an alpha of 0.75. The hue stays as it
        // is.
        material.color = material.color.WithAlpha(1.0F - transparency);
    }
}

void Character::SetTraceColor(const std::optional<platform::Rgba>& colorNullable) {
    // No color means no change, not a return to some default.
    if (!colorNullable) {
        return;
    }
    platform::TrailRenderer* trail = trailRenderer.Get();
    // The given alpha is not used: the trace keeps the trail material's opacity.
    const float alpha = trail != nullptr ? trail->GetMaterial().color.a : colorNullable->a;
    // The same color goes to the trail, both ghost kinds and the recorder, so that they match.
    // Only without a trail does the given alpha count.
    const platform::Rgba traceColor = colorNullable->WithAlpha(alpha);
    if (trail != nullptr) {
        trail->GetMaterial().color = traceColor;
    }
    GhostTraceSetColor(ghostTraceHumanoid, traceColor);
    GhostTraceSetColor(ghostTraceSphere, traceColor);
    RecorderSetTrailColor(traceColor);
}

bool Character::GetAnimatorBool(const char* name) const {
    const platform::Animator* figure = animator.Get();
    // Without an animator each flag reads as false, so Update does not detect an arrival for such
    // a character.
    return figure != nullptr && figure->GetBool(name);
}

void Character::SetAnimatorBool(const char* name, bool value) {
    if (platform::Animator* figure = animator.Get()) {
        figure->SetBool(name, value);
    }
}

// The recorder and the ghost spawners are template settings; a template without them records nothing.

void Character::RecorderSetRecording(bool recording) {
    if (Rewindable* recorder = rewindable.Get()) {
        recorder->SetRecording(recording);
    }
}

void Character::RecorderResetTrail() {
    if (Rewindable* recorder = rewindable.Get()) {
        recorder->ResetTrail();
    }
}

bool Character::RecorderGetResuming() const {
    const Rewindable* recorder = rewindable.Get();
    // Without a recorder nothing is being resumed, so Update ends the walk at the arrival.
    return recorder != nullptr && recorder->GetResuming();
}

bool Character::RecorderResumingChooseNextTarget(bool run) {
    Rewindable* recorder = rewindable.Get();
    return recorder != nullptr && recorder->ResumingChooseNextTarget(run);
}

void Character::RecorderSetTrailColor(const platform::Rgba& color) {
    if (Rewindable* recorder = rewindable.Get()) {
        recorder->SetTrailColor(color);
    }
}

void Character::GhostTraceDestroyAllGhosts(const platform::Handle<GhostTrace>& trace) {
    // These helpers take the handle as a parameter, so the humanoid and the sphere spawner share
    // them, and an absent spawner is skipped.
    if (GhostTrace* ghosts = trace.Get()) {
        ghosts->DestroyAllGhosts();
    }
}

void Character::GhostTraceApplyRewindStateIndex(const platform::Handle<GhostTrace>& trace, int index) {
    if (GhostTrace* ghosts = trace.Get()) {
        ghosts->ApplyRewindStateIndex(index);
    }
}

void Character::GhostTraceSetActive(const platform::Handle<GhostTrace>& trace, bool active) {
    if (GhostTrace* ghosts = trace.Get()) {
        ghosts->SetActive(active);
    }
}

void Character::GhostTraceSetLength(const platform::Handle<GhostTrace>& trace, float length) {
    if (GhostTrace* ghosts = trace.Get()) {
        ghosts->SetLength(length);
    }
}

void Character::GhostTraceSetTransparency(const platform::Handle<GhostTrace>& trace, float transparency) {
    if (GhostTrace* ghosts = trace.Get()) {
        ghosts->SetTransparency(transparency);
    }
}

void Character::GhostTraceSetColor(const platform::Handle<GhostTrace>& trace, const platform::Rgba& color) {
    if (GhostTrace* ghosts = trace.Get()) {
        ghosts->SetColor(color);
    }
}

}  // namespace roomevac
