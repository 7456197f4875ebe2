#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/physics/MeshCollider.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace roomevac {

class Rewindable;

/// The pick target of a recorded path: holds the mesh collider of the trail tube node and takes the
/// tube's data. A ray hit on the collider leads through `rewindable` to the recorder. The tube is not
/// drawn; the visible path is the recorder's trail renderer.
class TrailMesh : public platform::Component {
public:
    platform::Handle<Rewindable> rewindable;                ///< The recorder that created this node.
    platform::Handle<platform::MeshCollider> meshCollider;  ///< The collider on the same node.

    /// The collider takes the tube: world positions used as its own coordinates (the node stands at
    /// the world origin unturned) and three indices per triangle.
    void ApplyMeshData(const std::vector<platform::Vec3>& vertices,
                       const std::vector<std::int32_t>& triangles);
    /// The collider takes a new, empty mesh: nothing to hit.
    void ClearMesh();

protected:
    void Awake() override;
};

}  // namespace roomevac
