#pragma once

#include <array>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

namespace platform {

class NavigationWorld;

/// A box that the navigation mesh keeps agents out of, carved into the mesh while the component is enabled
/// on an active node. The box follows its node's world pose and scale (and the fields below) every frame;
/// a box turned about any axis carves the floor under its whole vertical projection, grown by the agent
/// radius. A box wholly above the agents' heads or below the floor carves nothing.
class NavMeshObstacle : public Component {
public:
    /// Centre of the box in the node's frame (scaled with the node), metres.
    Vec3 center{0.0F, 0.5F, 0.0F};
    /// Edge lengths of the box in the node's frame (scaled with the node), metres. [Limit: >= 0]
    Vec3 size = Vec3::One();

    /// The box's eight corners in world space.
    [[nodiscard]] std::array<Vec3, 8> GetWorldCorners() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    [[nodiscard]] NavigationWorld& World() const;
};

}  // namespace platform
