/*
 * Checks how the main camera of a scene is chosen as cameras are added, disabled, hidden and
 * destroyed. A camera not marked main is passed over even when it was created first.
 */
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

TEST(Camera, MainIsTheFirstActiveEnabledCameraMarkedMain) {
    Scene scene;
    EXPECT_EQ(Camera::GetMain(scene), nullptr);

    auto& mirror = scene.CreateNode("mirror").AddComponent<Camera>();
    mirror.isMain = false;
    EXPECT_EQ(Camera::GetMain(scene), nullptr);

    Node& headNode = scene.CreateNode("head");
    auto& head = headNode.AddComponent<Camera>();
    auto& spare = scene.CreateNode("spare").AddComponent<Camera>();
    EXPECT_EQ(Camera::GetMain(scene), &head);

    head.SetEnabled(false);
    EXPECT_EQ(Camera::GetMain(scene), &spare);
    head.SetEnabled(true);
    EXPECT_EQ(Camera::GetMain(scene), &spare);  // back in the queue behind the spare

    spare.GetNode().SetActive(false);
    EXPECT_EQ(Camera::GetMain(scene), &head);
    // The spare is still inactive and the mirror is not marked main, so no candidate is left.
    scene.Destroy(headNode);
    scene.Tick(0.02F);
    EXPECT_EQ(Camera::GetMain(scene), nullptr);
}

}  // namespace
}  // namespace platform
