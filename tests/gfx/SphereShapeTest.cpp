/*
 * Checks RoundSphereRadius against a table of meshes: a finely divided closed sphere centred on
 * its own origin gives its radius, and the other meshes give 0. Moved and Open each spoil a good
 * sphere in one respect, so that such a row can fail for that reason alone.
 */
#include "gfx/SphereShape.h"

#include <gtest/gtest.h>

#include "platform/render/PrimitiveMeshes.h"

namespace gfx {
namespace {

using platform::Mesh;
using platform::Vec3;

// Takes the mesh by value, so the caller's mesh stays as it was.
Mesh Moved(Mesh mesh, const Vec3& by) {
    for (Vec3& p : mesh.vertices) {
        p += by;
    }
    return mesh;
}

Mesh Open(Mesh mesh) {
    mesh.triangles.resize(mesh.triangles.size() / 2);  // the faces of one half
    return mesh;
}

TEST(SphereShapeTest, FindsTheRadiusOfFineClosedSpheresAboutTheOriginOnly) {
    const struct {
        const char* what;
        Mesh mesh;
        float radius;
    } cases[] = {
        {"the shapes' sphere", platform::MakeSphereMesh(), 0.5F},
        {"a larger one", platform::MakeSphereMesh(2.0F, 32, 16), 2.0F},
        {"facets that show", platform::MakeSphereMesh(0.5F, 6, 3), 0.0F},
        {"off its origin", Moved(platform::MakeSphereMesh(), {0.1F, 0.0F, 0.0F}), 0.0F},
        {"open", Open(platform::MakeSphereMesh()), 0.0F},
        {"a box", platform::MakeBoxMesh(), 0.0F},
        {"a capsule", platform::MakeCapsuleMesh(), 0.0F},
        {"nothing", Mesh{}, 0.0F},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(RoundSphereRadius(c.mesh), c.radius, 1e-4F) << c.what;
    }
}

}  // namespace
}  // namespace gfx
