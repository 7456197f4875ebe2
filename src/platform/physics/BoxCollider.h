#pragma once

#include <memory>

#include "platform/physics/Bounds.h"
#include "platform/physics/Collider.h"

class btBoxShape;

namespace platform {

/// A box in the node's local frame; the node's scale stretches it.
class BoxCollider : public Collider {
public:
    BoxCollider();
    ~BoxCollider() override;

    [[nodiscard]] const Vec3& GetCenter() const { return center; }
    /// Ignores a non-finite value.
    void SetCenter(const Vec3& value);
    [[nodiscard]] const Vec3& GetSize() const { return size; }
    /// Negative components count as their magnitude; ignores a non-finite value.
    void SetSize(const Vec3& value);

    /// World-space axis-aligned bounds of the box as its node stands now (turned and scaled).
    [[nodiscard]] Bounds GetWorldBounds() const;

protected:
    btCollisionShape* UpdateShape(const Vec3& worldScale) override;
    [[nodiscard]] Vec3 GetShapeCenter() const override { return center; }
    [[nodiscard]] std::optional<double> IntersectRay(const Vec3& origin, const Vec3& direction,
                                                     double maxDistance) const override;

private:
    Vec3 center;              ///< Box centre in the node's local units.
    Vec3 size = Vec3::One();  ///< Edge lengths in the node's local units. [Limit: >= 0]
    Vec3 halfExtents;         ///< World half sizes along the box's own axes, as placed.
    std::unique_ptr<btBoxShape> box;

    [[nodiscard]] Vec3 ScaledHalfExtents(const Vec3& worldScale) const;
};

}  // namespace platform
