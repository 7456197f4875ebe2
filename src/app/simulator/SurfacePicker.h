#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/Vec3.h"
#include "platform/scene/Scene.h"

namespace roomevac {

/// The surface a person sees along a ray in the default scene: the stand-in room (floor, walls,
/// furniture), which has no colliders, and every collider of the given layers.
class SurfacePicker {
public:
    SurfacePicker() = delete;

    /// The nearest point along the ray from `origin` in `direction` on the room or on a collider of
    /// `layerMask`; none when the ray meets nothing.
    [[nodiscard]] static std::optional<platform::Vec3> Pick(const platform::Scene& scene,
                                                            const platform::Vec3& origin,
                                                            const platform::Vec3& direction,
                                                            std::uint32_t layerMask);
};

}  // namespace roomevac
