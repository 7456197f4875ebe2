/*
 * Checks that a renderer draws the mesh of the filter on its own node, and nothing while that mesh
 * is absent or empty.
 */
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include "platform/render/MeshFilter.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

TEST(MeshRenderer, DrawsTheFilterMeshOfItsNodeWhenThereIsOne) {
    Scene scene;
    Node& node = scene.CreateNode("box");
    auto& renderer = node.AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer.GetDrawnMesh(), nullptr);

    // The filter arrives after the renderer, so it must be looked up later than the renderer's
    // creation.
    auto& filter = node.AddComponent<MeshFilter>();
    EXPECT_EQ(renderer.GetDrawnMesh(), nullptr);
    filter.SetMesh(Mesh{});
    EXPECT_EQ(renderer.GetDrawnMesh(), nullptr);  // empty meshes draw nothing

    filter.SetMesh(MakeBoxMesh());
    EXPECT_EQ(renderer.GetDrawnMesh(), filter.GetSharedMesh().get());
}

}  // namespace
}  // namespace platform
