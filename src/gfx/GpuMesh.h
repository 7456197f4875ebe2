#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Mesh.h"
#include "platform/math/Vec3.h"

namespace gfx {

/// A triangle mesh uploaded to the GPU: positions and normals, indexed triangles. Made, filled and
/// drawn in one GL context.
class GpuMesh {
public:
    GpuMesh();
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    /// Replaces the content with `mesh`. Triangles with an index outside the vertices are left out, and
    /// missing normals (none, or not one per vertex) are made from the faces.
    void Upload(const platform::Mesh& mesh);
    /// Binds the vertex array; instance attributes are then set up by the caller.
    void Bind() const;
    /// Draws `instances` copies with the bound program and vertex array.
    void DrawInstanced(int instances) const;
    [[nodiscard]] bool IsEmpty() const { return indexCount == 0; }
    /// Centre of the vertices' bounding box, in the mesh's own frame.
    [[nodiscard]] const platform::Vec3& GetCentre() const { return centre; }
    /// The radius of the round sphere about its origin that the mesh is, or 0 (RoundSphereRadius).
    [[nodiscard]] float GetSphereRadius() const { return sphereRadius; }

    /// One normal per vertex: `mesh.normals` when it has one per vertex, else the area-weighted
    /// normals of the front faces meeting at each vertex.
    [[nodiscard]] static std::vector<platform::Vec3> VertexNormals(const platform::Mesh& mesh);
    /// The triangles' indices, leaving out every triangle with an index outside the vertices.
    [[nodiscard]] static std::vector<std::uint32_t> TriangleIndices(const platform::Mesh& mesh);

private:
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;
    int indexCount = 0;
    platform::Vec3 centre;
    float sphereRadius = 0.0F;
};

}  // namespace gfx
