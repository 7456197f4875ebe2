#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vec3.h"

namespace platform {

/// Triangle mesh data: positions in the owner's local frame, three indices per triangle. A face is
/// front-facing when its corners appear clockwise seen from the front (left-handed scene axes),
/// i.e. its front normal is Cross(b - a, c - a).
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;  ///< Empty or one per vertex.
    std::vector<std::int32_t> triangles;

    [[nodiscard]] bool Empty() const { return vertices.empty() || triangles.empty(); }
    void Clear() {
        vertices.clear();
        normals.clear();
        triangles.clear();
    }
};

}  // namespace platform
