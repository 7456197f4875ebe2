#pragma once

#include "platform/scene/Handle.h"
#include "platform/ui/Event.h"
#include "platform/ui/Widget.h"

namespace platform {

class ToggleGroup;

/// An on/off control. In a ToggleGroup, turning one toggle on turns the others off first (each of
/// them notifying as it goes off), and unless the group allows it the last toggle on cannot be
/// turned off.
class Toggle : public Widget {
public:
    Event<bool> onValueChanged;  ///< Gets the new state.

    [[nodiscard]] bool IsOn() const { return isOn; }
    /// Sets the state; notifies `onValueChanged` when it changes.
    void SetIsOn(bool value) { Set(value, true); }
    /// Sets the state without notifying anyone (the group's other toggles go off silently too).
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    /// A click by the user: flips the state, notifying, when the toggle is shown.
    void Click();

    /// Joins `newGroup` (nullptr: none), leaving the previous group. A toggle that joins while on
    /// turns the group's other toggles off without notifying.
    void SetGroup(ToggleGroup* newGroup);

protected:
    void OnDestroy() override;

private:
    friend class ToggleGroup;

    bool isOn = false;
    Handle<ToggleGroup> group;

    void Set(bool value, bool notify);
};

}  // namespace platform
