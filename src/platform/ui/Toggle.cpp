#include "platform/ui/Toggle.h"

#include "platform/ui/ToggleGroup.h"

namespace platform {

void Toggle::Set(bool value, bool notify) {
    if (value == isOn) {
        return;
    }
    ToggleGroup* owner = group.Get();
    if (!value && owner != nullptr && !owner->allowSwitchOff) {
        // The last toggle on stays on; while another is on (it is being turned on) this one may go.
        bool anotherOn = false;
        for (const Toggle* member : owner->GetToggles()) {
            anotherOn = anotherOn || (member != this && member->IsOn());
        }
        if (!anotherOn) {
            return;
        }
    }
    isOn = value;
    if (value && owner != nullptr) {
        // The others go off before this toggle reports on, so their handlers run first.
        owner->TurnOffOthers(*this, notify);
    }
    if (notify) {
        onValueChanged.Invoke(isOn);
    }
}

void Toggle::Click() {
    if (IsActiveAndEnabled()) {
        SetIsOn(!isOn);
    }
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
    if (ToggleGroup* old = group.Get(); old != nullptr) {
        old->Remove(*this);
    }
    group = newGroup;
    if (newGroup != nullptr) {
        newGroup->Add(*this);
        if (isOn) {
            newGroup->TurnOffOthers(*this, false);
        }
    }
}

void Toggle::OnDestroy() {
    if (ToggleGroup* owner = group.Get(); owner != nullptr) {
        owner->Remove(*this);
    }
}

}  // namespace platform
