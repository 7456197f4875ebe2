#include "scene/DensitySpeed.h"

#include <cmath>
#include <numbers>

namespace roomevac {

float DensitySpeed::LocalDensity(const platform::Vec3& position, const platform::Vec3& heading,
                                 std::span<const platform::Vec3> neighbours) const {
    if (!(senseRadius > 0.0F)) {
        return 0.0F;
    }
    const platform::Vec3 ahead{heading.x, 0.0F, heading.z};
    const bool directed = ahead.SqrLength() > 1e-8F;
    int count = 0;
    for (const platform::Vec3& other : neighbours) {
        const platform::Vec3 offset{other.x - position.x, 0.0F, other.z - position.z};
        if (offset.SqrLength() <= senseRadius * senseRadius &&
            (!directed || platform::Vec3::Dot(offset, ahead) > 0.0F)) {
            ++count;
        }
    }
    const float disc = std::numbers::pi_v<float> * senseRadius * senseRadius;
    return static_cast<float>(count) / (directed ? disc / 2.0F : disc);
}

float DensitySpeed::SpeedFactor(float density) const {
    if (!(density > 0.0F)) {
        return 1.0F;
    }
    if (density >= jamDensity) {
        return 0.0F;
    }
    return 1.0F - std::exp(-gamma * (1.0F / density - 1.0F / jamDensity));
}

}  // namespace roomevac
