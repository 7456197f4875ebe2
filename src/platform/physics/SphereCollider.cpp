/*
 * Tests rays against an exact sphere at the centre and radius of the last refresh, while a
 * btSphereShape supplies the bounds for the broadphase. The setters ignore non-finite and
 * unchanged values, so only a real change asks for a refresh.
 */
#include "platform/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/ShapeMath.h"

namespace platform {

using shapemath::Abs;
using shapemath::IntersectSphere;
using shapemath::IsFinite;
using shapemath::MaxComponent;

SphereCollider::SphereCollider() = default;

SphereCollider::~SphereCollider() = default;

void SphereCollider::SetCenter(const Vec3& value) {
    if (!IsFinite(value) || value == center) {
        return;
    }
    center = value;
    MarkShapeChanged();
}

void SphereCollider::SetRadius(float value) {
    // The clamped value is compared, so that setting -1 on a radius of 0 changes nothing.
    if (!std::isfinite(value) || std::max(0.0F, value) == radius) {
        return;
    }
    radius = std::max(0.0F, value);
    MarkShapeChanged();
}

btCollisionShape* SphereCollider::UpdateShape(const Vec3& worldScale) {
    // Taking the largest scale magnitude keeps the shape a sphere: radius 0.5 at scale (1, -3, 2)
    // gives 1.5.
    placedRadius = radius * MaxComponent(Abs(worldScale));
    if (!sphere) {
        sphere = std::make_unique<btSphereShape>(placedRadius);
    } else {
        sphere->setUnscaledRadius(placedRadius);
    }
    return sphere.get();
}

std::optional<double> SphereCollider::IntersectRay(const Vec3& origin, const Vec3& direction,
                                                   double maxDistance) const {
    const auto distance = IntersectSphere(origin, direction, GetPlacedCenter(), placedRadius);
    return distance && *distance <= maxDistance ? distance : std::nullopt;
}

}  // namespace platform
