#include "content/ControllerTooltips.h"

#include <cmath>

#include "content/Layers.h"
#include "platform/math/Quat.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "ui/Tooltip.h"

namespace roomevac {

using platform::Node;
using platform::Vec2;
using platform::Vec3;

namespace {

constexpr Vec2 LABEL_SIZE{300.0F, 36.0F};  ///< Layout units.
constexpr float FONT_SIZE = 21.0F;         ///< Layout units.
/// Labels lean back, so that they face eyes that look down at the controller.
constexpr float LEAN = 35.0F;  ///< Degrees about the controller's x axis.

/// The middle of the label's edge that faces `target`, from the label's centre, metres.
Vec3 EdgeTowards(const Vec3& position, const Vec3& target) {
    const Vec3 towards = target - position;
    const float halfWidth = LABEL_SIZE.x * ControllerTooltips::SCALE / 2.0F;
    const float halfHeight = LABEL_SIZE.y * ControllerTooltips::SCALE / 2.0F;
    // Leave by the side when the target lies more beside than above or below the label.
    if (std::abs(towards.x) * halfHeight > std::abs(towards.y) * halfWidth) {
        return {towards.x > 0.0F ? halfWidth : -halfWidth, 0.0F, 0.0F};
    }
    return {0.0F, towards.y > 0.0F ? halfHeight : -halfHeight, 0.0F};
}

}  // namespace

Node& ControllerTooltips::Build(Node& controller, const std::vector<Tip>& tips, const Materials& materials) {
    platform::Scene& scene = controller.GetScene();
    Node& group = scene.CreateNode("Tooltips", &controller);
    for (const Tip& tip : tips) {
        Node& target = scene.CreateNode("TooltipTarget", &controller);
        target.SetLocalPosition(tip.target);

        Node& node = scene.CreateNode("Tooltip", &group);
        node.SetLocalPosition(tip.position);
        node.SetLocalRotation(platform::Quat::Euler(LEAN, 0.0F, 0.0F));
        node.SetLocalScale(Vec3::One() * SCALE);
        auto& backdrop = node.AddComponent<platform::Image>();
        backdrop.size = LABEL_SIZE;
        backdrop.color = materials.panel->color;
        auto& label = scene.CreateNode("TooltipText", &node).AddComponent<platform::TextLabel>();
        label.size = LABEL_SIZE;
        label.fontSize = FONT_SIZE;
        label.color = {1.0F, 1.0F, 1.0F, 1.0F};

        auto& line = scene.CreateNode("TooltipLine", &node).AddComponent<platform::LineRenderer>();
        line.SetSharedMaterial(materials.ray);
        line.width = 0.0015F;
        line.SetPositionCount(2);

        auto& tooltip = node.AddComponent<Tooltip>();
        tooltip.lineTarget = target;
        tooltip.lineSourceOffset = EdgeTowards(tip.position, tip.target);
        tooltip.lineRenderer = line;
        tooltip.textField = label;
        tooltip.SetTextContent(tip.text);
    }
    group.VisitHierarchy([](Node& node) { node.SetLayer(Layers::UI); });
    group.SetActive(false);
    return group;
}

}  // namespace roomevac
