/*
 * Turns a controller's state machine into poses for a skeleton. A step picks at most one
 * transition, advances the clocks and then asks the pose buffer for the resulting pose. Asking
 * samples nothing: the bone nodes are just marked as behind, and WritePendingPoses copies the pose
 * into them later. From Bind to Unbind the animator holds one slot in the buffer and its bones are
 * deferred to it, so code that uses the slot must run while bound. Playback positions are
 * unwrapped cycle counts, turned into clip seconds when a key for the buffer is made.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/animation/AnimatorController.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"

namespace platform {

Animator::~Animator() {
    // Only when destroyed without its destroy step: the bones must not ask a freed animator.
    for (const NodeHandle& bone : skeleton.GetBones()) {
        // Bones that have since been deferred to something else are left alone. After OnDestroy
        // the bones are already released and this loop has nothing to do.
        if (Node* node = bone.Get(); node != nullptr && IsDeferredTo(*node, this)) {
            Defer(*node, nullptr);
        }
    }
}

void Animator::OnDestroy() {
    Unbind();
}

// Unbind comes first, while the old skeleton and slot are still valid, so the old bones take their
// last pose before the state is reset. The speed is kept.
void Animator::SetController(std::shared_ptr<const AnimatorController> value) {
    Unbind();
    controller = std::move(value);
    parameters.clear();
    current = {};
    next = {};
    fadeElapsed = 0.0F;
    fadeDuration = 0.0F;
    bound = false;
    if (!controller) {
        return;
    }
    // The values are stored in the controller's parameter order, so an index from FindParameter
    // also fits this vector.
    for (const auto& parameter : controller->GetParameters()) {
        parameters.push_back(parameter.defaultValue);
    }
    // Without states current.state stays -1, and Evaluate then returns before it binds anything.
    if (!controller->GetStates().empty()) {
        current.state = controller->GetDefaultState();
    }
}

void Animator::SetBool(std::string_view name, bool value) {
    // A missing controller gives -1 as well and ends in the same warning as an unknown name.
    const int index = controller ? controller->FindParameter(name) : -1;
    if (index < 0) {
        Log::Warning("Animator on \"" + GetNode().GetName() + "\": there is no parameter \"" +
                     std::string(name) + "\"");
        return;
    }
    parameters[static_cast<std::size_t>(index)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    const int index = controller ? controller->FindParameter(name) : -1;
    if (index < 0) {
        Log::Warning("Animator on \"" + GetNode().GetName() + "\": there is no parameter \"" +
                     std::string(name) + "\"");
        return false;
    }
    return parameters[static_cast<std::size_t>(index)];
}

Animator::StateInfo Animator::GetCurrentStateInfo(int layer) const {
    return CheckLayer(layer, "GetCurrentStateInfo") ? InfoOf(current) : StateInfo{};
}

// Outside a cross-fade next.state is -1, so the result is a default StateInfo with hash 0.
Animator::StateInfo Animator::GetNextStateInfo(int layer) const {
    return CheckLayer(layer, "GetNextStateInfo") ? InfoOf(next) : StateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    return CheckLayer(layer, "IsInTransition") && next.state >= 0;
}

void Animator::Play(std::uint32_t stateHash, int layer, float normalizedTime) {
    if (!CheckLayer(layer, "Play")) {
        return;
    }
    const int state = controller ? controller->FindState(stateHash) : -1;
    if (state < 0) {
        Log::Warning("Animator on \"" + GetNode().GetName() + "\": there is no state with hash " +
                     std::to_string(stateHash));
        return;
    }
    // A NaN or infinite start becomes 0, because Advance only adds to the time and could not make
    // it finite again.
    current = {state, std::isfinite(normalizedTime) ? static_cast<double>(normalizedTime) : 0.0};
    next = {};
    fadeElapsed = 0.0F;
    fadeDuration = 0.0F;
    // An inactive animator only records the state; a later Evaluate binds if needed and poses it.
    if (IsActiveAndEnabled()) {
        if (!bound) {
            Bind();
        }
        ApplyPose();
    }
}

void Animator::SetSpeed(float value) {
    if (std::isfinite(value)) {
        speed = value;
    }
}

void Animator::Evaluate(float deltaSeconds) {
    if (!controller || current.state < 0) {
        return;
    }
    if (!bound) {
        Bind();
    }
    // 1. Transitions whose conditions hold now.
    TakeTransitions();
    // 2. Time: the playing state and the state faded into both run.
    const double seconds = std::isfinite(deltaSeconds) ? static_cast<double>(deltaSeconds) * speed : 0.0;
    Advance(current, seconds);
    if (next.state >= 0) {
        // The state faded into runs from the start of the fade, so it is already under way when it
        // becomes current.
        Advance(next, seconds);
        // The absolute value lets a fade finish at negative speed too. At speed 2 a fade of 0.25 s
        // ends after 0.125 s of frame time.
        fadeElapsed += static_cast<float>(std::abs(seconds));
        // With a duration of 0 this holds at once, even for a step of 0 seconds, so the new state
        // is current before the pose is asked for.
        if (fadeElapsed >= fadeDuration) {
            current = next;
            next = {};
            fadeElapsed = 0.0F;
            fadeDuration = 0.0F;
        }
    }
    // 3. Pose.
    ApplyPose();
}

void Animator::Update() {
    Evaluate(GetScene().GetFrameTime());
}

// Needs a controller. The order of names found here fixes the bone indices used by parents,
// scales, trackBones and the pose block alike.
void Animator::Bind() {
    Unbind();
    std::vector<std::string> names;
    for (const auto& state : controller->GetStates()) {
        if (state.clip) {
            for (const auto& track : state.clip->GetTracks()) {
                // Clips with the tracks hips, arm and arm, head give the names hips, arm, head.
                if (std::find(names.begin(), names.end(), track.bone) == names.end()) {
                    names.push_back(track.bone);
                }
            }
        }
    }
    skeleton = Skeleton::Find(GetNode(), names);
    std::vector<std::vector<int>> trackBones;
    for (const auto& state : controller->GetStates()) {
        // A state without a clip still gets an empty list, so the outer index stays the state
        // index and the inner one the track index.
        std::vector<int>& bones = trackBones.emplace_back();
        if (state.clip) {
            for (const auto& track : state.clip->GetTracks()) {
                bones.push_back(skeleton.IndexOf(track.bone));
            }
        }
    }
    parents.clear();
    scales.clear();
    for (std::size_t i = 0; i < skeleton.Size(); ++i) {
        const Node* bone = skeleton.GetBone(i);
        const Node* up = bone != nullptr ? bone->GetParent() : nullptr;
        const auto found = std::find_if(skeleton.GetBones().begin(), skeleton.GetBones().end(),
                                        [up](const NodeHandle& other) { return other.Get() == up; });
        // The null test on the parent is needed because a bone that was not found also compares
        // equal to null and would pass as the parent.
        parents.push_back(up != nullptr && found != skeleton.GetBones().end()
                              ? static_cast<int>(found - skeleton.GetBones().begin())
                              : -1);
        scales.push_back(bone != nullptr ? bone->GetLocalScale() : Vec3::One());
    }
    poseBuffer = &GetScene().GetOrAddSystem<BonePoseBuffer>();
    // The pose the bones have now becomes the rest pose, which shows wherever the playing clip has
    // no keys.
    poseSlot = poseBuffer->Add(controller, skeleton.CapturePose(), std::move(trackBones));
    for (const NodeHandle& bone : skeleton.GetBones()) {
        if (Node* node = bone.Get()) {
            Defer(*node, this);
        }
    }
    // GetPoses returns an empty span until this is set, so it comes before the pose is offered to
    // the skins.
    bound = true;
    OfferPose();
}

// Does nothing when not bound, so repeated calls are harmless. The pending pose must be written
// before the slot is removed and bound is cleared, since WritePendingPoses needs both.
void Animator::Unbind() {
    if (!bound) {
        return;
    }
    WritePendingPoses();
    for (const NodeHandle& bone : skeleton.GetBones()) {
        if (Node* node = bone.Get(); node != nullptr && IsDeferredTo(*node, this)) {
            Defer(*node, nullptr);
        }
    }
    poseBuffer->Remove(poseSlot);
    poseSlot = {};
    bound = false;
}

void Animator::OfferPose() {
    // Drawing computes each bone from its parent's: every bone must be found and hang on the root or
    // on a bone before it.
    for (std::size_t i = 0; i < skeleton.Size(); ++i) {
        const Node* bone = skeleton.GetBone(i);
        // Parents -1, 0 pass for hips, arm; in the order arm, hips the arm's parent index 1 is not
        // below its own index 0. A bone below a node outside the skeleton also gets -1, but its
        // parent is not the root.
        if (bone == nullptr || parents[i] >= static_cast<int>(i) ||
            (parents[i] < 0 && bone->GetParent() != &GetNode())) {
            return;
        }
    }
    for (SkinnedMeshRenderer* skin : GetNode().GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        if (skin->GetBones() == skeleton.GetBones()) {
            skin->SetSkeletonPose(*this, *this);
        }
    }
}

void Animator::TakeWrittenPose(const Node& node) {
    const int index = skeleton.IndexOf(node);
    if (!bound || index < 0) {
        return;
    }
    const auto bone = static_cast<std::size_t>(index);
    // EditPoses also drops the record of which key the slot shows, so the next request is sampled
    // anew rather than taken as unchanged.
    poseBuffer->EditPoses(poseSlot)[bone] = {node.GetLocalPosition(), node.GetLocalRotation()};
    scales[bone] = node.GetLocalScale();
}

std::span<const BonePose> Animator::GetPoses() const {
    return bound ? poseBuffer->Poses(poseSlot) : std::span<const BonePose>{};
}

void Animator::WritePendingPoses() {
    if (!nodesBehind || !bound) {
        return;
    }
    // ApplyPose sets the flag again, so several accesses to the bones between two steps copy the
    // pose once.
    nodesBehind = false;
    // Poses samples the slot if its request is still pending, so bones accessed before the
    // buffer's frame pass get the latest pose too.
    const std::span<const BonePose> poses = poseBuffer->Poses(poseSlot);
    for (std::size_t i = 0; i < skeleton.Size(); ++i) {
        if (Node* node = skeleton.GetBone(i)) {
            WriteLocalPose(*node, poses[i].position, poses[i].rotation);
        }
    }
}

void Animator::TakeTransitions() {
    const auto& transitions = controller->GetTransitions();
    // During a cross-fade the state being entered counts as the source, not the one being left.
    const int source = next.state >= 0 ? next.state : current.state;
    const auto holds = [&](const AnimatorController::Transition& transition) {
        for (std::size_t i = 0; i < transition.conditions.size(); ++i) {
            const int index = transition.conditionParameters[i];
            // A condition whose parameter has no index fails, and the transition with it.
            if (index < 0 || parameters[static_cast<std::size_t>(index)] != transition.conditions[i].value) {
                return false;
            }
        }
        return true;
    };
    for (const bool fromAny : {true, false}) {
        for (const auto& transition : transitions) {
            const bool applies =
                fromAny ? transition.from == AnimatorController::ANY_STATE : transition.from == source;
            // Entering the state that is already the destination would restart it every frame.
            if (!applies || (fromAny && transition.to == source) || !holds(transition)) {
                continue;
            }
            if (next.state >= 0) {
                // Interrupting a cross-fade: go on from whichever of the two states shows more.
                if (FadeWeight() >= 0.5F) {
                    // The kept state goes on from its present time. With a duration of 0.25 s,
                    // 0.15 s elapsed gives weight 0.6 and keeps next; 0.1 s gives 0.4 and keeps
                    // current.
                    current = next;
                }
                next = {};
                fadeElapsed = 0.0F;
                fadeDuration = 0.0F;
                // Fading from A to B at weight 0.4, an any-state transition to A gets here with A
                // kept as current. Dropping the fade is enough; A plays on instead of fading into
                // itself.
                if (fromAny && transition.to == current.state) {
                    return;
                }
            }
            StartFade(transition.to, transition.duration);
            return;
        }
    }
}

void Animator::StartFade(int state, float duration) {
    next = {state, 0.0};
    fadeElapsed = 0.0F;
    fadeDuration = duration;
}

void Animator::Advance(Playing& playing, double animatorSeconds) const {
    const auto& state = controller->GetStates()[static_cast<std::size_t>(playing.state)];
    // A state without a clip counts as one second long, so its time still advances.
    const double length = state.clip ? static_cast<double>(state.clip->GetLength()) : 1.0;
    // A step of 0.1 s at state speed 1.5 on a clip of 2 s adds 0.1 * 1.5 / 2 = 0.075 cycles.
    playing.normalizedTime += animatorSeconds * static_cast<double>(state.speed) / length;
}

float Animator::ClipTimeOf(const Playing& playing) const {
    const auto& state = controller->GetStates()[static_cast<std::size_t>(playing.state)];
    return state.clip ? state.clip->ClipTime(playing.normalizedTime) : 0.0F;
}

// The key holds clip seconds, not cycles: on a looping clip of 2 s, 0.5 and 3.5 cycles both give 1
// s, so figures at these points have equal keys and can share a pose.
PoseKey Animator::CurrentKey() const {
    PoseKey key{current.state, ClipTimeOf(current)};
    // A fade that has not progressed (as when frozen at speed 0) shows the playing state unchanged.
    if (const float weight = FadeWeight(); next.state >= 0 && weight > 0.0F) {
        key.nextState = next.state;
        key.nextTime = ClipTimeOf(next);
        key.weight = weight;
    }
    return key;
}

void Animator::ApplyPose() {
    // The scene is told of a change only when the key differs from the one the slot shows.
    if (poseBuffer->Request(poseSlot, CurrentKey())) {
        MarkPosesChanged(GetScene());
    }
    // Also when the pose is the same: a bone moved from outside is put back, as a written pose would.
    nodesBehind = true;
}

Animator::StateInfo Animator::InfoOf(const Playing& playing) const {
    if (!controller || playing.state < 0) {
        return {};
    }
    const auto& state = controller->GetStates()[static_cast<std::size_t>(playing.state)];
    return {state.hash, static_cast<float>(playing.normalizedTime),
            state.clip ? state.clip->GetLength() : 0.0F};
}

// The weight is 1 for a zero duration, which avoids a division by zero, and also outside a fade,
// so callers must check next.state themselves.
float Animator::FadeWeight() const {
    return fadeDuration > 0.0F ? std::clamp(fadeElapsed / fadeDuration, 0.0F, 1.0F) : 1.0F;
}

bool Animator::CheckLayer(int layer, std::string_view operation) const {
    if (layer == 0 || layer == -1) {
        return true;
    }
    Log::Warning("Animator on \"" + GetNode().GetName() + "\": " + std::string(operation) + " on layer " +
                 std::to_string(layer) + ", but the animator has only layer 0");
    return false;
}

}  // namespace platform
