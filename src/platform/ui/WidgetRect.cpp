/*
 * Gives drawing and pointing the same geometry: a rectangle from a widget's position and size, and
 * inside it the slider track that converts between x and value share.
 */
#include "platform/ui/WidgetRect.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Widget.h"

namespace platform {

WidgetRect WidgetRect::Of(const Widget& widget) {
    // A NaN or infinite extent becomes 0, like a negative one.
    const auto half = [](float extent) {
        return std::isfinite(extent) ? std::max(extent, 0.0F) * 0.5F : 0.0F;
    };
    return {widget.anchoredPosition, {half(widget.size.x), half(widget.size.y)}};
}

bool WidgetRect::Contains(Vec2 point) const {
    const Vec2 local = ToLocal(point);
    return std::abs(local.x) <= halfSize.x && std::abs(local.y) <= halfSize.y;
}

WidgetRect::SliderTrack WidgetRect::GetSliderTrack() const {
    SliderTrack track;
    // For a 160 x 30 widget the radius is 12 and the track runs from -68 to 68, so x = 34 is share
    // 0.75.
    track.handleRadius = 2.0F * halfSize.y * SLIDER_HANDLE_RADIUS_SHARE;
    track.left = -halfSize.x + track.handleRadius;
    track.right = std::max(halfSize.x - track.handleRadius, track.left);
    return track;
}

float WidgetRect::SliderTrack::ShareAt(float x) const {
    if (!(right > left) || std::isnan(x)) {
        return 0.0F;
    }
    return std::clamp((x - left) / (right - left), 0.0F, 1.0F);
}

float WidgetRect::SliderTrack::HandleAt(float t) const {
    const float share = std::isfinite(t) ? std::clamp(t, 0.0F, 1.0F) : 0.0F;
    return left + (right - left) * share;
}

}  // namespace platform
