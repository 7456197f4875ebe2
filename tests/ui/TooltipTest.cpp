/*
 * Hangs a tooltip and a button below a turned and scaled controller and checks, in world space,
 * the two end points that Tooltip gives its line renderer. The points are worked out anew in each
 * frame, so a test sets offsets or moves a node, ticks, and then reads the line. The turn and the
 * scale make local and world positions differ, so that mixing them up is noticed.
 */
#include "ui/Tooltip.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/math/Quat.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TextLabel.h"

namespace roomevac {
namespace {

constexpr float FRAME = 1.0F / 72.0F;

// The margin of 1e-5 on each axis absorbs rounding from the rotation. A failure prints the whole
// vector, not just the axis that is off.
void ExpectNear(const platform::Vec3& actual, const platform::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5F) << actual;
    EXPECT_NEAR(actual.y, expected.y, 1e-5F) << actual;
    EXPECT_NEAR(actual.z, expected.z, 1e-5F) << actual;
}

/// A tooltip below a turned and scaled controller, pointing at a button on it.
class TooltipTest : public ::testing::Test {
protected:
    platform::Scene scene;
    platform::Node& controller = scene.CreateNode("Controller");
    platform::Node& button = scene.CreateNode("Button", &controller);
    platform::Node& tip = scene.CreateNode("Tooltip", &controller);
    platform::LineRenderer& line = tip.AddComponent<platform::LineRenderer>();
    platform::TextLabel& label = tip.AddComponent<platform::TextLabel>();
    Tooltip& tooltip = tip.AddComponent<Tooltip>();

    void SetUp() override {
        controller.SetPosition({0.2F, 1.3F, 0.35F});
        controller.SetRotation(platform::Quat::AngleAxis(90.0F, platform::Vec3::Up()));
        controller.SetLocalScale({2.0F, 2.0F, 2.0F});
        // Scaled by 2 and turned, this puts the button at (0.24, 1.32, 0.35) in the world, and the
        // position below puts the tooltip at (0.2, 1.36, 0.25).
        button.SetLocalPosition({0.0F, 0.01F, 0.02F});
        tip.SetLocalPosition({0.05F, 0.03F, 0.0F});
        tooltip.lineTarget = button;
        tooltip.lineRenderer = line;
        tooltip.textField = label;
    }
};

TEST_F(TooltipTest, LineRunsBetweenTheNodesOriginsWithoutOffsets) {
    scene.Tick(FRAME);
    // SetUp leaves canvasRect unset, so the tooltip has to fill in its own node.
    EXPECT_EQ(tooltip.canvasRect.Get(), &tip);
    ASSERT_EQ(line.GetPositionCount(), 2U);
    ExpectNear(line.GetPosition(0), tip.GetPosition());
    ExpectNear(line.GetPosition(1), button.GetPosition());
}

TEST_F(TooltipTest, OffsetsFollowEachNodesUnitAxesAndTheLineFollowsAMovingTarget) {
    tooltip.lineSourceOffset = {0.1F, 0.2F, 0.3F};
    tooltip.lineTargetOffset = {0.0F, 0.0F, -0.05F};
    scene.Tick(FRAME);
    // Turned 90 degrees about up: right is -z, forward is +x; the scale of 2 does not stretch offsets.
    ExpectNear(line.GetPosition(0), tip.GetPosition() + platform::Vec3{0.3F, 0.2F, -0.1F});
    // The offset of -0.05 along forward becomes -0.05 on world x.
    ExpectNear(line.GetPosition(1), button.GetPosition() + platform::Vec3{-0.05F, 0.0F, 0.0F});

    button.SetLocalPosition({0.0F, 0.1F, 0.0F});
    scene.Tick(FRAME);
    ExpectNear(line.GetPosition(1), button.GetPosition() + platform::Vec3{-0.05F, 0.0F, 0.0F});
    // 1.3 + 2 * 0.1 = 1.5 confirms that the button itself moved, so the line had to follow it.
    ExpectNear(button.GetPosition(), {0.2F, 1.5F, 0.35F});
}

TEST_F(TooltipTest, SetTextContentSetsTheLabel) {
    tooltip.SetTextContent("Trigger: fire");
    EXPECT_EQ(label.text, "Trigger: fire");
}

}  // namespace
}  // namespace roomevac
