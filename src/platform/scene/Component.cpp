/*
 * Keeps a component's life cycle in step with its scene. Enabling, awakening and destruction feed
 * one remembered active state, whose changes fire OnEnable or OnDisable and update the step flags
 * held by the scene. Delayed calls are also queued in the scene, matched by name and owner.
 */
#include "platform/scene/Component.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace platform {

Scene& Component::GetScene() const {
    return node->GetScene();
}

void Component::SetEnabled(bool value) {
    if (value == enabled) {
        return;
    }
    enabled = value;
    RefreshActiveState();
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !destroyed && node->IsActiveInHierarchy();
}

void Component::Invoke(const std::string& name, float delay, std::function<void()> operation) {
    Scene& scene = GetScene();
    // A negative delay counts as zero. The weak owner reference means a queued call does not keep
    // the component alive.
    scene.delayedCalls.push_back({scene.time + std::max(0.0F, delay), scene.delayedCallOrder++,
                                  weak_from_this(), name, std::move(operation)});
}

void Component::CancelInvoke(const std::string& name) {
    std::erase_if(GetScene().delayedCalls, [&](const Scene::DelayedCall& call) {
        return call.name == name && call.owner.lock().get() == this;
    });
}

bool Component::IsInvoking(const std::string& name) const {
    const auto& calls = GetScene().delayedCalls;
    return std::any_of(calls.begin(), calls.end(), [&](const Scene::DelayedCall& call) {
        return call.name == name && call.owner.lock().get() == this;
    });
}

void Component::RunAwake() {
    if (awakened || destroyed) {
        return;
    }
    awakened = true;
    Awake();
    RefreshActiveState();
}

void Component::RunStart() {
    started = true;
    RefreshStepFlags();
    Start();
}

void Component::PauseUpdates() {
    updatesPaused = true;
    RefreshStepFlags();
}

void Component::ResumeUpdates() {
    updatesPaused = false;
    RefreshStepFlags();
}

void Component::RefreshStepFlags() const {
    const bool stepping = started && activeAndEnabledSeen;
    Scene& scene = GetScene();
    // A component without a slot holds the largest index, so this test fails for it. Pausing
    // clears only the frame flag; fixed steps go on.
    if (updateSlot < scene.updateFlags.size()) {
        scene.updateFlags[updateSlot] = stepping && !updatesPaused ? 1 : 0;
    }
    if (fixedSlot < scene.fixedFlags.size()) {
        scene.fixedFlags[fixedSlot] = stepping ? 1 : 0;
    }
}

void Component::RunDestroy() {
    if (destroyed) {
        return;
    }
    // OnDisable comes before OnDestroy and only if the component was active; OnDestroy is skipped
    // if Awake never ran.
    if (activeAndEnabledSeen) {
        activeAndEnabledSeen = false;
        RefreshStepFlags();
        OnDisable();
    }
    destroyed = true;
    if (awakened) {
        OnDestroy();
    }
}

void Component::RefreshActiveState() {
    const bool now = awakened && IsActiveAndEnabled();
    if (now == activeAndEnabledSeen) {
        return;
    }
    // Stored before the callbacks, so a SetEnabled call inside one compares against the new state.
    activeAndEnabledSeen = now;
    RefreshStepFlags();
    if (now) {
        GetScene().startsPending = true;
        OnEnable();
    } else {
        OnDisable();
    }
}

}  // namespace platform
