#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "gfx/GpuMesh.h"
#include "platform/math/Mesh.h"

namespace platform {
class MeshFilter;
}

namespace gfx {

/// Uploaded copies of the meshes drawn, kept while their mesh lives and is drawn now and then. A
/// shared mesh is uploaded once for every filter showing it; a filter's own mesh again whenever the
/// filter's revision (or the mesh's size) changes.
class MeshCache {
public:
    /// Frames an entry is kept without being drawn.
    static constexpr std::uint64_t KEEP_FRAMES = 120;

    /// The uploaded copy of the filter's mesh, or nullptr when it has none.
    const GpuMesh* Get(const platform::MeshFilter& filter);
    /// Uploads `mesh` as this frame's shape of `owner` (a mesh that changes every frame) and returns it.
    const GpuMesh& Stream(const std::shared_ptr<const void>& owner, const platform::Mesh& mesh);
    /// Ends a frame: drops the copies whose mesh or owner is gone or that were not drawn for a while.
    void EndFrame();

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        std::unique_ptr<GpuMesh> mesh;
        std::uint64_t revision = 0;
        std::size_t vertexCount = 0;
        std::size_t triangleCount = 0;
        std::uint64_t lastUsedFrame = 0;
    };

    std::unordered_map<const void*, Entry> entries;
    std::uint64_t frame = 0;

    Entry& Find(const std::shared_ptr<const void>& owner, bool& fresh);
};

}  // namespace gfx
