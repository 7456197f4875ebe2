/*
 * Watches its node's height and has the navigation world build the mesh there once the height has
 * settled.
 */
#include "platform/navigation/NavMeshSurface.h"

#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Scene.h"

namespace platform {

NavigationWorld& NavMeshSurface::World() const {
    return GetScene().GetOrAddSystem<NavigationWorld>();
}

void NavMeshSurface::Start() {
    lastSeenHeight = GetNode().GetPosition().y;
    World().BuildAt(lastSeenHeight);
}

void NavMeshSurface::Update() {
    const float height = GetNode().GetPosition().y;
    NavigationWorld& world = World();
    // Two equal readings in a row mean the node rests; a moving floor only updates lastSeenHeight.
    if (height == lastSeenHeight && (!world.IsBuilt() || height != world.GetFloorHeight())) {
        world.BuildAt(height);
    }
    lastSeenHeight = height;
}

}  // namespace platform
