/*
 * Takes one right-hand XrHand through three states of a scripted input: only the left hand tracked
 * and pinching, then the right one too, then the right one lost. Each change needs a RefreshFrame
 * before the hand is read.
 */
#include "platform/xr/XrHand.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/Scene.h"
#include "platform/xr/ScriptedXrInput.h"

namespace platform {
namespace {

TEST(XrHand, ReportsPointerPoseAndPinchOfItsOwnSide) {
    Scene scene;
    auto input = std::make_shared<ScriptedXrInput>();
    auto& hand = scene.CreateNode("RightHand").AddComponent<XrHand>();
    hand.input = input;
    hand.side = XrSide::right;

    const Pose wrist{{0.2F, 1.0F, 0.3F}, Quat::Euler(0.0F, 90.0F, 0.0F)};
    input->SetHandTracked(XrSide::left, wrist);
    input->SetHandPinching(XrSide::left, true);
    input->RefreshFrame();
    EXPECT_FALSE(hand.IsPointerPoseValid());
    EXPECT_FALSE(hand.IsPinching());

    input->SetHandTracked(XrSide::right, wrist);
    input->SetHandPinching(XrSide::right, true);
    input->RefreshFrame();
    ASSERT_TRUE(hand.IsPointerPoseValid());
    EXPECT_EQ(hand.GetPointerPose()->rotation, wrist.rotation);
    EXPECT_TRUE(hand.IsPinching());

    // The pinch is not switched off here; losing the tracking alone has to end it.
    input->SetHandUntracked(XrSide::right);
    input->RefreshFrame();
    EXPECT_FALSE(hand.GetPointerPose().has_value());
    EXPECT_FALSE(hand.IsPinching());
}

}  // namespace
}  // namespace platform
