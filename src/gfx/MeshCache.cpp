/*
 * Maps an object's address to its GPU copy and decides when to upload again. Get uploads only on a
 * change, Stream on every call, and both mark the entry as used through Find. EndFrame advances
 * the frame counter and may destroy GpuMesh objects, so it needs the GL context current.
 */
#include "gfx/MeshCache.h"

#include "platform/render/MeshFilter.h"

namespace gfx {

MeshCache::Entry& MeshCache::Find(const std::shared_ptr<const void>& owner, bool& fresh) {
    Entry& entry = entries[owner.get()];
    // An address may be reused by a new object once the old one is gone.
    fresh = entry.mesh == nullptr || entry.owner.owner_before(owner) || owner.owner_before(entry.owner);
    if (fresh) {
        entry.owner = owner;
        // A reused address keeps the old GL buffers; only their content is replaced by the
        // caller's upload.
        if (entry.mesh == nullptr) {
            entry.mesh = std::make_unique<GpuMesh>();
        }
    }
    entry.lastUsedFrame = frame;
    return entry;
}

const GpuMesh* MeshCache::Get(const platform::MeshFilter& filter) {
    const std::shared_ptr<platform::Mesh>& mesh = filter.GetSharedMesh();
    if (mesh == nullptr || mesh->Empty()) {
        return nullptr;
    }
    bool fresh = false;
    Entry& entry = Find(mesh, fresh);
    // Shared meshes use the fixed revision 0, so filters with different revisions do not make each
    // other upload the same mesh again.
    const std::uint64_t revision = filter.HasOwnMesh() ? filter.GetRevision() : 0;
    if (fresh || entry.revision != revision || entry.vertexCount != mesh->vertices.size() ||
        entry.triangleCount != mesh->triangles.size()) {
        entry.mesh->Upload(*mesh);
        entry.revision = revision;
        entry.vertexCount = mesh->vertices.size();
        entry.triangleCount = mesh->triangles.size();
    }
    return entry.mesh.get();
}

const GpuMesh& MeshCache::Stream(const std::shared_ptr<const void>& owner, const platform::Mesh& mesh) {
    bool fresh = false;
    Entry& entry = Find(owner, fresh);
    entry.mesh->Upload(mesh);
    return *entry.mesh;
}

void MeshCache::EndFrame() {
    for (auto it = entries.begin(); it != entries.end();) {
        // An entry last used in frame 10 survives the call that ends frame 130 and goes in the one
        // that ends frame 131.
        if (it->second.owner.expired() || it->second.lastUsedFrame + KEEP_FRAMES < frame) {
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    ++frame;
}

}  // namespace gfx
