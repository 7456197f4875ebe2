#include "gfx/ViewMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/scene/Scene.h"

namespace gfx {
namespace {

using platform::Quat;
using platform::Vec3;

constexpr int WIDTH = 200;
constexpr int HEIGHT = 100;

TEST(ViewMath, ProjectsTheSceneAxesTheWayTheEyeSeesThem) {
    struct Case {
        const char* what;
        RenderView view;
        Vec3 world;
        float x;  // expected pixel, or -1 for "left of centre", 1e9 for "right of centre"
        float y;  // likewise: -1 above, 1e9 below
    };
    constexpr float LEFT = -1.0F;
    constexpr float RIGHT = 1e9F;
    const RenderView ahead{{0.0F, 0.0F, 0.0F}, Quat::Identity(), 60.0F, 0.1F, 100.0F};
    const RenderView turnedRight{{0.0F, 0.0F, 0.0F}, Quat::AngleAxis(90.0F, Vec3::Up()), 60.0F, 0.1F, 100.0F};
    const RenderView lookingDown{
        {0.0F, 2.0F, 0.0F}, Quat::AngleAxis(90.0F, Vec3::Right()), 60.0F, 0.1F, 100.0F};
    const Case cases[] = {
        // A point straight ahead is at the centre.
        {"ahead", ahead, {0.0F, 0.0F, 5.0F}, WIDTH / 2.0F, HEIGHT / 2.0F},
        // +x is to the right, +y up.
        {"right", ahead, {1.0F, 0.0F, 5.0F}, RIGHT, HEIGHT / 2.0F},
        {"up", ahead, {0.0F, 1.0F, 5.0F}, WIDTH / 2.0F, LEFT},
        // Turned a quarter to the right, the eye looks along +x, and +z is on its left.
        {"turned ahead", turnedRight, {5.0F, 0.0F, 0.0F}, WIDTH / 2.0F, HEIGHT / 2.0F},
        {"turned left", turnedRight, {5.0F, 0.0F, 1.0F}, LEFT, HEIGHT / 2.0F},
        // Looking straight down, forward (+z) is at the top of the picture.
        {"down", lookingDown, {0.0F, 0.0F, 0.0F}, WIDTH / 2.0F, HEIGHT / 2.0F},
        {"down top", lookingDown, {0.0F, 0.0F, 0.5F}, WIDTH / 2.0F, LEFT},
    };
    for (const Case& c : cases) {
        const glm::mat4 viewProjection =
            ProjectionMatrix(c.view, static_cast<float>(WIDTH) / HEIGHT) * ViewMatrix(c.view);
        const auto pixel = WorldToPixel(viewProjection, c.world, WIDTH, HEIGHT);
        ASSERT_TRUE(pixel.has_value()) << c.what;
        const auto check = [&](float actual, float expected, float centre) {
            if (expected == LEFT) {
                EXPECT_LT(actual, centre - 1.0F) << c.what;
            } else if (expected == RIGHT) {
                EXPECT_GT(actual, centre + 1.0F) << c.what;
            } else {
                EXPECT_NEAR(actual, expected, 0.01F) << c.what;
            }
        };
        check(pixel->x, c.x, WIDTH / 2.0F);
        check(pixel->y, c.y, HEIGHT / 2.0F);
    }
    const glm::mat4 viewProjection = ProjectionMatrix(ahead, 2.0F) * ViewMatrix(ahead);
    EXPECT_FALSE(WorldToPixel(viewProjection, {0.0F, 0.0F, -5.0F}, WIDTH, HEIGHT).has_value());
}

TEST(ViewMath, AHeadsetEyesOffCentreAnglesAreThePicturesEdges) {
    // An eye sees farther to one side than to the other; its four angles land on the picture's edges.
    RenderView eye;
    eye.position = Vec3::Zero();
    eye.eyeAngles = RenderView::EyeAngles{-0.5F, 1.0F, 0.4F, -0.6F};
    const glm::mat4 viewProjection = ProjectionMatrix(eye, 1.0F) * ViewMatrix(eye);
    const float distance = 5.0F;
    const auto pixel = [&](float x, float y) {
        return WorldToPixel(viewProjection, {x * distance, y * distance, distance}, WIDTH, HEIGHT).value();
    };
    EXPECT_NEAR(pixel(std::tan(-0.5F), 0.0F).x, 0.0F, 0.01F);
    EXPECT_NEAR(pixel(std::tan(1.0F), 0.0F).x, static_cast<float>(WIDTH), 0.01F);
    EXPECT_NEAR(pixel(0.0F, std::tan(0.4F)).y, 0.0F, 0.01F);
    EXPECT_NEAR(pixel(0.0F, std::tan(-0.6F)).y, static_cast<float>(HEIGHT), 0.01F);
}

TEST(ViewMath, NodeWorldMatrixMapsPointsAsTheNodeDoes) {
    platform::Scene scene;
    platform::Node& parent = scene.CreateNode("Parent");
    parent.SetLocalPosition({1.0F, 2.0F, 3.0F});
    parent.SetLocalRotation(Quat::Euler(10.0F, 40.0F, -25.0F));
    parent.SetLocalScale({2.0F, 0.5F, 1.5F});
    platform::Node& child = scene.CreateNode("Child", &parent);
    child.SetLocalPosition({-0.5F, 0.25F, 2.0F});
    child.SetLocalRotation(Quat::Euler(-30.0F, 15.0F, 60.0F));
    child.SetLocalScale({0.3F, 1.2F, 0.8F});

    const glm::mat4 matrix = NodeWorldMatrix(child);
    for (const Vec3& local : {Vec3{0.0F, 0.0F, 0.0F}, Vec3{1.0F, -2.0F, 0.5F}, Vec3{-3.0F, 0.7F, 4.0F}}) {
        const glm::vec4 mapped = matrix * glm::vec4(local.x, local.y, local.z, 1.0F);
        const Vec3 expected = child.TransformPoint(local);
        EXPECT_NEAR(mapped.x, expected.x, 1e-4F);
        EXPECT_NEAR(mapped.y, expected.y, 1e-4F);
        EXPECT_NEAR(mapped.z, expected.z, 1e-4F);
    }
}

}  // namespace
}  // namespace gfx
