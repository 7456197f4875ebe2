#include "rewind/MeshClone.h"

#include <utility>

#include "platform/math/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Node.h"

namespace roomevac {

namespace {

// The humanoid look has two skinned meshes: the body surface, then the joints.
constexpr std::size_t BODY = 0;
constexpr std::size_t JOINTS = 1;

/// Bakes the present pose of `skinned` in world size, relative to its node's position and rotation only:
/// a ghost at scale 1 standing where the character stands then shows the character's own size.
platform::Mesh BakeWorldSized(const platform::SkinnedMeshRenderer& skinned) {
    platform::Mesh baked;
    skinned.BakeMesh(baked, true);
    return baked;
}

/// `target` draws its own copy of what `source` draws now; returns that copy.
platform::Material& CopyMaterial(platform::Renderer& target, const platform::Renderer& source) {
    // The copy is made on first access to the own material, so the source's material never changes.
    target.SetSharedMaterial(source.GetSharedMaterial());
    return target.GetMaterial();
}

}  // namespace

void MeshClone::CopyMeshes(platform::Node& source) {
    switch (cloneType) {
        case MeshCloneType::humanoid:
            CopyMeshesHumanoid(source);
            break;
        case MeshCloneType::sphere:
            CopyMeshesSphere(source);
            break;
    }
}

void MeshClone::ApplyOpacity(float opacity, float opaqueThreshold,
                             const std::shared_ptr<platform::Material>& defaultMaterial,
                             const std::shared_ptr<platform::Material>& transparentMaterial) {
    switch (cloneType) {
        case MeshCloneType::humanoid:
            ApplyOpacityHumanoid(opacity, opaqueThreshold, defaultMaterial, transparentMaterial);
            break;
        case MeshCloneType::sphere:
            ApplyOpacitySphere(opacity, opaqueThreshold, defaultMaterial, transparentMaterial);
            break;
    }
}

void MeshClone::CopyMeshesHumanoid(platform::Node& source) {
    const std::vector<platform::MeshFilter*> filters =
        GetNode().GetComponentsInChildren<platform::MeshFilter>(false);
    const std::vector<platform::MeshRenderer*> renderers =
        GetNode().GetComponentsInChildren<platform::MeshRenderer>(false);
    cloneMeshRenderers.assign(renderers.begin(), renderers.end());
    const std::vector<platform::SkinnedMeshRenderer*> skinned =
        source.GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);

    // A template or figure with fewer parts copies what it has.
    for (const std::size_t part : {BODY, JOINTS}) {
        if (part >= skinned.size()) {
            break;
        }
        platform::Mesh baked = BakeWorldSized(*skinned[part]);
        if (platform::MeshRenderer* renderer = CloneRenderer(part)) {
            const platform::Material& copy = CopyMaterial(*renderer, *skinned[part]);
            if (part == BODY) {
                surfaceColor = copy.color;
            }
        }
        if (part < filters.size()) {
            filters[part]->SetMesh(std::move(baked));
        }
    }
}

void MeshClone::CopyMeshesSphere(platform::Node& source) {
    const std::vector<platform::MeshRenderer*> renderers =
        GetNode().GetComponentsInChildren<platform::MeshRenderer>(false);
    cloneMeshRenderers.assign(renderers.begin(), renderers.end());
    const platform::MeshRenderer* sphere = source.GetComponentInChildren<platform::MeshRenderer>(true);

    GetNode().SetLocalScale(source.GetLocalScale());
    platform::MeshRenderer* renderer = CloneRenderer(0);
    if (renderer != nullptr && sphere != nullptr) {
        surfaceColor = CopyMaterial(*renderer, *sphere).color;
    }
}

void MeshClone::ApplyOpacityHumanoid(float opacity, float opaqueThreshold,
                                     const std::shared_ptr<platform::Material>& defaultMaterial,
                                     const std::shared_ptr<platform::Material>& transparentMaterial) {
    ApplyOpacitySphere(opacity, opaqueThreshold, defaultMaterial, transparentMaterial);
    if (platform::MeshRenderer* joints = CloneRenderer(JOINTS)) {
        platform::Material& material = joints->GetMaterial();
        material.color = material.color.WithAlpha(opacity);
    }
}

void MeshClone::ApplyOpacitySphere(float opacity, float opaqueThreshold,
                                   const std::shared_ptr<platform::Material>& defaultMaterial,
                                   const std::shared_ptr<platform::Material>& transparentMaterial) {
    platform::MeshRenderer* renderer = CloneRenderer(0);
    if (renderer == nullptr) {
        return;
    }
    // The renderer's own copy takes the colour; the shared body materials never change.
    renderer->SetSharedMaterial(opacity >= opaqueThreshold ? defaultMaterial : transparentMaterial);
    surfaceColor = surfaceColor.WithAlpha(opacity);
    renderer->GetMaterial().color = surfaceColor;
}

platform::MeshRenderer* MeshClone::CloneRenderer(std::size_t index) const {
    return index < cloneMeshRenderers.size() ? cloneMeshRenderers[index].Get() : nullptr;
}

}  // namespace roomevac
