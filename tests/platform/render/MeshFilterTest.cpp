/*
 * Checks when a mesh filter shares a mesh and when it holds its own. Asking for the mesh to change
 * it first makes a private copy, and the revision number tells others that the content may differ.
 */
#include "platform/render/MeshFilter.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

Mesh Triangle() {
    return {{Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 0, 0}}, {}, {0, 1, 2}};
}

TEST(MeshFilter, OwnMeshIsCopiedFromTheSharedOneBeforeAnyChange) {
    Scene scene;
    auto& filter = scene.CreateNode("filter").AddComponent<MeshFilter>();
    const auto shared = std::make_shared<Mesh>(Triangle());
    filter.SetSharedMesh(shared);
    EXPECT_EQ(filter.GetSharedMesh(), shared);
    EXPECT_FALSE(filter.HasOwnMesh());

    // Tests compare revisions only for being different, so the size of the step is left open.
    const auto before = filter.GetRevision();
    filter.GetMesh().vertices[0] = {5, 5, 5};
    // The test still holds the shared mesh, so it can confirm that the edit went to the copy.
    EXPECT_EQ(shared->vertices[0], Vec3(0, 0, 0));
    EXPECT_EQ(filter.GetSharedMesh()->vertices[0], Vec3(5, 5, 5));
    EXPECT_TRUE(filter.HasOwnMesh());
    EXPECT_NE(filter.GetRevision(), before);
}

TEST(MeshFilter, SetMeshReplacesWithAnOwnedMesh) {
    Scene scene;
    auto& filter = scene.CreateNode("filter").AddComponent<MeshFilter>();
    filter.SetSharedMesh(std::make_shared<Mesh>());
    const auto before = filter.GetRevision();
    filter.SetMesh(Triangle());
    EXPECT_TRUE(filter.HasOwnMesh());
    EXPECT_NE(filter.GetRevision(), before);
    ASSERT_TRUE(filter.GetSharedMesh());
    EXPECT_EQ(filter.GetSharedMesh()->triangles.size(), 3U);
    // Changing the own mesh in place keeps it the same mesh.
    const Mesh* owned = filter.GetSharedMesh().get();
    filter.GetMesh().triangles.clear();
    EXPECT_EQ(filter.GetSharedMesh().get(), owned);
    EXPECT_TRUE(owned->Empty());
}

}  // namespace
}  // namespace platform
