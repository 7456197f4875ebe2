#pragma once

#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/WidgetPointer.h"
#include "platform/xr/XrInput.h"
#include "platform/xr/XrSide.h"

namespace roomevac {

/// Presses the menu's pointer with a controller's index trigger. Added before the pointer, so that the
/// pointer reads this frame's trigger. The trigger's other uses are demo-mode only, where the menu
/// (and with it the pointer) is never shown.
class MenuPointerPress : public platform::Component {
public:
    std::shared_ptr<platform::XrInput> input;
    platform::XrSide side = platform::XrSide::right;  ///< The controller whose trigger presses.
    float pressThreshold = 0.5F;                      ///< Trigger value that counts as a press. [0..1]
    platform::Handle<platform::WidgetPointer> pointer;

protected:
    void Update() override;
};

}  // namespace roomevac
