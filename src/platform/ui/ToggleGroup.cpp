/*
 * Holds handles to the toggles that joined; Toggle calls in here when it joins, leaves or turns
 * on, and GetToggles filters out members that are gone.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/Toggle.h"

namespace platform {

std::vector<Toggle*> ToggleGroup::GetToggles() const {
    std::vector<Toggle*> members;
    for (const Handle<Toggle>& handle : toggles) {
        if (Toggle* toggle = handle.Get(); toggle != nullptr && !toggle->IsDestroyed()) {
            members.push_back(toggle);
        }
    }
    return members;
}

bool ToggleGroup::AnyTogglesOn() const {
    const auto members = GetToggles();
    return std::any_of(members.begin(), members.end(), [](const Toggle* toggle) { return toggle->IsOn(); });
}

void ToggleGroup::Add(Toggle& toggle) {
    if (std::find(toggles.begin(), toggles.end(), &toggle) == toggles.end()) {
        toggles.emplace_back(toggle);
    }
}

void ToggleGroup::Remove(const Toggle& toggle) {
    std::erase_if(toggles, [&toggle](const Handle<Toggle>& handle) {
        const Toggle* member = handle.Get();
        // Handles whose toggle no longer exists are dropped along the way, so they do not pile up.
        return member == nullptr || member == &toggle;
    });
}

void ToggleGroup::TurnOffOthers(const Toggle& keep, bool notify) {
    for (Toggle* toggle : GetToggles()) {
        if (toggle != &keep) {
            // `keep` must already be a member and on: when `allowSwitchOff` is false, Toggle::Set
            // refuses to turn a toggle off unless it finds another member on.
            toggle->Set(false, notify);
        }
    }
}

}  // namespace platform
