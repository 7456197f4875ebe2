/*
 * Stretches short presses over several frames by writing them back into the input state. Apply
 * first drops the waiting presses that were answered or have run out, then adds this frame's new
 * ones, and finally marks all that remain as held. Those that ran out collect in a second list
 * until TakeUnanswered empties it, so it should be called regularly. Clear drops waiting presses
 * without reporting them.
 */
#include "app/simulator/PressHolder.h"

#include <algorithm>
#include <utility>

namespace roomevac {
namespace {

using platform::DesktopKey;
using platform::DesktopMouseButton;

bool IsHeld(const platform::DesktopInputState& state, const PressHolder::Control& control) {
    return control.mouse ? state.IsHeld(static_cast<DesktopMouseButton>(control.index))
                         : state.IsHeld(static_cast<DesktopKey>(control.index));
}

void Hold(platform::DesktopInputState& state, const PressHolder::Control& control) {
    if (control.mouse) {
        state.SetHeld(static_cast<DesktopMouseButton>(control.index), true);
    } else {
        state.SetHeld(static_cast<DesktopKey>(control.index), true);
    }
}

PressHolder::Control Key(DesktopKey key) {
    return {false, static_cast<int>(key)};
}

}  // namespace

std::vector<PressHolder::Control> PressHolder::HeldControls(bool mouseToo) {
    std::vector<Control> controls{Key(DesktopKey::space),  Key(DesktopKey::digit1), Key(DesktopKey::digit2),
                                  Key(DesktopKey::digit3), Key(DesktopKey::digit4), Key(DesktopKey::m),
                                  Key(DesktopKey::v),      Key(DesktopKey::z),      Key(DesktopKey::c),
                                  Key(DesktopKey::t)};
    if (mouseToo) {
        controls.push_back({true, static_cast<int>(DesktopMouseButton::left)});
        controls.push_back({true, static_cast<int>(DesktopMouseButton::right)});
    }
    return controls;
}

std::vector<PressHolder::Control> PressHolder::Apply(platform::DesktopInputState& state,
                                                     const platform::DesktopInputState& given,
                                                     const platform::DesktopInputState& previous, float now,
                                                     float lastInteraction, float cooldown, bool mouseToo) {
    // Taken or given up: an interaction since the press means the system acted on something.
    std::erase_if(waiting, [&](const Waiting& press) {
        // The time is a copy of the system's own value, so an exact comparison is right: any
        // difference means an interaction was recorded. It ends every press waiting since before
        // that, not just the one that caused it.
        if (press.lastInteraction != lastInteraction) {
            return true;
        }
        if (now > press.until) {
            unanswered.push_back(press.control);
            return true;
        }
        return false;
    });
    std::vector<Control> pressed;
    for (const Control& control : HeldControls(mouseToo)) {
        if (IsHeld(given, control) && !IsHeld(previous, control)) {
            pressed.push_back(control);
            // Keeps one entry for each control: a second tap replaces the first and starts its
            // wait afresh.
            std::erase_if(waiting, [&](const Waiting& press) { return press.control == control; });
            // With a press at 10.0, the last interaction at 9.8 and a cooldown of 0.5, the press
            // is held until 10.3 + 0.15 = 10.45. With the cooldown long past it is held until
            // 10.15.
            waiting.push_back(
                {control, lastInteraction, std::max(now, lastInteraction + cooldown) + GRACE_SECONDS});
        }
    }
    // Only ever adds held keys, so a key still physically down stays down after its waiting entry
    // has gone.
    for (const Waiting& press : waiting) {
        Hold(state, press.control);
    }
    return pressed;
}

std::vector<PressHolder::Control> PressHolder::TakeUnanswered() {
    return std::exchange(unanswered, {});
}

}  // namespace roomevac
