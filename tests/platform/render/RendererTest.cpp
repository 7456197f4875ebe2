/*
 * Checks how a renderer chooses between a shared material and its own copy. The first call to
 * GetMaterial makes the copy, and from then on the renderer draws it until SetSharedMaterial puts
 * another material in its place. The tests edit through one renderer, then compare addresses and
 * colours with the shared object to see who was affected.
 */
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr Rgba RED{1, 0, 0, 1};
constexpr Rgba BLUE{0, 0, 1, 0.5F};
constexpr Rgba GREEN{0, 1, 0, 1};

struct RendererFixture : ::testing::Test {
    // Must stay the first member: members are initialised in declaration order, and the two
    // renderer references come from this scene.
    Scene scene;
    std::shared_ptr<Material> shared = std::make_shared<Material>(Material{"body", RED});
    Renderer& first = scene.CreateNode("first").AddComponent<MeshRenderer>();
    Renderer& second = scene.CreateNode("second").AddComponent<MeshRenderer>();

    void SetUp() override {
        first.SetSharedMaterial(shared);
        second.SetSharedMaterial(shared);
    }
};

TEST_F(RendererFixture, ColourChangesReachOnlyTheRenderersOwnCopy) {
    first.GetMaterial().color = BLUE;
    first.GetMaterial().kind = Material::Kind::transparent;

    EXPECT_EQ(shared->color, RED);
    EXPECT_EQ(shared->kind, Material::Kind::opaque);
    // Comparing addresses shows that the second renderer still draws the shared object itself, not
    // an equal copy.
    EXPECT_EQ(second.GetDrawnMaterial(), shared.get());
    ASSERT_NE(first.GetDrawnMaterial(), nullptr);
    EXPECT_EQ(first.GetDrawnMaterial()->color, BLUE);
    EXPECT_EQ(first.GetDrawnMaterial()->name, "body");
    // Later accesses reach the same copy instead of copying the shared material again.
    EXPECT_EQ(&first.GetMaterial(), first.GetDrawnMaterial());
    EXPECT_EQ(first.GetMaterial().color, BLUE);
    EXPECT_FALSE(second.HasOwnMaterial());
}

TEST_F(RendererFixture, KeptOwnCopyCanBeDrawnAgainAfterAnotherMaterial) {
    first.GetMaterial().color = BLUE;
    // The shared pointer keeps the copy alive while the renderer draws another material.
    const std::shared_ptr<Material> kept = first.GetOwnMaterial();
    const auto highlight = std::make_shared<Material>(Material{"highlight", GREEN});

    first.SetSharedMaterial(highlight);
    EXPECT_EQ(first.GetDrawnMaterial(), highlight.get());
    first.GetMaterial().color.a = 0.25F;  // a copy of the highlight, not the highlight itself
    EXPECT_EQ(highlight->color, GREEN);

    first.SetSharedMaterial(kept);
    EXPECT_EQ(first.GetDrawnMaterial(), kept.get());
    EXPECT_EQ(first.GetDrawnMaterial()->color, BLUE);
}

TEST(Renderer, WithoutSharedMaterialTheOwnCopyIsADefaultMaterial) {
    Scene scene;
    auto& renderer = scene.CreateNode("plain").AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer.GetDrawnMaterial(), nullptr);
    renderer.GetMaterial().color = BLUE;
    // Reading alone made no material; the GetMaterial call above created one.
    ASSERT_NE(renderer.GetDrawnMaterial(), nullptr);
    EXPECT_EQ(renderer.GetDrawnMaterial()->color, BLUE);
}

}  // namespace
}  // namespace platform
