/*
 * Turns a centre and a size into eight world corners, and tells the scene's navigation world when
 * the box starts and stops carving.
 */
#include "platform/navigation/NavMeshObstacle.h"

#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Scene.h"

namespace platform {

std::array<Vec3, 8> NavMeshObstacle::GetWorldCorners() const {
    const Node& node = GetNode();
    const Vec3 half = size * 0.5F;
    std::array<Vec3, 8> corners{};
    // Bits 0, 1 and 2 of the index pick the +x, +y and +z sides: i = 5 is (+x, -y, +z).
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec3 local{(i & 1U) != 0 ? half.x : -half.x, (i & 2U) != 0 ? half.y : -half.y,
                         (i & 4U) != 0 ? half.z : -half.z};
        corners[i] = node.TransformPoint(center + local);
    }
    return corners;
}

NavigationWorld& NavMeshObstacle::World() const {
    return GetScene().GetOrAddSystem<NavigationWorld>();
}

void NavMeshObstacle::OnEnable() {
    World().AddObstacle(*this);
}

void NavMeshObstacle::OnDisable() {
    World().RemoveObstacle(*this);
}

}  // namespace platform
