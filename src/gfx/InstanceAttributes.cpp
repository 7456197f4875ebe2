/*
 * Describes to GL how the per-copy records in a buffer feed the vertex shader, with each attribute
 * advancing once per copy instead of once per vertex. Both functions change the vertex array and
 * refer to the array buffer bound at the time of the call, so both must be bound first.
 */
#include "gfx/InstanceAttributes.h"

#include <epoxy/gl.h>

#include "gfx/CollectedFrame.h"

namespace gfx {

void PointMeshInstances(std::size_t first) {
    constexpr auto STRIDE = static_cast<GLsizei>(sizeof(MeshInstance));
    // The start copy goes into the pointers, so a plain instanced draw begins at it.
    const std::size_t base = first * sizeof(MeshInstance);
    // A matrix takes one location per column. These offsets count from the start of the record, so
    // the matrix has to stay MeshInstance's first member.
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(4 + column);
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, STRIDE,
                              reinterpret_cast<const void*>(base + column * sizeof(glm::vec4)));
        glVertexAttribDivisor(4 + column, 1);
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<const void*>(base + offsetof(MeshInstance, color)));
    glVertexAttribDivisor(8, 1);
}

void PointSkinInstances(std::size_t first) {
    constexpr auto STRIDE = static_cast<GLsizei>(sizeof(SkinInstance));
    const std::size_t base = first * sizeof(SkinInstance);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<const void*>(base + offsetof(SkinInstance, color)));
    glVertexAttribDivisor(4, 1);
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<const void*>(base + offsetof(SkinInstance, palette)));
    glVertexAttribDivisor(5, 1);
}

}  // namespace gfx
