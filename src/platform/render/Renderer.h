#pragma once

#include <memory>
#include <utility>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace platform {

/// Base of every component that draws something. The shared material may be used by many renderers;
/// `GetMaterial` gives this renderer's own copy, made on first access, so a colour change never
/// reaches the shared one.
class Renderer : public Component {
public:
    [[nodiscard]] const std::shared_ptr<Material>& GetSharedMaterial() const { return sharedMaterial; }
    /// Replaces the material; a later GetMaterial copies the new one.
    void SetSharedMaterial(std::shared_ptr<Material> material) {
        sharedMaterial = std::move(material);
        ownMaterial.reset();
    }
    /// This renderer's own material copy (made from the shared one on first access).
    Material& GetMaterial() {
        if (!ownMaterial) {
            ownMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
            sharedMaterial = ownMaterial;
        }
        return *ownMaterial;
    }
    /// The same own copy as a shared handle, so that it can be kept and drawn again later
    /// (SetSharedMaterial with it) after another material was shown for a while.
    std::shared_ptr<Material> GetOwnMaterial() {
        GetMaterial();
        return ownMaterial;
    }
    [[nodiscard]] bool HasOwnMaterial() const { return ownMaterial != nullptr; }
    /// What gets drawn: the own copy if there is one, else the shared material (may be null).
    [[nodiscard]] const Material* GetDrawnMaterial() const { return sharedMaterial.get(); }

private:
    std::shared_ptr<Material> sharedMaterial;
    std::shared_ptr<Material> ownMaterial;
};

}  // namespace platform
