#pragma once

#include <memory>
#include <optional>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

class btCollisionObject;
class btCollisionShape;

namespace platform {

class PhysicsWorld;

/// Base of the shapes that ray casts can hit. While the collider is enabled on a node that is active
/// in the hierarchy it belongs to its scene's `PhysicsWorld`; its node's world pose and scale place it.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Subclasses call this when a shape parameter changes, so the shape is refreshed before the
    /// next ray cast.
    void MarkShapeChanged();

    /// Brings the Bullet shape in line with the parameters at this world scale, keeping it where
    /// nothing changed. Null when there is nothing to hit. Called only after a parameter or the scale
    /// changed.
    virtual btCollisionShape* UpdateShape(const Vec3& worldScale) = 0;
    /// Offset of the shape's origin from the node, in the node's unscaled local units.
    [[nodiscard]] virtual Vec3 GetShapeCenter() const { return Vec3::Zero(); }
    /// Distance along the ray (unit `direction`) to where it enters the placed shape, when that is
    /// within `maxDistance`.
    [[nodiscard]] virtual std::optional<double> IntersectRay(const Vec3& origin, const Vec3& direction,
                                                             double maxDistance) const = 0;

    /// World origin of the shape as of the last refresh (what ray tests use).
    [[nodiscard]] const Vec3& GetPlacedCenter() const { return placedCenter; }
    /// World rotation of the shape as of the last refresh, of unit length.
    [[nodiscard]] const Quat& GetPlacedRotation() const { return placedRotation; }
    [[nodiscard]] const btCollisionObject& GetBulletObject() const { return *object; }

private:
    friend class PhysicsWorld;

    PhysicsWorld* world = nullptr;  ///< The world this collider is registered with, if any.
    std::unique_ptr<btCollisionObject> object;
    btCollisionShape* shape = nullptr;  ///< Owned by the subclass; null: nothing to hit.
    bool shapeChanged = true;
    bool inBulletWorld = false;
    bool placed = false;  ///< The node pose below has been taken at least once.
    Vec3 nodePosition;
    Quat nodeRotation;
    Vec3 nodeScale;
    Vec3 placedCenter;
    Quat placedRotation;
};

}  // namespace platform
