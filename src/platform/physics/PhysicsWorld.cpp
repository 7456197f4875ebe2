/*
 * Keeps one scene's colliders in a Bullet collision world and finds the nearest one along a ray.
 * Raycast first has Sync bring the colliders on the mask's layers up to date, then walks the
 * broadphase tree for candidates, and each candidate works out its exact distance itself. The
 * world does not own its colliders: the two point at each other, and Register, Unregister and the
 * destructor keep both sides in step.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/ShapeMath.h"
#include "platform/scene/Scene.h"

namespace platform {

using shapemath::IsFinite;

namespace {

btVector3 ToBullet(const Vec3& v) {
    return {v.x, v.y, v.z};
}

btDefaultCollisionConstructionInfo SmallPools() {
    // Ray queries never create contact pairs, so the pair pools can stay tiny.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 16;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
    return info;
}

}  // namespace

struct PhysicsWorld::Bullet {
    // The order of these members matters: the world uses the configuration, dispatcher and
    // broadphase, so they have to be built before it and destroyed after it.
    btDefaultCollisionConfiguration configuration{SmallPools()};
    btCollisionDispatcher dispatcher{&configuration};
    // Only rays are cast: no overlapping pairs are kept, nor looked for when a collider moves.
    btNullPairCache noPairs;
    btDbvtBroadphase broadphase{&noPairs};
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};

    // With this flag set, the broadphase does not search its trees for overlaps each time an
    // object is added or moved.
    Bullet() { broadphase.m_deferedcollide = true; }
};

/// Walks the broadphase candidates along the ray and keeps the nearest exact hit.
struct PhysicsWorld::RayQuery : btBroadphaseRayCallback {
    Vec3 origin;
    Vec3 direction;  ///< Unit length.
    double maxDistance = 0.0;
    std::uint32_t layerMask = 0;
    std::optional<double> nearest;
    Collider* hitCollider = nullptr;

    RayQuery(const Vec3& rayOrigin, const Vec3& unitDirection, double rayLength, std::uint32_t mask)
        : origin(rayOrigin), direction(unitDirection), maxDistance(rayLength), layerMask(mask) {
        const btVector3 d = ToBullet(unitDirection);
        // Bullet's tree walk reads these base fields for its box tests. A zero component gets a
        // huge finite inverse, because a real division would give infinity, and infinity times
        // zero is NaN. The direction (0, -0.5, ...) gives y the inverse -2 and the sign 1.
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] = d[axis] == 0.0F ? BT_LARGE_FLOAT : 1.0F / d[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0F ? 1U : 0U;
        }
        m_lambda_max = static_cast<btScalar>(rayLength);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* collider = static_cast<Collider*>(object->getUserPointer());
        // The mask is tested again here because the tree also holds colliders on other layers,
        // placed for earlier rays and possibly out of date by now.
        if (collider == nullptr || !collider->IsActiveAndEnabled() ||
            !Physics::IsInLayerMask(collider->GetNode().GetLayer(), layerMask)) {
            return true;
        }
        // Candidates do not come sorted by distance, so each hit shortens the search for the rest.
        // After a hit at 4 m the next collider is asked only up to 4 m; one at exactly 4 m does
        // not replace the first.
        const double limit = nearest.value_or(maxDistance);
        if (const auto distance = collider->IntersectRay(origin, direction, limit);
            distance && *distance <= limit && (!nearest || *distance < *nearest)) {
            nearest = distance;
            hitCollider = collider;
        }
        return true;
    }
};

PhysicsWorld::PhysicsWorld() : bullet(std::make_unique<Bullet>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders may outlive the world. Clearing their pointer keeps their own destructor from
    // calling back into it. Unregister is not used here, as it would erase from the list being
    // walked.
    for (Collider* collider : colliders) {
        RemoveFromBullet(*collider);
        collider->world = nullptr;
    }
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction,
                                                std::uint32_t layerMask) {
    if (!IsFinite(origin) || !IsFinite(direction) || layerMask == 0U) {
        return std::nullopt;
    }
    // Doubles keep the squares in range: a component of 1e30 squares to 1e60, too large for a
    // float. Dividing by the length makes distances independent of the length given: (0, 3, 4)
    // becomes (0, 0.6, 0.8).
    const double length = std::sqrt(static_cast<double>(direction.x) * direction.x +
                                    static_cast<double>(direction.y) * direction.y +
                                    static_cast<double>(direction.z) * direction.z);
    if (length == 0.0) {
        return std::nullopt;
    }
    const Vec3 unit{static_cast<float>(direction.x / length), static_cast<float>(direction.y / length),
                    static_cast<float>(direction.z / length)};

    // Has to come before the tree is walked, since node movements reach Bullet only through this
    // call.
    Sync(layerMask);
    RayQuery query(origin, unit, MAX_RAY_DISTANCE, layerMask);
    bullet->broadphase.rayTest(ToBullet(origin), ToBullet(origin + unit * MAX_RAY_DISTANCE), query);
    if (!query.nearest) {
        return std::nullopt;
    }
    const double distance = *query.nearest;
    const Vec3 point{static_cast<float>(origin.x + unit.x * distance),
                     static_cast<float>(origin.y + unit.y * distance),
                     static_cast<float>(origin.z + unit.z * distance)};
    return RaycastHit{point, &query.hitCollider->GetNode(), query.hitCollider, static_cast<float>(distance)};
}

void PhysicsWorld::Register(Collider& collider) {
    if (collider.world == this) {
        return;
    }
    if (collider.world != nullptr) {
        collider.world->Unregister(collider);
    }
    scene = &collider.GetScene();
    collider.world = this;
    // Forces a full placement at the next sync even if the node has not moved, because
    // unregistering took the object out of the Bullet world.
    collider.placed = false;
    colliders.push_back(&collider);
    syncNeeded = true;
}

void PhysicsWorld::Unregister(Collider& collider) {
    if (collider.world != this) {
        return;
    }
    RemoveFromBullet(collider);
    std::erase(colliders, &collider);
    collider.world = nullptr;
}

void PhysicsWorld::Sync(std::uint32_t layerMask) {
    if (scene == nullptr) {
        return;
    }
    const std::uint64_t epoch = scene->GetTransformEpoch();
    // A new epoch, or a collider that joined or changed, puts all layers out of date. They are
    // then caught up as rays ask for them: with layer 0 synced, a mask of layers 0 and 1 leaves
    // only layer 1 missing, and a repeat of that mask returns early.
    if (syncNeeded || epoch != syncedEpoch) {
        syncedLayers = 0U;
    }
    // Colliders outside the mask cannot be hit by this ray: they are placed when a ray can hit them.
    const std::uint32_t missing = layerMask & ~syncedLayers;
    if (missing == 0U) {
        return;
    }
    for (Collider* collider : colliders) {
        if (Physics::IsInLayerMask(collider->GetNode().GetLayer(), missing)) {
            SyncCollider(*collider);
        }
    }
    syncedEpoch = epoch;
    syncedLayers |= missing;
    // Layers skipped this time are not forgotten: their bits stay unset in syncedLayers, so a
    // later mask finds them missing.
    syncNeeded = false;
}

void PhysicsWorld::SyncCollider(Collider& collider) {
    const Node& node = collider.GetNode();
    const Vec3 position = node.GetPosition();
    const Quat rotation = node.GetRotation();
    const Vec3 scale = node.GetLossyScale();
    // A collider not yet placed counts as rescaled, so its shape is refreshed at least once per
    // registration.
    const bool scaleChanged = !collider.placed || scale != collider.nodeScale;
    if (collider.placed && !collider.shapeChanged && !scaleChanged && position == collider.nodePosition &&
        rotation == collider.nodeRotation) {
        return;
    }
    btCollisionObject& object = *collider.object;
    if (collider.shapeChanged || scaleChanged) {
        collider.shape = collider.UpdateShape(scale);
        collider.shapeChanged = false;
        // The previous shape may be gone: never leave the object pointing at it.
        object.setCollisionShape(collider.shape);
    }
    collider.placed = true;
    collider.nodePosition = position;
    collider.nodeRotation = rotation;
    collider.nodeScale = scale;

    collider.placedRotation = rotation.Normalized();
    // The centre is scaled along the node's own axes first and rotated afterwards: centre (0.5, 0,
    // 0) at scale (2, 1, 1) lies 1 unit along the rotated x axis.
    collider.placedCenter =
        position + collider.placedRotation * Vec3::Scale(scale, collider.GetShapeCenter());
    // A shape without anything to hit, or a node pose gone non-finite, stays out of the broadphase.
    if (collider.shape == nullptr || !IsFinite(collider.placedCenter) || !IsFinite(collider.placedRotation) ||
        !IsFinite(scale)) {
        RemoveFromBullet(collider);
        return;
    }
    const Quat& q = collider.placedRotation;
    // Set before either branch below, as both compute the object's bounds in the tree from this
    // transform and the shape.
    object.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBullet(collider.placedCenter)));
    if (collider.inBulletWorld) {
        bullet->world.updateSingleAabb(&object);
    } else {
        bullet->world.addCollisionObject(&object);
        collider.inBulletWorld = true;
    }
}

void PhysicsWorld::RemoveFromBullet(Collider& collider) {
    if (collider.inBulletWorld) {
        bullet->world.removeCollisionObject(collider.object.get());
        collider.inBulletWorld = false;
    }
}

}  // namespace platform
