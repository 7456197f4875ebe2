/*
 * Box collider that keeps one Bullet box shape up to date and answers ray queries with its own
 * geometry. The setters store local values and mark the shape changed; UpdateShape then computes
 * the world half extents that IntersectRay reads. GetWorldBounds works from the node directly and
 * does not depend on UpdateShape.
 */
#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/physics/ShapeMath.h"
#include "platform/scene/Node.h"

namespace platform {
using shapemath::Abs;
using shapemath::IntersectBox;
using shapemath::IsFinite;

BoxCollider::BoxCollider() = default;

BoxCollider::~BoxCollider() = default;

void BoxCollider::SetCenter(const Vec3& value) {
    // An equal value also returns early, so the shape is not marked changed for nothing.
    if (!IsFinite(value) || value == center) {
        return;
    }
    center = value;
    MarkShapeChanged();
}

void BoxCollider::SetSize(const Vec3& value) {
    if (!IsFinite(value) || Abs(value) == size) {
        return;
    }
    size = Abs(value);
    MarkShapeChanged();
}

Bounds BoxCollider::GetWorldBounds() const {
    const Node& node = GetNode();
    const Quat rotation = node.GetRotation().Normalized();
    const Vec3 half = ScaledHalfExtents(node.GetLossyScale());
    // Each world extent is the sum of the box axes' reach along that world axis.
    const Vec3 axisX = Abs(rotation * Vec3::Right()) * half.x;
    const Vec3 axisY = Abs(rotation * Vec3::Up()) * half.y;
    const Vec3 axisZ = Abs(rotation * Vec3::Forward()) * half.z;
    // Half sizes (1, 1, 2) turned 90 degrees about the up axis give extents (2, 1, 1).
    return {node.TransformPoint(center), axisX + axisY + axisZ};
}

btCollisionShape* BoxCollider::UpdateShape(const Vec3& worldScale) {
    halfExtents = ScaledHalfExtents(worldScale);
    const btVector3 extents(halfExtents.x, halfExtents.y, halfExtents.z);
    if (!box) {
        box = std::make_unique<btBoxShape>(extents);
        // Without a margin the broadphase bounds are the box itself, also for thin boxes.
        box->setMargin(0.0F);
    }
    // Resizes in place, so the returned pointer stays the same for the collider's lifetime.
    box->setImplicitShapeDimensions(extents);
    return box.get();
}

std::optional<double> BoxCollider::IntersectRay(const Vec3& origin, const Vec3& direction,
                                                double maxDistance) const {
    const auto distance =
        IntersectBox(origin, direction, GetPlacedCenter(), GetPlacedRotation(), halfExtents);
    return distance && *distance <= maxDistance ? distance : std::nullopt;
}

Vec3 BoxCollider::ScaledHalfExtents(const Vec3& worldScale) const {
    // Abs keeps mirrored nodes valid: size 2 at scale -3 gives 3.
    return Abs(Vec3::Scale(size, worldScale)) * 0.5F;
}

}  // namespace platform
