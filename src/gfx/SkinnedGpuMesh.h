#pragma once

#include <vector>

#include "platform/math/Mesh.h"
#include "platform/math/Vec3.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace gfx {

/// A skinned figure's rest shape uploaded once: positions, normals, up to four bone indices and
/// weights per vertex, indexed triangles. The vertex shader bends it with each copy's bone matrices.
class SkinnedGpuMesh {
public:
    /// Uploads `mesh` with `weights` (one per vertex; vertices without one keep their rest shape).
    SkinnedGpuMesh(const platform::Mesh& mesh, const std::vector<platform::BoneWeight>* weights);
    ~SkinnedGpuMesh();
    SkinnedGpuMesh(const SkinnedGpuMesh&) = delete;
    SkinnedGpuMesh& operator=(const SkinnedGpuMesh&) = delete;

    /// Binds the vertex array; instance attributes are then set up by the caller.
    void Bind() const;
    /// Draws `instances` copies with the bound program and vertex array.
    void DrawInstanced(int instances) const;
    [[nodiscard]] bool IsEmpty() const { return indexCount == 0; }
    /// Centre of the rest shape's bounding box, in the mesh's own frame.
    [[nodiscard]] const platform::Vec3& GetCentre() const { return centre; }
    /// Farthest rest vertex from the centre, in the mesh's own frame.
    [[nodiscard]] float GetRadius() const { return radius; }
    /// Bone slots any vertex uses: 2 when the last two are empty everywhere, else 4.
    [[nodiscard]] int GetSlots() const { return slots; }

private:
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;
    int indexCount = 0;
    int slots = 2;
    platform::Vec3 centre;
    float radius = 0.0F;
};

}  // namespace gfx
