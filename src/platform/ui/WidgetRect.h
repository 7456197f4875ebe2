#pragma once

#include "platform/math/Vec2.h"

namespace platform {

class Widget;

/// Where a widget lies in its node's plane and where the parts that a pointer operates sit in it: the
/// one geometry that drawing and pointing share. Layout units, x to the right and y up.
struct WidgetRect {
    Vec2 centre;    ///< From the node's origin.
    Vec2 halfSize;  ///< Half the width and height. [Limit: >= 0]

    /// The run of a slider's handle across its rectangle, x from the rectangle's centre.
    struct SliderTrack {
        float left = 0.0F;          ///< Handle centre at the least value.
        float right = 0.0F;         ///< Handle centre at the greatest value. [Limit: >= left]
        float handleRadius = 0.0F;  ///< [Limit: >= 0]

        /// The share of the range (0..1) at which the handle is at `x`; 0 for a track of no length.
        [[nodiscard]] float ShareAt(float x) const;
        /// The handle's x for a share `t` of the range, clamped to 0..1.
        [[nodiscard]] float HandleAt(float t) const;
    };

    /// Share of the rectangle's height that the slider handle's radius takes.
    static constexpr float SLIDER_HANDLE_RADIUS_SHARE = 0.4F;

    /// The rectangle of `widget`: centred on its anchored position, its size with negative extents as 0.
    [[nodiscard]] static WidgetRect Of(const Widget& widget);

    /// Whether `point` (in the node's plane) lies in the rectangle, edges included.
    [[nodiscard]] bool Contains(Vec2 point) const;
    /// `point` in the node's plane seen from the rectangle's centre.
    [[nodiscard]] Vec2 ToLocal(Vec2 point) const { return point - centre; }
    /// The track of a slider drawn in this rectangle: the handle stays inside at both ends.
    [[nodiscard]] SliderTrack GetSliderTrack() const;
};

}  // namespace platform
