/*
 * Places the copies through the node's transform: positions go through TransformPoint one by one,
 * while a single scale serves them all. The mesh pointer is borrowed from the MeshFilter, so it
 * should be fetched again after a mesh change.
 */
#include "platform/render/InstancedMeshRenderer.h"

#include "platform/render/MeshFilter.h"
#include "platform/scene/Node.h"

namespace platform {

Vec3 InstancedMeshRenderer::GetInstanceWorldPosition(std::size_t index) const {
    return GetNode().TransformPoint(index < positions.size() ? positions[index] : Vec3::Zero());
}

Vec3 InstancedMeshRenderer::GetInstanceWorldScale() const {
    return GetNode().GetLossyScale() * instanceScale;
}

const Mesh* InstancedMeshRenderer::GetDrawnMesh() const {
    const auto* filter = GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->GetSharedMesh() || filter->GetSharedMesh()->Empty()) {
        return nullptr;
    }
    return filter->GetSharedMesh().get();
}

}  // namespace platform
