#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/Mesh.h"
#include "platform/scene/Component.h"

namespace platform {

/// Holds the mesh that a MeshRenderer on the same node draws, in the node's local frame. The mesh
/// may be shared by many filters (a template's mesh) or owned by this one (a baked copy).
class MeshFilter : public Component {
public:
    [[nodiscard]] const std::shared_ptr<Mesh>& GetSharedMesh() const { return mesh; }
    /// Shows a mesh that others may share; a later GetMesh copies it before any change.
    void SetSharedMesh(std::shared_ptr<Mesh> value);
    /// Takes `value` as this filter's own mesh, replacing (and releasing) the previous one.
    void SetMesh(Mesh value);
    /// This filter's own mesh, copied from the shared one on first access (an empty mesh if none).
    Mesh& GetMesh();
    [[nodiscard]] bool HasOwnMesh() const { return ownMesh; }
    /// Changes whenever another mesh is set or the own mesh is handed out for change; lets a drawer
    /// keep uploaded copies until then.
    [[nodiscard]] std::uint64_t GetRevision() const { return revision; }

private:
    std::shared_ptr<Mesh> mesh;
    bool ownMesh = false;
    std::uint64_t revision = 0;
};

}  // namespace platform
