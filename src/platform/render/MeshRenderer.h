#pragma once

#include "platform/math/Mesh.h"
#include "platform/render/Renderer.h"

namespace platform {

/// Draws the mesh of the MeshFilter on the same node with this renderer's material.
class MeshRenderer : public Renderer {
public:
    /// The mesh to draw: that of the node's MeshFilter, or nullptr when there is none or it is empty.
    [[nodiscard]] const Mesh* GetDrawnMesh() const;
};

}  // namespace platform
