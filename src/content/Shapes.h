#pragma once

#include <memory>
#include <string>

#include "platform/math/Mesh.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/render/Material.h"
#include "platform/scene/Node.h"

namespace roomevac {

/// Visual building blocks of the scene content: child nodes that draw a primitive mesh. Meshes are
/// made once and shared by every node that shows them.
class Shapes {
public:
    Shapes() = delete;

    /// The unit meshes (box edge 1, sphere and cylinder diameter 1, cylinder height 1).
    [[nodiscard]] static const std::shared_ptr<platform::Mesh>& UnitBox();
    [[nodiscard]] static const std::shared_ptr<platform::Mesh>& UnitSphere();
    [[nodiscard]] static const std::shared_ptr<platform::Mesh>& UnitCylinder();

    /// A child of `parent` at local `center` whose local scale stretches `mesh` to `size`.
    static platform::Node& Add(platform::Node& parent, std::string name,
                               const std::shared_ptr<platform::Mesh>& mesh, const platform::Vec3& center,
                               const platform::Vec3& size,
                               const std::shared_ptr<platform::Material>& material,
                               const platform::Quat& rotation = platform::Quat::Identity());
    static platform::Node& AddBox(platform::Node& parent, std::string name, const platform::Vec3& center,
                                  const platform::Vec3& size,
                                  const std::shared_ptr<platform::Material>& material,
                                  const platform::Quat& rotation = platform::Quat::Identity()) {
        return Add(parent, std::move(name), UnitBox(), center, size, material, rotation);
    }
    /// A mesh filter and a mesh renderer on `node` itself.
    static void Draw(platform::Node& node, const std::shared_ptr<platform::Mesh>& mesh,
                     const std::shared_ptr<platform::Material>& material);
};

}  // namespace roomevac
