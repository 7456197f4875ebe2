#pragma once

#include <cstdint>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {
class Animator;
class Node;
}  // namespace platform

namespace roomevac {

/// One snapshot of a character: its local pose and the animation frame of layer 0. A plain value; it
/// keeps no reference to the node or the animator it was taken from.
struct CharacterRewindState {
    platform::Vec3 localPos;                            ///< Position relative to the parent node, metres.
    platform::Quat localRot;                            ///< Rotation relative to the parent node.
    platform::Vec3 localScale = platform::Vec3::One();  ///< Scale relative to the parent node.
    std::int32_t stateNameHash = 0;                     ///< Short-name hash of the state playing on layer 0.
    float normalizedTime = 0.0F;  ///< Normalised playback time of that state (cycles; may exceed 1).

    CharacterRewindState() = default;
    /// Reads the node's local position, rotation and scale, then the state of layer 0 of `animator`.
    /// Without an animator the animation fields stay 0.
    CharacterRewindState(const platform::Node& character, const platform::Animator* animator);
};

}  // namespace roomevac
