/*
 * Clamps the curve at both ends, so the division never meets zero density and NaN gives full
 * speed.
 */
#include "crowd/WeidmannSpeed.h"

#include <cmath>

namespace roomevac {

float WeidmannSpeed::SpeedFactor(float density) const {
    if (!(density > 0.0F)) {
        return 1.0F;
    }
    if (density >= jamDensity) {
        return 0.0F;
    }
    return 1.0F - std::exp(-gamma * (1.0F / density - 1.0F / jamDensity));
}

}  // namespace roomevac
