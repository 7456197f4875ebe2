#include "platform/ui/WidgetRaycaster.h"

#include <cmath>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetRect.h"

namespace platform {
namespace {

/// Local plane crossings nearer than this to running along the plane are ignored (layout units per metre).
constexpr float PARALLEL_EPSILON = 1e-9F;

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool WidgetRaycaster::IsTarget(const Widget& widget) {
    if (!widget.IsActiveAndEnabled()) {
        return false;
    }
    if (const auto* button = dynamic_cast<const Button*>(&widget)) {
        return button->IsInteractable();
    }
    return dynamic_cast<const Toggle*>(&widget) != nullptr ||
           dynamic_cast<const Slider*>(&widget) != nullptr ||
           dynamic_cast<const Dropdown*>(&widget) != nullptr;
}

std::optional<WidgetHit> WidgetRaycaster::CrossPlane(Widget& widget, const Vec3& origin,
                                                     const Vec3& direction) {
    const Vec3 unit = direction.Normalized();
    if (!IsFinite(origin) || !IsFinite(unit) || unit == Vec3::Zero()) {
        return std::nullopt;
    }
    // In the node's own frame the plane is z = 0; the ray keeps its parameter through the affine map,
    // so the parameter found there is the world distance along the unit direction.
    const Node& node = widget.GetNode();
    const Vec3 localOrigin = node.InverseTransformPoint(origin);
    const Vec3 localStep = node.InverseTransformPoint(origin + unit) - localOrigin;
    if (!IsFinite(localOrigin) || !IsFinite(localStep) || std::abs(localStep.z) < PARALLEL_EPSILON) {
        return std::nullopt;
    }
    const float distance = -localOrigin.z / localStep.z;
    if (!(distance >= 0.0F) || !std::isfinite(distance)) {
        return std::nullopt;
    }
    const Vec3 local = localOrigin + localStep * distance;
    return WidgetHit{&widget, distance, origin + unit * distance, {local.x, local.y}};
}

std::optional<WidgetHit> WidgetRaycaster::Raycast(const Scene& scene, const Vec3& origin,
                                                  const Vec3& direction, float maxDistance,
                                                  std::uint32_t layerMask) {
    std::optional<WidgetHit> best;
    scene.VisitNodes(
        [&](Node& node) {
            const int layer = node.GetLayer();
            if (layer < 0 || layer >= Node::LAYER_COUNT || (layerMask & (1U << layer)) == 0) {
                return;
            }
            for (const auto& component : node.GetComponents()) {
                auto* widget = dynamic_cast<Widget*>(component.get());
                if (widget == nullptr || !IsTarget(*widget)) {
                    continue;
                }
                const std::optional<WidgetHit> hit = CrossPlane(*widget, origin, direction);
                if (!hit || hit->distance > maxDistance ||
                    !WidgetRect::Of(*widget).Contains(hit->planePoint)) {
                    continue;
                }
                // Visited in drawing order: a later widget in the same plane is drawn over the earlier.
                if (!best || hit->distance <= best->distance + SAME_PLANE_TOLERANCE) {
                    best = hit;
                }
            }
        },
        false);
    return best;
}

}  // namespace platform
