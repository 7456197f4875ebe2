#include "rewind/CharacterRewindState.h"

#include "platform/animation/Animator.h"
#include "platform/scene/Node.h"

namespace roomevac {

CharacterRewindState::CharacterRewindState(const platform::Node& character,
                                           const platform::Animator* animator)
    : localPos(character.GetLocalPosition()),
      localRot(character.GetLocalRotation()),
      localScale(character.GetLocalScale()) {
    if (animator != nullptr) {
        const platform::Animator::StateInfo state = animator->GetCurrentStateInfo(0);
        // The record keeps the hash as a signed 32-bit value; the bits are the animator's.
        stateNameHash = static_cast<std::int32_t>(state.shortNameHash);
        normalizedTime = state.normalizedTime;
    }
}

}  // namespace roomevac
