#include "rewind/TrailMesh.h"

#include "platform/math/Mesh.h"
#include "platform/scene/Node.h"

namespace roomevac {

void TrailMesh::Awake() {
    // Before the node's first frame, and before any recorder can hand over a tube.
    meshCollider = GetComponent<platform::MeshCollider>();
    ClearMesh();
}

void TrailMesh::ApplyMeshData(const std::vector<platform::Vec3>& vertices,
                              const std::vector<std::int32_t>& triangles) {
    platform::MeshCollider* collider = meshCollider.Get();
    if (collider == nullptr) {
        return;
    }
    platform::Mesh mesh = collider->GetMesh();
    mesh.Clear();
    mesh.vertices = vertices;
    mesh.triangles = triangles;
    collider->SetMesh(mesh);
}

void TrailMesh::ClearMesh() {
    if (platform::MeshCollider* collider = meshCollider.Get()) {
        collider->SetMesh(platform::Mesh{});
    }
}

}  // namespace roomevac
