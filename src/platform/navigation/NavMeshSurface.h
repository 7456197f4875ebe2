#pragma once

#include "platform/scene/Component.h"

namespace platform {

class NavigationWorld;

/// Marks its node as the floor of the scene's navigation mesh: the mesh is built at the node's world height
/// before the first frame, and rebuilt when that height has changed and then held for one frame (a floor that
/// follows a hand is rebuilt once it is put down, not on every frame it moves). The node's x and z play no
/// part: the walkable area is the world's setting.
class NavMeshSurface : public Component {
protected:
    void Start() override;
    void Update() override;

private:
    float lastSeenHeight = 0.0F;

    [[nodiscard]] NavigationWorld& World() const;
};

}  // namespace platform
