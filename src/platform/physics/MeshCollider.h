#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Mesh.h"
#include "platform/physics/Collider.h"

namespace platform {

/// A triangle mesh in the node's local frame, hit by rays on the front of its faces only (the side
/// its front normal Cross(b - a, c - a) points to). It can be given a new or an empty mesh at any time;
/// an empty mesh hits nothing.
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    /// The mesh as last given.
    [[nodiscard]] const Mesh& GetMesh() const { return mesh; }
    /// Takes a copy of `value` as the new shape. Triangles with an index outside the vertices or a
    /// non-finite corner are left out (with a warning), as is a last incomplete index triple.
    void SetMesh(const Mesh& value);

protected:
    btCollisionShape* UpdateShape(const Vec3& worldScale) override;
    [[nodiscard]] std::optional<double> IntersectRay(const Vec3& origin, const Vec3& direction,
                                                     double maxDistance) const override;

private:
    struct Shape;

    Mesh mesh;
    std::vector<std::int32_t> usableTriangles;  ///< Index triples of `mesh` that make a shape.
    bool meshChanged = true;                    ///< The Bullet shape has to be built anew.
    std::unique_ptr<Shape> shape;               ///< Null while there is nothing to hit.
};

}  // namespace platform
