/*
 * Opens a small window, renders a camera and a box into it and compares pixels read back with the
 * box's colour and the clear colour. It then polls events and checks that, with the mouse not
 * captured, the input state holds no movement and no pressed button.
 */
#include "gfx/WindowTarget.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/GfxUnavailableError.h"
#include "gfx/SceneRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/scene/Scene.h"

namespace gfx {
namespace {

TEST(WindowTarget, DrawsTheSceneIntoTheWindowAndReportsNoInputWithoutTheMouse) {
    // The pointer is declared outside the try block so that the window outlives it. Where the
    // constructor throws GfxUnavailableError, the test is skipped instead of failed.
    std::unique_ptr<WindowTarget> window;
    try {
        window = std::make_unique<WindowTarget>("RoomEvac test", 96, 64, false);
    } catch (const GfxUnavailableError& error) {
        GTEST_SKIP() << "no window system on this machine: " << error.what();
    }
    platform::Scene scene;
    platform::Node& head = scene.CreateNode("Head");
    head.SetPosition({0.0F, 1.6F, 0.0F});
    head.AddComponent<platform::Camera>();
    platform::Node& box = scene.CreateNode("Box");
    // The box has the eye's height and lies 2 m ahead, so it covers the middle of the picture
    // while the corner keeps the clear colour.
    box.SetPosition({0.0F, 1.6F, 2.0F});
    box.AddComponent<platform::MeshFilter>().SetMesh(platform::MakeBoxMesh());
    box.AddComponent<platform::MeshRenderer>().GetMaterial() = {"box", {0.9F, 0.5F, 0.1F}, {}, false};

    SceneRenderer renderer(*window);
    renderer.clearColor = {0.0F, 0.0F, 0.0F, 1.0F};
    renderer.Render(scene);
    const RgbaImage image = window->ReadPixels();
    ASSERT_EQ(image.width, window->GetWidth());
    const platform::Rgba centre = image.At(image.width / 2, image.height / 2);
    EXPECT_NEAR(centre.r, 0.9F, 0.02F);
    EXPECT_NEAR(centre.g, 0.5F, 0.02F);
    EXPECT_NEAR(image.At(1, 1).r, 0.0F, 0.02F);
    window->Present();

    window->PollEvents();
    EXPECT_FALSE(window->IsMouseCaptured());
    const platform::DesktopInputState input = window->TakeInputState();
    EXPECT_EQ(input.mouseDelta, platform::Vec2());
    EXPECT_FALSE(input.IsHeld(platform::DesktopMouseButton::left));
}

}  // namespace
}  // namespace gfx
