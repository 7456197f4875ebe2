/*
 * Passes ray queries on to the scene's PhysicsWorld; a scene without one gives no hit.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace platform {

std::optional<RaycastHit> Physics::Raycast(const Scene& scene, const Vec3& origin, const Vec3& direction,
                                           std::uint32_t layerMask) {
    PhysicsWorld* world = scene.GetSystem<PhysicsWorld>();
    if (world == nullptr) {
        return std::nullopt;
    }
    return world->Raycast(origin, direction, layerMask);
}

bool Physics::IsInLayerMask(int layer, std::uint32_t layerMask) {
    // The cast to unsigned comes before the modulo, so that a negative layer still gives a valid
    // shift: -1 becomes 4294967295, which is bit 31.
    const auto bit = static_cast<std::uint32_t>(layer) % 32U;
    return ((layerMask >> bit) & 1U) != 0U;
}

}  // namespace platform
