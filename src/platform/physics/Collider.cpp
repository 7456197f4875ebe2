/*
 * Registers a collider with its scene's PhysicsWorld while enabled and takes it out again on
 * disable or destruction; shape changes only raise flags for the next ray cast.
 */
#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace platform {

Collider::Collider() : object(std::make_unique<btCollisionObject>()) {
    // The ray query gets from a Bullet object back to its collider through this pointer.
    object->setUserPointer(this);
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
}

Collider::~Collider() {
    if (world != nullptr) {
        world->Unregister(*this);
    }
}

void Collider::OnEnable() {
    GetScene().GetOrAddSystem<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (world != nullptr) {
        world->Unregister(*this);
    }
}

void Collider::OnDestroy() {
    OnDisable();
}

void Collider::MarkShapeChanged() {
    shapeChanged = true;
    if (world != nullptr) {
        world->MarkChanged();
    }
}

}  // namespace platform
