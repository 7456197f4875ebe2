/*
 * Counts the neighbours ahead of a person as a ground-plane density, ignoring height, and maps
 * such a density to a share of free speed.
 */
#include "scene/DensitySpeed.h"

#include <cmath>
#include <numbers>

namespace roomevac {
namespace {

float FlatDistance(const platform::Vec3& a, const platform::Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

float DensitySpeed::LocalDensity(const platform::Vec3& position, const platform::Vec3& destination,
                                 std::span<const platform::Vec3> neighbours) const {
    // Written negated so that a NaN radius also returns here, before the division by the disc's
    // area.
    if (!(senseRadius > 0.0F)) {
        return 0.0F;
    }
    const float own = FlatDistance(position, destination);
    int ahead = 0;
    for (const platform::Vec3& other : neighbours) {
        // Strictly nearer: two people equally far from the destination do not slow each other.
        if (FlatDistance(position, other) <= senseRadius && FlatDistance(other, destination) < own) {
            ++ahead;
        }
    }
    // The people ahead fill about the half of the disc that faces the destination.
    const float halfDisc = std::numbers::pi_v<float> * senseRadius * senseRadius / 2.0F;
    // At the default 0.7 m the half disc is about 0.77 m², so five ahead give 6.5 and exceed the
    // jam density.
    return static_cast<float>(ahead) / halfDisc;
}

float DensitySpeed::SpeedFactor(float density) const {
    if (!(density > 0.0F)) {
        return 1.0F;
    }
    if (density >= jamDensity) {
        return 0.0F;
    }
    // With the defaults, density 2 gives 1 - exp(-0.60), about 0.45.
    return 1.0F - std::exp(-gamma * (1.0F / density - 1.0F / jamDensity));
}

}  // namespace roomevac
