#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Mesh.h"
#include "platform/math/Vec3.h"
#include "platform/render/Renderer.h"

namespace platform {

/// Draws the mesh of the MeshFilter on the same node once per instance, with this renderer's material.
/// Each copy stands at its own position in the node's frame, unturned (the identity world rotation),
/// scaled by the node's world scale times `instanceScale`: many small copies of one shape at the cost
/// of a position each.
class InstancedMeshRenderer : public Renderer {
public:
    float instanceScale = 1.0F;  ///< Size of every copy relative to the node's world scale. [Limit: > 0]

    /// Adds a copy at `localPosition`, in the node's frame.
    void AddInstance(const Vec3& localPosition) { positions.push_back(localPosition); }
    /// Removes every copy; the room they took is kept for the next ones.
    void ClearInstances() {
        positions.clear();
        ++clears;
    }
    /// Counts the clears: copies are only ever appended between two, so a drawer that kept the first
    /// ones needs only the new ones.
    [[nodiscard]] std::uint64_t GetClearCount() const { return clears; }
    [[nodiscard]] std::size_t GetInstanceCount() const { return positions.size(); }
    [[nodiscard]] const std::vector<Vec3>& GetInstancePositions() const { return positions; }
    /// Where copy `index` stands in the world; an index outside the list gives the node's position.
    [[nodiscard]] Vec3 GetInstanceWorldPosition(std::size_t index) const;
    /// World scale of every copy.
    [[nodiscard]] Vec3 GetInstanceWorldScale() const;
    /// The mesh to draw: that of the node's MeshFilter, or nullptr when there is none or it is empty.
    [[nodiscard]] const Mesh* GetDrawnMesh() const;

private:
    std::vector<Vec3> positions;
    std::uint64_t clears = 0;
};

}  // namespace platform
