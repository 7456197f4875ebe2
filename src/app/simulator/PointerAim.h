#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/Vec3.h"

namespace platform {
class Scene;
}  // namespace platform

namespace roomevac {

class DefaultScene;

/// Where the simulator's one aim ends in the scene's current step, so that the cross-hair, the
/// system's pointer marker and every placement are the same point: on what the system's pointing ray
/// acts on now (the floor, fire surfaces, a height cube), or, while the step expects a touch (the
/// floor, the room alignment, the room anchor), on the surface the eye sees.
class PointerAim {
public:
    PointerAim() = delete;

    /// The layers the system's pointing ray acts on now; none while a touch is expected instead.
    [[nodiscard]] static std::optional<std::uint32_t> ActionLayers(const DefaultScene& content);
    /// What a touch ends on: every collider but the panels and, until the floor is set, the virtual
    /// floor, which follows the tip until then.
    [[nodiscard]] static std::uint32_t TouchLayers(const DefaultScene& content);
    /// Where the eye's ray from `eye` along `direction` ends for the current step; none: nothing there.
    [[nodiscard]] static std::optional<platform::Vec3> Seen(const platform::Scene& scene,
                                                            const DefaultScene& content,
                                                            const platform::Vec3& eye,
                                                            const platform::Vec3& direction);
};

}  // namespace roomevac
