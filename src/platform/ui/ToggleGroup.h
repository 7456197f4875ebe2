#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace platform {

class Toggle;

/// Makes its toggles mutually exclusive: at most one is on (see Toggle).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;  ///< Whether the toggle that is on may be turned off, leaving none on.

    /// The member toggles in the order they joined.
    [[nodiscard]] std::vector<Toggle*> GetToggles() const;
    [[nodiscard]] bool AnyTogglesOn() const;

private:
    friend class Toggle;

    std::vector<Handle<Toggle>> toggles;

    void Add(Toggle& toggle);
    void Remove(const Toggle& toggle);
    /// Turns every member but `keep` off.
    void TurnOffOthers(const Toggle& keep, bool notify);
};

}  // namespace platform
