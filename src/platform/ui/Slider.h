#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Widget.h"

namespace platform {

/// A float value between a least and a greatest value. Every change of the value notifies
/// `onValueChanged`, whether the user drags the handle or code sets it; setting the value it already
/// has notifies no one.
class Slider : public Widget {
public:
    Event<float> onValueChanged;  ///< Gets the new value.

    [[nodiscard]] float GetValue() const { return value; }
    [[nodiscard]] float GetMinValue() const { return minValue; }
    [[nodiscard]] float GetMaxValue() const { return maxValue; }
    /// Where the value lies in the range, 0 at the least and 1 at the greatest value; 0 for an empty
    /// range.
    [[nodiscard]] float GetNormalizedValue() const;

    /// Sets the value, clamped into the range; notifies when it changes. Not-a-number is ignored.
    void SetValue(float newValue) { Set(newValue, true); }
    void SetValueWithoutNotify(float newValue) { Set(newValue, false); }
    /// Sets the value at a share `t` (0..1, clamped) of the range; notifies when it changes.
    void SetNormalizedValue(float t);
    /// Sets the range (either order) and clamps the value into it, notifying when that changes it.
    void SetRange(float least, float greatest);

private:
    float minValue = 0.0F;
    float maxValue = 1.0F;
    float value = 0.0F;

    void Set(float newValue, bool notify);
};

}  // namespace platform
