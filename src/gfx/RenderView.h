#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/xr/Pose.h"

namespace platform {
class Camera;
}

namespace gfx {

/// Where a picture is taken from: an eye pose looking along its forward (+z) axis and a perspective.
struct RenderView {
    platform::Vec3 position{0.0F, 1.6F, 0.0F};  ///< Eye position, world metres.
    platform::Quat rotation;                    ///< Eye rotation; the view looks along its +z, +y up.
    float fieldOfView = 60.0F;                  ///< Vertical field of view, degrees. [Limit: 0 < fov < 180]
    float nearClip = 0.05F;                     ///< Nearest distance drawn, metres. [Limit: > 0]
    float farClip = 100.0F;                     ///< Farthest distance drawn, metres. [Limit: > nearClip]
    std::uint32_t layerMask = 0xFFFFFFFFU;      ///< Layers seen from here (bit n: layer n).
    /// Opacity of the renderer's background layers from here; below 1 they are blended, so that a
    /// view from outside the room sees through its walls. [Limit: 0..1]
    float backgroundOpacity = 1.0F;

    /// The angles of a headset eye's view from its forward axis, radians: left and down negative.
    struct EyeAngles {
        float left = -0.8F;
        float right = 0.8F;
        float up = 0.8F;
        float down = -0.8F;
    };
    /// A headset eye's off-centre view; when set it replaces `fieldOfView` and the picture's aspect.
    std::optional<EyeAngles> eyeAngles{};

    /// The view of a camera component from its node's world pose.
    [[nodiscard]] static RenderView FromCamera(const platform::Camera& camera);
    /// A headset eye's view from the head camera: the camera's view (its layers and clip planes) moved
    /// by the eye's pose relative to the head, with the eye's own angles. Without a camera, the eye at
    /// `eyeInWorld` with the default layers and clip planes.
    [[nodiscard]] static RenderView ForEye(const platform::Camera* head, const platform::Pose& eyeInHead,
                                           const platform::Pose& eyeInWorld, const EyeAngles& angles);
};

}  // namespace gfx
