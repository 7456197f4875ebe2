/*
 * Sets the agent's speed from the animator's running flag at every update, so a change of gait
 * carries over without a call from elsewhere.
 */
#include "scene/GaitSpeed.h"

namespace roomevac {

void GaitSpeed::Awake() {
    agent = GetComponent<platform::NavMeshAgent>();
    animator = GetComponent<platform::Animator>();
    if (platform::NavMeshAgent* a = agent.Get()) {
        // Gives the agent a walking speed before the first update.
        a->speed = walkSpeed;
    }
}

void GaitSpeed::Update() {
    platform::NavMeshAgent* a = agent.Get();
    const platform::Animator* anim = animator.Get();
    if (a == nullptr || anim == nullptr) {
        return;
    }
    a->speed = anim->GetBool("isRunning") ? runSpeed : walkSpeed;
}

}  // namespace roomevac
