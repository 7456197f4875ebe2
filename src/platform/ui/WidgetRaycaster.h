#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace platform {

class Scene;
class Widget;

/// Where a ray crosses a widget's plane.
struct WidgetHit {
    Widget* widget = nullptr;
    float distance = 0.0F;  ///< Along the ray from its origin, metres.
    Vec3 point;             ///< World position of the crossing.
    Vec2 planePoint;        ///< The crossing in the node's plane, layout units (as WidgetRect).
};

/// Finds the widget a ray points at, with the rectangles that gfx draws (WidgetRect). Both faces of a
/// widget count, as both are drawn. Only widgets a user can operate are found: shown (active and
/// enabled) buttons that are interactable, toggles, sliders and drop-downs. Labels and images are
/// looks, not targets, so they neither take nor block the ray.
class WidgetRaycaster {
public:
    static constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFU;
    /// Widgets whose crossings lie this close (metres) share a plane: the one drawn later, on top, wins.
    static constexpr float SAME_PLANE_TOLERANCE = 1e-4F;

    /// The nearest target widget on a node of `layerMask` whose rectangle the ray from `origin` along
    /// `direction` crosses within `maxDistance` metres; none for a zero or non-finite direction.
    [[nodiscard]] static std::optional<WidgetHit> Raycast(
        const Scene& scene, const Vec3& origin, const Vec3& direction,
        float maxDistance = std::numeric_limits<float>::infinity(), std::uint32_t layerMask = ALL_LAYERS);

    /// Where the ray crosses the plane of `widget`'s node ahead of its origin, inside the rectangle or
    /// not (a slider dragged past its end); none when the ray runs along the plane or away from it.
    [[nodiscard]] static std::optional<WidgetHit> CrossPlane(Widget& widget, const Vec3& origin,
                                                             const Vec3& direction);

    /// Whether `widget` is one that a pointer operates now (see the class).
    [[nodiscard]] static bool IsTarget(const Widget& widget);
};

}  // namespace platform
