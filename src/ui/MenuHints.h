#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPointer.h"

namespace roomevac {

/// One line on the menu saying what the control the ray points at does, so that no control has to
/// be tried to be understood.
class MenuHints : public platform::Component {
public:
    // Scene settings.
    platform::Handle<platform::WidgetPointer> pointer;  ///< The ray that operates the menu.
    platform::Handle<platform::TextLabel> label;        ///< Where the hint is shown.
    std::string idleText;                               ///< Shown while no control is pointed at.
    /// What each control does, by the control's node; a control's parts show their control's hint.
    std::vector<std::pair<platform::NodeHandle, std::string>> hints;

    void Add(platform::Node& control, std::string hint) { hints.emplace_back(control, std::move(hint)); }
    /// The hint for the control `node` belongs to; the idle text when it belongs to none.
    [[nodiscard]] const std::string& HintFor(const platform::Node* node) const;

protected:
    void Update() override;
};

}  // namespace roomevac
