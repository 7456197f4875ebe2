#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/xr/DesktopInputState.h"

namespace roomevac {

/// Keeps a tapped controller key held until the system takes it: a tap that falls into the
/// interaction cooldown, or into one slow frame, would otherwise be lost without a word. A press is
/// held until the system records an interaction or until a short while after the cooldown ends; a
/// press that ends so, unanswered, is handed back to be explained.
class PressHolder {
public:
    /// A controller key or mouse button of the simulator.
    struct Control {
        bool mouse = false;
        int index = 0;  ///< DesktopKey or DesktopMouseButton
        [[nodiscard]] bool operator==(const Control&) const = default;
    };
    /// How long after the cooldown's end a press is still held for the system, seconds.
    static constexpr float GRACE_SECONDS = 0.15F;

    /// The keys held for the system: the controller buttons, the thumbstick clicks, the touch and the
    /// triggers (mouse buttons, while `mouseToo`).
    [[nodiscard]] static std::vector<Control> HeldControls(bool mouseToo);

    /// Takes this frame's presses (`given` against `previous`), holds the waiting ones in `state` and
    /// returns the new ones.
    /// `now` is game time, `lastInteraction` the system's last accepted interaction and `cooldown` its
    /// length, seconds.
    std::vector<Control> Apply(platform::DesktopInputState& state, const platform::DesktopInputState& given,
                               const platform::DesktopInputState& previous, float now, float lastInteraction,
                               float cooldown, bool mouseToo);
    /// The presses that ended since the last call without the system taking them.
    [[nodiscard]] std::vector<Control> TakeUnanswered();
    /// Forgets every waiting press (the menu took over).
    void Clear() { waiting.clear(); }

private:
    struct Waiting {
        Control control;
        float lastInteraction = 0.0F;  ///< The system's last interaction when the key went down.
        float until = 0.0F;            ///< Game time after which the press is given up.
    };
    std::vector<Waiting> waiting;
    std::vector<Control> unanswered;
};

}  // namespace roomevac
