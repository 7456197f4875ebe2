#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace platform {
class Node;
}

namespace roomevac {

/// A ghost: a static copy of a character's body, on the root node of a ghost template. The copy takes
/// the character's present pose (humanoid: its baked skinned meshes) and its colours; the ghost owns
/// the meshes and material copies made for it, and each new copy releases the previous ones.
class MeshClone : public platform::Component {
public:
    /// What the ghost copies.
    enum class MeshCloneType : std::int32_t {
        humanoid = 0,  ///< The skinned human figure: body surface, then joints.
        sphere = 1,    ///< The sphere look.
    };

    MeshCloneType cloneType = MeshCloneType::humanoid;  ///< Set on the template.
    /// The ghost's own mesh renderers, looked up at each copy, in hierarchy order.
    std::vector<platform::Handle<platform::MeshRenderer>> cloneMeshRenderers;
    platform::Rgba surfaceColor;  ///< Colour of the first copied material; its alpha becomes the opacity.

    /// Copies the body of `source` (a character's root node) in its present pose.
    void CopyMeshes(platform::Node& source);
    /// Draws the ghost at `opacity`: the first renderer with `defaultMaterial` from `opaqueThreshold` on,
    /// else with `transparentMaterial`, in `surfaceColor` with `opacity` as its alpha.
    void ApplyOpacity(float opacity, float opaqueThreshold,
                      const std::shared_ptr<platform::Material>& defaultMaterial,
                      const std::shared_ptr<platform::Material>& transparentMaterial);

private:
    void CopyMeshesHumanoid(platform::Node& source);
    void CopyMeshesSphere(platform::Node& source);
    void ApplyOpacityHumanoid(float opacity, float opaqueThreshold,
                              const std::shared_ptr<platform::Material>& defaultMaterial,
                              const std::shared_ptr<platform::Material>& transparentMaterial);
    void ApplyOpacitySphere(float opacity, float opaqueThreshold,
                            const std::shared_ptr<platform::Material>& defaultMaterial,
                            const std::shared_ptr<platform::Material>& transparentMaterial);
    /// Renderer `index` of `cloneMeshRenderers`, or nullptr when the ghost has none there.
    [[nodiscard]] platform::MeshRenderer* CloneRenderer(std::size_t index) const;
};

}  // namespace roomevac
