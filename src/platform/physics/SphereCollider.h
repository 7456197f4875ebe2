#pragma once

#include <memory>

#include "platform/physics/Collider.h"

class btSphereShape;

namespace platform {

/// A sphere in the node's local frame; the largest of the node's scale components scales its radius.
class SphereCollider : public Collider {
public:
    SphereCollider();
    ~SphereCollider() override;

    [[nodiscard]] const Vec3& GetCenter() const { return center; }
    /// Ignores a non-finite value.
    void SetCenter(const Vec3& value);
    [[nodiscard]] float GetRadius() const { return radius; }
    /// A negative radius counts as 0; ignores a non-finite value.
    void SetRadius(float value);

protected:
    btCollisionShape* UpdateShape(const Vec3& worldScale) override;
    [[nodiscard]] Vec3 GetShapeCenter() const override { return center; }
    [[nodiscard]] std::optional<double> IntersectRay(const Vec3& origin, const Vec3& direction,
                                                     double maxDistance) const override;

private:
    Vec3 center;                ///< Sphere centre in the node's local units.
    float radius = 0.5F;        ///< In the node's local units. [Limit: >= 0]
    float placedRadius = 0.0F;  ///< World radius, metres, as placed.
    std::unique_ptr<btSphereShape> sphere;
};

}  // namespace platform
