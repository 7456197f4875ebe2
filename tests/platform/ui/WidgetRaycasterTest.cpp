#include "platform/ui/WidgetRaycaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"

namespace platform {
namespace {

/// A turned, scaled panel with a button on a child node (offset node and anchored position both
/// count), a label and an image over the button, and a second button on another panel straight
/// behind the first one, seen from the ray's origin.
class WidgetRaycasterTest : public ::testing::Test {
protected:
    Scene scene;
    Vec3 origin{0.1F, 1.5F, -0.2F};
    Node& panel = scene.CreateNode("panel");
    Button* near = nullptr;
    Button* far = nullptr;
    Vec3 nearCentre;

    WidgetRaycasterTest() {
        panel.SetPosition({0.3F, 1.2F, 0.6F});
        panel.SetRotation(Quat::Euler(20.0F, -35.0F, 10.0F));
        panel.SetLocalScale(Vec3::One() * 0.001F);
        Node& nearNode = scene.CreateNode("near", &panel);
        nearNode.SetLocalPosition({100.0F, 50.0F, 0.0F});
        near = &nearNode.AddComponent<Button>();
        near->anchoredPosition = {20.0F, -10.0F};
        near->size = {80.0F, 30.0F};
        // Looks drawn over the button do not take the ray.
        scene.CreateNode("caption", &nearNode).AddComponent<TextLabel>().size = {200.0F, 200.0F};
        panel.AddComponent<Image>().size = {1000.0F, 1000.0F};
        nearCentre = PointOn(*near, {0.0F, 0.0F});

        Node& behind = scene.CreateNode("behind");
        behind.SetPosition(origin + (nearCentre - origin) * 2.0F);
        behind.SetRotation(Quat::Euler(0.0F, 70.0F, 0.0F));
        behind.SetLocalScale(Vec3::One() * 0.002F);
        far = &behind.AddComponent<Button>();
    }

    /// World position at `offset` layout units from the centre of `widget`'s rectangle.
    static Vec3 PointOn(const Widget& widget, Vec2 offset) {
        const Vec2 at = widget.anchoredPosition + offset;
        return widget.GetNode().TransformPoint({at.x, at.y, 0.0F});
    }

    Widget* HitThrough(const Vec3& point) const {
        const auto hit = WidgetRaycaster::Raycast(scene, origin, point - origin);
        return hit ? hit->widget : nullptr;
    }
};

TEST_F(WidgetRaycasterTest, HitsTheRectangleWhereItIsDrawnAndTellsWhere) {
    const auto hit = WidgetRaycaster::Raycast(scene, origin, nearCentre - origin);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->widget, near);
    EXPECT_NEAR(hit->distance, Vec3::Distance(origin, nearCentre), 1e-4F);
    EXPECT_LT(Vec3::Distance(hit->point, nearCentre), 1e-4F);
    // Node offset plus anchored position: the rectangle's centre in the node's plane.
    EXPECT_NEAR(hit->planePoint.x, 20.0F, 0.05F);
    EXPECT_NEAR(hit->planePoint.y, -10.0F, 0.05F);

    struct Case {
        std::string what;
        Vec2 offset;  // from the button's centre, layout units
        bool onButton;
    };
    const std::vector<Case> cases{
        {"inside the right edge", {39.0F, 0.0F}, true},
        {"inside the bottom left corner", {-39.0F, -14.0F}, true},
        {"outside the right edge", {41.0F, 0.0F}, false},
        {"above the top edge", {0.0F, 16.0F}, false},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(HitThrough(PointOn(*near, row.offset)) == near, row.onButton) << row.what;
    }
}

TEST_F(WidgetRaycasterTest, MissesWhatLiesBehindTheOriginOrBeyondReach) {
    EXPECT_FALSE(WidgetRaycaster::Raycast(scene, origin, origin - nearCentre).has_value());
    const float distance = Vec3::Distance(origin, nearCentre);
    EXPECT_FALSE(WidgetRaycaster::Raycast(scene, origin, nearCentre - origin, distance * 0.9F).has_value());
    EXPECT_FALSE(WidgetRaycaster::Raycast(scene, origin, Vec3::Zero()).has_value());
    // From between the two panels only the far one is ahead.
    const Vec3 between = (nearCentre + far->GetNode().GetPosition()) * 0.5F;
    const auto hit = WidgetRaycaster::Raycast(scene, between, nearCentre - origin);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->widget, far);
}

TEST_F(WidgetRaycasterTest, TheRayPassesWidgetsThatCannotBeOperatedNow) {
    ASSERT_EQ(HitThrough(nearCentre), near);
    const std::vector<std::pair<std::string, std::function<void(bool)>>> hides{
        {"node inactive", [&](bool hide) { near->GetNode().SetActive(!hide); }},
        {"parent inactive", [&](bool hide) { panel.SetActive(!hide); }},
        {"component disabled", [&](bool hide) { near->SetEnabled(!hide); }},
        {"button not interactable", [&](bool hide) { near->interactable = !hide; }},
    };
    for (const auto& [what, hide] : hides) {
        hide(true);
        EXPECT_EQ(HitThrough(nearCentre), far) << what;
        hide(false);
    }
    // Layers outside the mask are passed too.
    near->GetNode().SetLayer(5);
    const auto masked = WidgetRaycaster::Raycast(scene, origin, nearCentre - origin,
                                                 std::numeric_limits<float>::infinity(), ~(1U << 5));
    ASSERT_TRUE(masked.has_value());
    EXPECT_EQ(masked->widget, far);
}

TEST_F(WidgetRaycasterTest, InOnePlaneTheWidgetDrawnLaterWins) {
    auto& toggle = scene.CreateNode("overlapping", &near->GetNode()).AddComponent<Toggle>();
    toggle.anchoredPosition = near->anchoredPosition + Vec2{30.0F, 0.0F};
    toggle.size = {40.0F, 30.0F};
    EXPECT_EQ(HitThrough(PointOn(*near, {30.0F, 0.0F})), &toggle);
    EXPECT_EQ(HitThrough(PointOn(*near, {-30.0F, 0.0F})), near);
}

}  // namespace
}  // namespace platform
