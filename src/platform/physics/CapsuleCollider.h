#pragma once

#include <memory>

#include "platform/physics/Collider.h"

class btCapsuleShape;

namespace platform {

/// A capsule in the node's local frame: a cylinder with half-sphere ends along one local axis. The
/// node's scale along that axis scales the height, the larger of the other two the radius.
class CapsuleCollider : public Collider {
public:
    enum class Axis { x, y, z };

    CapsuleCollider();
    ~CapsuleCollider() override;

    [[nodiscard]] const Vec3& GetCenter() const { return center; }
    /// Ignores a non-finite value.
    void SetCenter(const Vec3& value);
    [[nodiscard]] float GetRadius() const { return radius; }
    /// A negative radius counts as 0; ignores a non-finite value.
    void SetRadius(float value);
    [[nodiscard]] float GetHeight() const { return height; }
    /// A negative height counts as 0; ignores a non-finite value.
    void SetHeight(float value);
    void SetDirection(Axis value);

protected:
    btCollisionShape* UpdateShape(const Vec3& worldScale) override;
    [[nodiscard]] Vec3 GetShapeCenter() const override { return center; }
    [[nodiscard]] std::optional<double> IntersectRay(const Vec3& origin, const Vec3& rayDirection,
                                                     double maxDistance) const override;

private:
    Vec3 center;                     ///< Capsule centre in the node's local units.
    float radius = 0.5F;             ///< In the node's local units. [Limit: >= 0]
    float height = 2.0F;             ///< End to end, caps included, in the node's local units. [Limit: >= 0]
    Axis direction = Axis::y;        ///< Local axis of the capsule's length.
    float placedRadius = 0.0F;       ///< World radius, metres, as placed.
    float placedHalfSegment = 0.0F;  ///< World distance from the centre to each cap's centre, metres.
    std::unique_ptr<btCapsuleShape> capsule;
};

}  // namespace platform
