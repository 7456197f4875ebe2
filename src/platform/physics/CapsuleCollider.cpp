/*
 * Capsule collider that reduces the node's scale to one radius and one segment length and gives
 * Bullet a capsule of that size. The setters store local values and mark the shape changed.
 * IntersectRay uses the radius and half segment saved by UpdateShape, so that must have run first.
 */
#include "platform/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/ShapeMath.h"

namespace platform {

using shapemath::Abs;
using shapemath::IntersectCapsule;
using shapemath::IsFinite;

namespace {

Vec3 UnitAxis(CapsuleCollider::Axis axis) {
    switch (axis) {
        case CapsuleCollider::Axis::x:
            return Vec3::Right();
        case CapsuleCollider::Axis::z:
            return Vec3::Forward();
        case CapsuleCollider::Axis::y:
            break;
    }
    return Vec3::Up();
}

}  // namespace

CapsuleCollider::CapsuleCollider() = default;

CapsuleCollider::~CapsuleCollider() = default;

void CapsuleCollider::SetCenter(const Vec3& value) {
    if (!IsFinite(value) || value == center) {
        return;
    }
    center = value;
    MarkShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
    // Compared after clamping, so setting -1 on a radius of 0 changes nothing.
    if (!std::isfinite(value) || std::max(0.0F, value) == radius) {
        return;
    }
    radius = std::max(0.0F, value);
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    if (!std::isfinite(value) || std::max(0.0F, value) == height) {
        return;
    }
    height = std::max(0.0F, value);
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(Axis value) {
    if (value == direction) {
        return;
    }
    direction = value;
    MarkShapeChanged();
}

btCollisionShape* CapsuleCollider::UpdateShape(const Vec3& worldScale) {
    // A capsule's cross-section stays round, so the larger of the two cross scales is used. Along
    // y, scale (1, 2, 3) gives length scale 2 and radius scale 3.
    const Vec3 scale = Abs(worldScale);
    float lengthScale = scale.y;
    float radiusScale = std::max(scale.x, scale.z);
    if (direction == Axis::x) {
        lengthScale = scale.x;
        radiusScale = std::max(scale.y, scale.z);
    } else if (direction == Axis::z) {
        lengthScale = scale.z;
        radiusScale = std::max(scale.x, scale.y);
    }
    const float newRadius = radius * radiusScale;
    // Height includes both caps. Height 2 with radius 0.5 leaves a half segment of 0.5; height 0.8
    // would give -0.1, which becomes 0, a sphere.
    const float newHalfSegment = std::max(0.0F, height * lengthScale * 0.5F - newRadius);
    // Bullet's capsule has no setter for its size: make a new one, but only when the size changed.
    if (!capsule || newRadius != placedRadius || newHalfSegment != placedHalfSegment ||
        capsule->getUpAxis() != static_cast<int>(direction)) {
        // Bullet expects the distance between the cap centres here, not the full height.
        const float segment = 2.0F * newHalfSegment;
        if (direction == Axis::x) {
            capsule = std::make_unique<btCapsuleShapeX>(newRadius, segment);
        } else if (direction == Axis::z) {
            capsule = std::make_unique<btCapsuleShapeZ>(newRadius, segment);
        } else {
            capsule = std::make_unique<btCapsuleShape>(newRadius, segment);
        }
    }
    placedRadius = newRadius;
    placedHalfSegment = newHalfSegment;
    // A rebuild destroys the previous shape, so callers must use this pointer and drop the older
    // one.
    return capsule.get();
}

std::optional<double> CapsuleCollider::IntersectRay(const Vec3& origin, const Vec3& rayDirection,
                                                    double maxDistance) const {
    // Offset from the middle to one cap centre, turned into world space.
    const Vec3 half = GetPlacedRotation() * (UnitAxis(direction) * placedHalfSegment);
    const Vec3& middle = GetPlacedCenter();
    const auto distance = IntersectCapsule(origin, rayDirection, middle - half, middle + half, placedRadius);
    return distance && *distance <= maxDistance ? distance : std::nullopt;
}

}  // namespace platform
