#pragma once

#include <cstddef>

#include "platform/xr/XrSide.h"

namespace platform {

/// Virtual controller buttons. Each belongs to one controller and reads as released while that
/// controller is not in use.
enum class XrButton {
    one,              ///< A, right controller.
    two,              ///< B, right controller.
    three,            ///< X, left controller.
    four,             ///< Y, left controller.
    start,            ///< Menu button, left controller.
    leftStickClick,   ///< Left thumbstick pressed in.
    rightStickClick,  ///< Right thumbstick pressed in.
};

constexpr std::size_t XR_BUTTON_COUNT = 7;

constexpr std::size_t ButtonIndex(XrButton button) {
    return static_cast<std::size_t>(button);
}

/// The controller a button sits on.
constexpr XrSide SideOf(XrButton button) {
    switch (button) {
        case XrButton::one:
        case XrButton::two:
        case XrButton::rightStickClick:
            return XrSide::right;
        case XrButton::three:
        case XrButton::four:
        case XrButton::start:
        case XrButton::leftStickClick:
            return XrSide::left;
    }
    return XrSide::left;
}

}  // namespace platform
