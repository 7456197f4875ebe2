/*
 * Routes each later change of the value through Set, which clamps it, drops repeats and optionally
 * notifies; the share and range setters end there too.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace platform {

float Slider::GetNormalizedValue() const {
    if (minValue == maxValue) {
        return 0.0F;
    }
    return (value - minValue) / (maxValue - minValue);
}

void Slider::Set(float newValue, bool notify) {
    // NaN fails every comparison, so std::clamp would let it through and it would be stored.
    if (std::isnan(newValue)) {
        return;
    }
    const float clamped = std::clamp(newValue, minValue, maxValue);
    if (clamped == value) {
        return;
    }
    value = clamped;
    if (notify) {
        onValueChanged.Invoke(value);
    }
}

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) {
        return;
    }
    const float share = std::clamp(t, 0.0F, 1.0F);
    // The ends are hit exactly, whatever the rounding in between.
    SetValue(share >= 1.0F ? maxValue : minValue + (maxValue - minValue) * share);
}

void Slider::SetRange(float least, float greatest) {
    if (std::isnan(least) || std::isnan(greatest)) {
        return;
    }
    // Ordering the bounds keeps std::clamp in Set valid: SetRange(10, 2) gives 2..10, and a value
    // of 1 then becomes 2 and notifies.
    minValue = std::min(least, greatest);
    maxValue = std::max(least, greatest);
    SetValue(value);
}

}  // namespace platform
