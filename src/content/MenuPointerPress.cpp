/*
 * Sets the pointer's press from the trigger on each update; no input counts as released.
 */
#include "content/MenuPointerPress.h"

namespace roomevac {

void MenuPointerPress::Update() {
    if (platform::WidgetPointer* target = pointer.Get()) {
        target->press = input != nullptr && input->GetTrigger(side) >= pressThreshold;
    }
}

}  // namespace roomevac
