/*
 * Switches between a shared mesh and an own one, raising the revision on each path.
 */
#include "platform/render/MeshFilter.h"

#include <utility>

namespace platform {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> value) {
    mesh = std::move(value);
    ownMesh = false;
    ++revision;
}

void MeshFilter::SetMesh(Mesh value) {
    mesh = std::make_shared<Mesh>(std::move(value));
    ownMesh = true;
    ++revision;
}

// Edits made later through a kept reference do not raise the revision; call again for them.
Mesh& MeshFilter::GetMesh() {
    if (!ownMesh) {
        mesh = std::make_shared<Mesh>(mesh ? *mesh : Mesh{});
        ownMesh = true;
    }
    // The caller may change the mesh in place.
    ++revision;
    return *mesh;
}

}  // namespace platform
