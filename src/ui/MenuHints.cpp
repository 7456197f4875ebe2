/*
 * Each frame, takes the widget under the pointer and climbs from its node through the parents
 * until one has a hint, else shows the idle text.
 */
#include "ui/MenuHints.h"

namespace roomevac {

const std::string& MenuHints::HintFor(const platform::Node* node) const {
    for (; node != nullptr; node = node->GetParent()) {
        // The first entry wins if a node was added twice.
        for (const auto& [control, hint] : hints) {
            if (control.Get() == node) {
                return hint;
            }
        }
    }
    return idleText;
}

void MenuHints::Update() {
    const platform::WidgetPointer* ray = pointer.Get();
    platform::TextLabel* shown = label.Get();
    if (ray == nullptr || shown == nullptr) {
        return;
    }
    const platform::Widget* hovered = ray->GetHovered();
    shown->text = HintFor(hovered != nullptr ? &hovered->GetNode() : nullptr);
}

}  // namespace roomevac
