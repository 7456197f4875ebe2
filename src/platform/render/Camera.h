#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace platform {

class Scene;

/// A view into the scene from its node, looking along the node's forward (+z) axis. The main camera
/// is the user's head: it follows the headset, and other components read the head pose from its node.
class Camera : public Component {
public:
    float fieldOfView = 60.0F;                ///< Vertical field of view, degrees. [Limit: 0 < fov < 180]
    float nearClip = 0.05F;                   ///< Nearest distance drawn, metres. [Limit: > 0]
    float farClip = 100.0F;                   ///< Farthest distance drawn, metres. [Limit: > nearClip]
    bool isMain = true;                       ///< Whether this camera may serve as the main camera.
    std::uint32_t cullingMask = 0xFFFFFFFFU;  ///< Layers this camera sees (bit n: layer n).

    /// The main camera: the first camera marked `isMain` that became active and enabled and still
    /// is, or nullptr when there is none.
    [[nodiscard]] static Camera* GetMain(const Scene& scene);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
