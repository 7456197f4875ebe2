#pragma once

#include <array>
#include <cstddef>

#include "platform/math/Vec2.h"

namespace platform {

/// Every keyboard key the desktop simulator reads, in one table: X(name, window-system key suffix).
/// Adding a key is one line here; the window maps the suffix to its key code (GLFW_KEY_<suffix>).
#define ROOMEVAC_DESKTOP_KEYS(X) \
    X(w, W)                      \
    X(a, A)                      \
    X(s, S)                      \
    X(d, D)                      \
    X(q, Q)                      \
    X(e, E)                      \
    X(leftShift, LEFT_SHIFT)     \
    X(leftAlt, LEFT_ALT)         \
    X(space, SPACE)              \
    X(digit1, 1)                 \
    X(digit2, 2)                 \
    X(digit3, 3)                 \
    X(digit4, 4)                 \
    X(m, M)                      \
    X(z, Z)                      \
    X(c, C)                      \
    X(v, V)                      \
    X(f, F)                      \
    X(g, G)                      \
    X(r, R)                      \
    X(arrowUp, UP)               \
    X(arrowDown, DOWN)           \
    X(arrowLeft, LEFT)           \
    X(arrowRight, RIGHT)         \
    X(i, I)                      \
    X(j, J)                      \
    X(k, K)                      \
    X(l, L)                      \
    X(t, T)                      \
    X(n, N)                      \
    X(o, O)                      \
    X(b, B)                      \
    X(home, HOME)                \
    X(f1, F1)                    \
    X(f3, F3)                    \
    X(f12, F12)

/// The keyboard keys the desktop simulator reads, by their printed name.
enum class DesktopKey {
#define ROOMEVAC_DESKTOP_KEY_NAME(name, code) name,
    ROOMEVAC_DESKTOP_KEYS(ROOMEVAC_DESKTOP_KEY_NAME)
#undef ROOMEVAC_DESKTOP_KEY_NAME
};

#define ROOMEVAC_DESKTOP_KEY_ONE(name, code) +1  // NOLINT(bugprone-macro-parentheses): a term of a sum
constexpr std::size_t DESKTOP_KEY_COUNT = 0 ROOMEVAC_DESKTOP_KEYS(ROOMEVAC_DESKTOP_KEY_ONE);
#undef ROOMEVAC_DESKTOP_KEY_ONE

enum class DesktopMouseButton { left, right, middle };

constexpr std::size_t DESKTOP_MOUSE_BUTTON_COUNT = 3;

/// One frame of raw desktop input, filled by the window: what is held now (or was pressed since the
/// previous state, so that a tap shorter than a frame still counts once) and what moved since then.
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

/// Remembers the presses between two states, so that a key or button pressed and let go again
/// before the next state is read is still reported held in that state, once.
class DesktopTapLatch {
public:
    /// A key or button went down.
    void Press(DesktopKey key) { keys[static_cast<std::size_t>(key)] = true; }
    void Press(DesktopMouseButton button) { mouseButtons[static_cast<std::size_t>(button)] = true; }
    /// Adds the presses since the last call to `state`'s held keys and buttons, then forgets them.
    void ApplyTo(DesktopInputState& state) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            state.keys[i] = state.keys[i] || keys[i];
        }
        for (std::size_t i = 0; i < mouseButtons.size(); ++i) {
            state.mouseButtons[i] = state.mouseButtons[i] || mouseButtons[i];
        }
        keys = {};
        mouseButtons = {};
    }
    /// Forgets the presses (the input went elsewhere).
    void Clear() {
        keys = {};
        mouseButtons = {};
    }

private:
    std::array<bool, DESKTOP_KEY_COUNT> keys{};
    std::array<bool, DESKTOP_MOUSE_BUTTON_COUNT> mouseButtons{};
};

}  // namespace platform
