#pragma once

#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace roomevac {

/// Gives a character's navigation agent the speed of the gait its animator plays: people walk at
/// about 1.3 m/s and run at about 3 m/s, and the figure's steps are made for those speeds. Sits on
/// the character template's root beside the agent and the animator.
class GaitSpeed : public platform::Component {
public:
    float walkSpeed = 1.3F;  ///< Agent speed while "isRunning" is off, m/s. [Limit: >= 0]
    float runSpeed = 3.0F;   ///< Agent speed while "isRunning" is on, m/s. [Limit: >= 0]

    platform::Handle<platform::NavMeshAgent> agent;  ///< Found on the own node at creation.
    platform::Handle<platform::Animator> animator;   ///< Found on the own node at creation.

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace roomevac
