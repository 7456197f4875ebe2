#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/Vec3.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Scene;

/// Ray queries against a scene's colliders, usable from any component.
class Physics {
public:
    static constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFU;

    /// First hit of an unlimited ray among the colliders of active nodes whose layer is in `layerMask`
    /// (bit n: layer n); mesh colliders are hit on their front faces only. A zero direction hits
    /// nothing, and so does a scene without colliders.
    [[nodiscard]] static std::optional<RaycastHit> Raycast(const Scene& scene, const Vec3& origin,
                                                           const Vec3& direction, std::uint32_t layerMask);
    /// Whether bit `layer` (taken modulo 32) of `layerMask` is set.
    [[nodiscard]] static bool IsInLayerMask(int layer, std::uint32_t layerMask);
};

}  // namespace platform
