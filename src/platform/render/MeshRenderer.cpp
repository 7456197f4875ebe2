/*
 * Looks the mesh up through the node's MeshFilter on each call, so a replaced mesh is picked up
 * without caching.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/MeshFilter.h"

namespace platform {

const Mesh* MeshRenderer::GetDrawnMesh() const {
    const auto* filter = GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->GetSharedMesh() || filter->GetSharedMesh()->Empty()) {
        return nullptr;
    }
    return filter->GetSharedMesh().get();
}

}  // namespace platform
