#include "ui/Tooltip.h"

#include <vector>

namespace roomevac {
namespace {

/// `origin`'s world position moved by `offset` along its unit axes, so that node scale does not
/// stretch the offset.
platform::Vec3 OffsetAlongAxes(const platform::Node& origin, const platform::Vec3& offset) {
    return origin.GetPosition() + origin.Right() * offset.x + origin.Up() * offset.y +
           origin.Forward() * offset.z;
}

}  // namespace

void Tooltip::Start() {
    canvasRect = GetNode();
}

void Tooltip::Update() {
    AlignLineRenderer();
}

void Tooltip::AlignLineRenderer() {
    platform::LineRenderer* line = lineRenderer.Get();
    const platform::Node* source = canvasRect.Get();
    const platform::Node* target = lineTarget.Get();
    if (line == nullptr || source == nullptr || target == nullptr) {
        return;
    }
    line->SetPositions(
        {OffsetAlongAxes(*source, lineSourceOffset), OffsetAlongAxes(*target, lineTargetOffset)});
}

void Tooltip::SetTextContent(const std::string& content) {
    if (platform::TextLabel* label = textField.Get()) {
        label->text = content;
    }
}

}  // namespace roomevac
