#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Material.h"

namespace platform {

class Animator;
class AnimatorController;
class AnimationClip;
class Node;
class Scene;
class SkinnedMeshRenderer;

/// A human figure made in code: a skeleton of 19 bones, a body surface and a set of joint spheres
/// as skinned meshes, and an animator that idles, walks and runs in place. The figure faces +z with
/// +y up and its feet at its root's origin; at root scale 1 it is HEIGHT tall.
class ProceduralHumanoid {
public:
    static constexpr float HEIGHT = 1.75F;       ///< Metres, at root scale 1.
    static constexpr float WALK_CYCLE = 1.0F;    ///< Seconds per walking cycle (two steps).
    static constexpr float WALK_SPEED = 1.3F;    ///< Metres per second the walk is made for.
    static constexpr float RUN_CYCLE = 0.7F;     ///< Seconds per running cycle (two strides).
    static constexpr float RUN_SPEED = 3.0F;     ///< Metres per second the run is made for.
    static constexpr float IDLE_CYCLE = 4.0F;    ///< Seconds per breathing cycle.
    static constexpr float FADE_SECONDS = 0.2F;  ///< Cross-fade between the gaits.

    struct Options {
        std::shared_ptr<Material> bodyMaterial;    ///< Null: a plain grey-blue.
        std::shared_ptr<Material> jointsMaterial;  ///< Null: a dark grey.
    };
    struct Parts {
        Animator* animator = nullptr;           ///< On the root; bools "isWalking" and "isRunning".
        SkinnedMeshRenderer* body = nullptr;    ///< On the root's child "Body".
        SkinnedMeshRenderer* joints = nullptr;  ///< On the root's child "Joints".
        Node* hips = nullptr;                   ///< The skeleton's top bone, a child of the root.
    };

    /// Builds the skeleton, the two skinned meshes and the animator below `root`. Creation steps of
    /// the new components wait until the figure is complete.
    static Parts Build(Scene& scene, Node& root, const Options& options = {});

    /// Bone names, parents before children ("Hips", "Spine", ..., "RightFoot").
    [[nodiscard]] static std::vector<std::string> GetBoneNames();
};

}  // namespace platform
