#include "platform/ui/WidgetPointer.h"

#include <algorithm>

#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetRect.h"

namespace platform {

Widget* WidgetPointer::GetHovered() const {
    Widget* widget = hovered.Get();
    return widget != nullptr && !widget->IsDestroyed() ? widget : nullptr;
}

void WidgetPointer::Update() {
    const Node& node = GetNode();
    const Vec3 origin = node.GetPosition();
    const Vec3 direction = node.Forward();
    const bool began = press && !wasPressed;
    wasPressed = press;

    // 1. A drag goes on while the press is held and the slider is shown.
    Slider* slider = dragged.Get();
    if (slider != nullptr && (!press || !slider->IsActiveAndEnabled())) {
        dragged.Reset();
        slider = nullptr;
    }
    if (slider != nullptr) {
        Drag(*slider, origin, direction);
        return;
    }

    // 2. What the ray points at, operated when a press begins on it. Operating may hide this pointer
    // or destroy the widget, so nothing is read after it.
    const std::optional<WidgetHit> hit =
        WidgetRaycaster::Raycast(GetScene(), origin, direction, std::max(maxDistance, 0.0F), layerMask);
    Point(hit);
    if (began && hit) {
        if (auto* pressedSlider = dynamic_cast<Slider*>(hit->widget)) {
            dragged = pressedSlider;
        }
        Operate(*hit->widget, *hit);
    }
}

void WidgetPointer::OnDisable() {
    dragged.Reset();
    Point(std::nullopt);
    wasPressed = true;
}

void WidgetPointer::Point(const std::optional<WidgetHit>& hit) {
    hovered = hit ? hit->widget : nullptr;
    hitPoint = hit ? std::optional<Vec3>(hit->point) : std::nullopt;
    if (Node* marker = cursor.Get()) {
        if (hit) {
            marker->SetPosition(hit->point);
        }
        marker->SetActive(hit.has_value());
    }
}

void WidgetPointer::Drag(Slider& slider, const Vec3& origin, const Vec3& direction) {
    // A ray that turns away from the slider's plane leaves the value where it was.
    const std::optional<WidgetHit> hit = WidgetRaycaster::CrossPlane(slider, origin, direction);
    Point(hit);
    if (hit) {
        Operate(slider, *hit);
    }
}

void WidgetPointer::Operate(Widget& widget, const WidgetHit& hit) {
    if (auto* button = dynamic_cast<Button*>(&widget)) {
        button->Click();
    } else if (auto* toggle = dynamic_cast<Toggle*>(&widget)) {
        toggle->Click();
    } else if (auto* slider = dynamic_cast<Slider*>(&widget)) {
        const WidgetRect rect = WidgetRect::Of(*slider);
        slider->SetNormalizedValue(rect.GetSliderTrack().ShareAt(rect.ToLocal(hit.planePoint).x));
    } else if (auto* dropdown = dynamic_cast<Dropdown*>(&widget)) {
        const int count = static_cast<int>(dropdown->GetOptions().size());
        if (count > 0) {
            const int current = std::clamp(dropdown->GetValue(), 0, count - 1);
            dropdown->SetValue((current + 1) % count);
        }
    }
}

}  // namespace platform
