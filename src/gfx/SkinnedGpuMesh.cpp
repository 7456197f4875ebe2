/*
 * Uploads a rest shape for skinning on the GPU and draws copies of it. The constructor does the
 * work in one go: it interleaves positions, normals and bone influences, measures the bounding
 * centre and radius, then records buffers and attribute layout in a vertex array. Drawing is Bind,
 * then the caller's instance attributes, then DrawInstanced, which relies on that vertex array
 * still being bound.
 */
#include "gfx/SkinnedGpuMesh.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <epoxy/gl.h>

#include "gfx/GpuMesh.h"

namespace gfx {
namespace {

using platform::Vec3;

// Fourteen tightly packed floats, 56 bytes, matching attribute locations 0 to 3 of the skinning
// shader. Bone indices travel as floats, and the shader rounds them back to integers.
struct SkinnedVertex {
    float position[3];
    float normal[3];
    float bones[4];  // bone indices; -1 for an unused slot
    float weights[4];
};

}  // namespace

SkinnedGpuMesh::SkinnedGpuMesh(const platform::Mesh& mesh, const std::vector<platform::BoneWeight>* weights) {
    const std::size_t count = mesh.vertices.size();
    const std::vector<Vec3> normals = GpuMesh::VertexNormals(mesh);
    std::vector<SkinnedVertex> vertices(count);
    // The box starts inside out, so the first vertex sets both corners.
    constexpr float BIG = std::numeric_limits<float>::max();
    Vec3 low{BIG, BIG, BIG};
    Vec3 high{-BIG, -BIG, -BIG};
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3& p = mesh.vertices[i];
        SkinnedVertex& v = vertices[i];
        v = {{p.x, p.y, p.z}, {normals[i].x, normals[i].y, normals[i].z}, {-1.0F, -1.0F, -1.0F, -1.0F}, {}};
        if (weights != nullptr && i < weights->size()) {
            const platform::BoneWeight& influence = (*weights)[i];
            for (std::size_t slot = 0; slot < 4; ++slot) {
                // An unused slot needs its weight zeroed as well as its index set to -1: the
                // shader's int(-1 + 0.5) truncates to bone 0, and only the zero weight keeps that
                // bone out of the blend.
                const bool used = influence.weight[slot] > 0.0F && influence.boneIndex[slot] >= 0;
                v.bones[slot] = used ? static_cast<float>(influence.boneIndex[slot]) : -1.0F;
                v.weights[slot] = used ? influence.weight[slot] : 0.0F;
                // Once one vertex uses the third or fourth slot, the count stays 4 for the whole
                // mesh.
                slots = used && slot >= 2 ? 4 : slots;
            }
        }
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    centre = count > 0 ? (low + high) * 0.5F : Vec3::Zero();
    // A second pass, since the centre is known only once the box is complete. Vertices at x = 0
    // and x = 4 alone give centre 2 and radius 2. The radius covers the rest shape, not bent
    // poses.
    for (const Vec3& p : mesh.vertices) {
        radius = std::max(radius, Vec3::Distance(p, centre));
    }

    const std::vector<std::uint32_t> indices = GpuMesh::TriangleIndices(mesh);
    indexCount = static_cast<int>(indices.size());

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    // The vertex array has to be bound first, because it records the index buffer binding and,
    // with each attribute pointer, the vertex buffer bound at that moment.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SkinnedVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    constexpr auto STRIDE = static_cast<GLsizei>(sizeof(SkinnedVertex));
    const auto attribute = [](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, STRIDE, reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(SkinnedVertex, position));
    attribute(1, 3, offsetof(SkinnedVertex, normal));
    attribute(2, 4, offsetof(SkinnedVertex, bones));
    attribute(3, 4, offsetof(SkinnedVertex, weights));
    // Unbinding keeps later buffer or attribute calls from altering this vertex array.
    glBindVertexArray(0);
}

SkinnedGpuMesh::~SkinnedGpuMesh() {
    glDeleteBuffers(1, &indexBuffer);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
}

void SkinnedGpuMesh::Bind() const {
    glBindVertexArray(vertexArray);
}

void SkinnedGpuMesh::DrawInstanced(int instances) const {
    if (indexCount > 0 && instances > 0) {
        // The null pointer is a byte offset, the start of the index buffer held by the vertex
        // array.
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, instances);
    }
}

}  // namespace gfx
