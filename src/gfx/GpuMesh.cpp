/*
 * Turns a mesh's vertices, normals and triangles into one interleaved vertex buffer and one index
 * buffer, tied together by a vertex array. The constructor fixes the attribute layout once, and
 * Upload only replaces the contents of the same two buffers, so the layout stays valid. Upload
 * gets its data from VertexNormals and TriangleIndices, which apply the same index check. Drawing
 * takes Bind first and DrawInstanced after it, as the latter relies on whatever vertex array is
 * bound.
 */
#include "gfx/GpuMesh.h"

#include <algorithm>
#include <limits>

#include <epoxy/gl.h>

#include "gfx/SphereShape.h"

namespace gfx {
namespace {

using platform::Vec3;

// The sign is tested before the cast because -1 as a std::size_t is the largest value. With 4
// vertices, 0 to 3 pass while -1 and 4 fail.
bool IsValidIndex(std::int32_t index, std::size_t vertexCount) {
    return index >= 0 && static_cast<std::size_t>(index) < vertexCount;
}

}  // namespace

GpuMesh::GpuMesh() {
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The vertex array remembers this binding, so it has to be made while the vertex array is
    // bound; Upload counts on it and never binds the index buffer itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // Six floats of 4 bytes make a stride of 24, with the normal starting 12 bytes in.
    constexpr GLsizei STRIDE = 6 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, STRIDE, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, STRIDE, reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &indexBuffer);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
}

std::vector<Vec3> GpuMesh::VertexNormals(const platform::Mesh& mesh) {
    const std::size_t count = mesh.vertices.size();
    if (mesh.normals.size() == count) {
        return mesh.normals;
    }
    std::vector<Vec3> normals(count);
    // Testing t + 2 skips a trailing incomplete triple: with 7 indices, the last t used is 3 and
    // the seventh index is ignored.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::int32_t a = mesh.triangles[t];
        const std::int32_t b = mesh.triangles[t + 1];
        const std::int32_t c = mesh.triangles[t + 2];
        if (!IsValidIndex(a, count) || !IsValidIndex(b, count) || !IsValidIndex(c, count)) {
            continue;
        }
        const Vec3& pa = mesh.vertices[static_cast<std::size_t>(a)];
        // The cross product's length is twice the face area: larger faces weigh more.
        const Vec3 face = Vec3::Cross(mesh.vertices[static_cast<std::size_t>(b)] - pa,
                                      mesh.vertices[static_cast<std::size_t>(c)] - pa);
        normals[static_cast<std::size_t>(a)] += face;
        normals[static_cast<std::size_t>(b)] += face;
        normals[static_cast<std::size_t>(c)] += face;
    }
    for (Vec3& normal : normals) {
        normal = normal.Normalized();
    }
    return normals;
}

void GpuMesh::Upload(const platform::Mesh& mesh) {
    const std::size_t count = mesh.vertices.size();
    const std::vector<Vec3> normals = VertexNormals(mesh);
    std::vector<float> vertexData;
    vertexData.reserve(count * 6);
    constexpr float BIG = std::numeric_limits<float>::max();
    // The box starts inside out so that the first vertex sets both corners; -BIG is needed because
    // the float type's min() is a tiny positive number.
    Vec3 low{BIG, BIG, BIG};
    Vec3 high{-BIG, -BIG, -BIG};
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3& p = mesh.vertices[i];
        vertexData.insert(vertexData.end(), {p.x, p.y, p.z, normals[i].x, normals[i].y, normals[i].z});
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // Without vertices the box is still inside out, hence the separate zero. Vertices that no
    // triangle uses count too.
    centre = count > 0 ? (low + high) * 0.5F : Vec3::Zero();
    sphereRadius = RoundSphereRadius(mesh);

    const std::vector<std::uint32_t> indices = GpuMesh::TriangleIndices(mesh);
    indexCount = static_cast<int>(indices.size());

    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexData.size() * sizeof(float)),
                 vertexData.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void GpuMesh::Bind() const {
    glBindVertexArray(vertexArray);
}

void GpuMesh::DrawInstanced(int instances) const {
    if (indexCount > 0 && instances > 0) {
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, instances);
    }
}

std::vector<std::uint32_t> GpuMesh::TriangleIndices(const platform::Mesh& mesh) {
    const std::size_t count = mesh.vertices.size();
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.triangles.size());
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::int32_t a = mesh.triangles[t];
        const std::int32_t b = mesh.triangles[t + 1];
        const std::int32_t c = mesh.triangles[t + 2];
        // One bad index drops the whole triple, so the list stays a multiple of three; kept
        // indices need no renumbering because Upload stores every vertex.
        if (IsValidIndex(a, count) && IsValidIndex(b, count) && IsValidIndex(c, count)) {
            indices.insert(indices.end(), {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                                           static_cast<std::uint32_t>(c)});
        }
    }
    return indices;
}

}  // namespace gfx
