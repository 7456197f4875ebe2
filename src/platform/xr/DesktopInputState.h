#pragma once

#include <array>
#include <cstddef>

#include "platform/math/Vec2.h"

namespace platform {

/// The keyboard keys the desktop simulator reads, by their printed name.
enum class DesktopKey {
    w,
    a,
    s,
    d,
    q,
    e,
    leftShift,
    leftAlt,
    space,
    digit1,
    digit2,
    digit3,
    digit4,
    m,
    z,
    c,
    v,
    f,
    g,
    r,
    arrowUp,
    arrowDown,
    arrowLeft,
    arrowRight,
    i,
    j,
    k,
    l,
    o,
};

constexpr std::size_t DESKTOP_KEY_COUNT = 29;

enum class DesktopMouseButton { left, right, middle };

constexpr std::size_t DESKTOP_MOUSE_BUTTON_COUNT = 3;

/// One frame of raw desktop input, filled by the window: what is held now and what moved since the
/// previous state.
struct DesktopInputState {
    std::array<bool, DESKTOP_KEY_COUNT> keys{};                   ///< Held keys, by DesktopKey.
    std::array<bool, DESKTOP_MOUSE_BUTTON_COUNT> mouseButtons{};  ///< Held buttons, by DesktopMouseButton.
    Vec2 mouseDelta;            ///< Pointer movement since the previous state, pixels; x right, y down.
    float scroll = 0.0F;        ///< Wheel steps since the previous state; positive pushes away.
    float deltaSeconds = 0.0F;  ///< Real time since the previous state, seconds. [Limit: >= 0]

    [[nodiscard]] bool IsHeld(DesktopKey key) const { return keys[static_cast<std::size_t>(key)]; }
    [[nodiscard]] bool IsHeld(DesktopMouseButton button) const {
        return mouseButtons[static_cast<std::size_t>(button)];
    }
    void SetHeld(DesktopKey key, bool held) { keys[static_cast<std::size_t>(key)] = held; }
    void SetHeld(DesktopMouseButton button, bool held) {
        mouseButtons[static_cast<std::size_t>(button)] = held;
    }
};

}  // namespace platform
