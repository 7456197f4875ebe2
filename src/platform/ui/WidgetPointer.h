#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/WidgetRaycaster.h"

namespace platform {

class Slider;
class Widget;

/// Operates the widgets that its node points at along its forward axis, as a controller's ray does.
/// Whoever owns the input sets `press` every frame before this component's frame step; a press that
/// begins while the ray is on a widget operates it once:
/// - a button or a toggle is clicked;
/// - a drop-down selects its next entry, after the last the first again (a closed list stepped
///   through, so that a pointer needs no open list to choose from);
/// - a slider takes the value where the ray crosses its track and follows the ray while the press
///   is held, also past its ends and beside it, until released or hidden.
/// A press already held when the pointer is shown, or begun on nothing, operates nothing until it is
/// released.
class WidgetPointer : public Component {
public:
    bool press = false;        ///< Whether the press (trigger, mouse button) is held this frame.
    float maxDistance = 3.0F;  ///< Reach of the ray, metres. [Limit: >= 0]
    std::uint32_t layerMask = WidgetRaycaster::ALL_LAYERS;  ///< Layers whose widgets are pointed at.
    /// Optional: placed where the ray meets what it points at, and shown only while it does.
    NodeHandle cursor;

    /// The widget pointed at in the last frame step (the slider being dragged, while it is), or nullptr.
    [[nodiscard]] Widget* GetHovered() const;
    /// The slider being dragged, or nullptr.
    [[nodiscard]] Slider* GetDragged() const { return dragged.Get(); }
    /// Where the ray met the hovered widget in the last frame step, world position.
    [[nodiscard]] const std::optional<Vec3>& GetHitPoint() const { return hitPoint; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    Handle<Widget> hovered;
    Handle<Slider> dragged;
    std::optional<Vec3> hitPoint;
    bool wasPressed = true;  // a press must be seen released before it counts

    void Point(const std::optional<WidgetHit>& hit);
    void Drag(Slider& slider, const Vec3& origin, const Vec3& direction);
    static void Operate(Widget& widget, const WidgetHit& hit);
};

}  // namespace platform
