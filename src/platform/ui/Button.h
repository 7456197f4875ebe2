#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Widget.h"

namespace platform {

/// A push button. A non-interactable button is shown greyed and ignores clicks.
class Button : public Widget {
public:
    bool interactable = true;  ///< Whether clicks are taken.
    Event<> onClick;

    /// Interactable and shown (active and enabled).
    [[nodiscard]] bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    /// A click by the user: fires `onClick` when the button is interactable, else does nothing.
    /// Returns whether it fired.
    bool Click();
};

}  // namespace platform
