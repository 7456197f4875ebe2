/*
 * Collects browser keyboard, mouse and wheel events into one pending input state that the frame
 * loop drains. The constructor registers free callbacks that get the object back through their
 * user pointer and forward each event to a public On... method. Those methods only update the
 * pending state and the tap latch; TakeState then hands out a snapshot and clears what counts per
 * frame. Key events pass through KeyOfCode, which matches the browser's code string against the
 * shared key list.
 */
#include "app/web/WebDesktopInput.h"

#include <emscripten/html5.h>

#include <utility>

namespace roomevac {
namespace {

using platform::DesktopKey;
using platform::DesktopMouseButton;

/// The DOM code of a key named by its GLFW suffix: letters are "Key" + letter, digits "Digit" + digit.
std::string DomCode(const std::string& suffix) {
    static const std::pair<const char*, const char*> NAMED[] = {
        {"LEFT_SHIFT", "ShiftLeft"}, {"LEFT_ALT", "AltLeft"}, {"SPACE", "Space"},      {"UP", "ArrowUp"},
        {"DOWN", "ArrowDown"},       {"LEFT", "ArrowLeft"},   {"RIGHT", "ArrowRight"}, {"HOME", "Home"}};
    for (const auto& [glfw, dom] : NAMED) {
        if (suffix == glfw) {
            return dom;
        }
    }
    // "1" becomes "Digit1" here, while "W" falls through to the next test and becomes "KeyW".
    if (suffix.size() == 1 && suffix[0] >= '0' && suffix[0] <= '9') {
        return "Digit" + suffix;
    }
    if (suffix.size() == 1) {
        return "Key" + suffix;
    }
    return suffix;  // F1, F3, F12
}

EM_BOOL OnKeyEvent(int type, const EmscriptenKeyboardEvent* event, void* user) {
    auto* input = static_cast<WebDesktopInput*>(user);
    platform::DesktopKey key{};
    // The lookup only decides whether to consume the event, since OnKey repeats it. An unknown key
    // returns EM_FALSE, so the browser still handles it.
    if (!WebDesktopInput::KeyOfCode(event->code, key)) {
        return EM_FALSE;
    }
    input->OnKey(event->code, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;  // the page does not scroll or search on the simulator's keys
}

EM_BOOL OnMouseEvent(int type, const EmscriptenMouseEvent* event, void* user) {
    auto* input = static_cast<WebDesktopInput*>(user);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        input->OnMouseMove(static_cast<float>(event->movementX), static_cast<float>(event->movementY));
    } else {
        input->OnMouseButton(event->button, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
    }
    return EM_TRUE;
}

EM_BOOL OnWheelEvent(int /*type*/, const EmscriptenWheelEvent* event, void* user) {
    // Wheel away from the user (negative deltaY) pushes away.
    static_cast<WebDesktopInput*>(user)->OnWheel(event->deltaY < 0.0 ? 1.0F : -1.0F);
    return EM_TRUE;
}

}  // namespace

WebDesktopInput::WebDesktopInput(const std::string& canvasSelector) : canvas(canvasSelector) {
    // The callbacks hold this raw pointer, so the object must stay at one address until the
    // destructor unregisters them.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyEvent);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyEvent);
    emscripten_set_mousedown_callback(canvas.c_str(), this, EM_TRUE, OnMouseEvent);
    emscripten_set_mouseup_callback(canvas.c_str(), this, EM_TRUE, OnMouseEvent);
    emscripten_set_mousemove_callback(canvas.c_str(), this, EM_TRUE, OnMouseEvent);
    emscripten_set_wheel_callback(canvas.c_str(), this, EM_TRUE, OnWheelEvent);
}

WebDesktopInput::~WebDesktopInput() {
    // A null callback removes the handler. Targets must match those used at registration, which is
    // why the selector is kept in a member.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(canvas.c_str(), nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(canvas.c_str(), nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(canvas.c_str(), nullptr, EM_TRUE, nullptr);
    emscripten_set_wheel_callback(canvas.c_str(), nullptr, EM_TRUE, nullptr);
}

// The macro expands to one comparison per listed key, and the first match wins. Without a match,
// `key` is left untouched.
bool WebDesktopInput::KeyOfCode(const std::string& code, DesktopKey& key) {
#define ROOMEVAC_DOM_KEY(name, suffix) \
    if (code == DomCode(#suffix)) {    \
        key = DesktopKey::name;        \
        return true;                   \
    }
    ROOMEVAC_DESKTOP_KEYS(ROOMEVAC_DOM_KEY)
#undef ROOMEVAC_DOM_KEY
    return false;
}

void WebDesktopInput::OnKey(const std::string& code, bool down) {
    DesktopKey key{};
    if (!KeyOfCode(code, key)) {
        return;
    }
    pending.SetHeld(key, down);
    // A release does not touch the latch, so a key pressed and released between two TakeState
    // calls is still passed on.
    if (down) {
        taps.Press(key);
    }
}

void WebDesktopInput::OnMouseButton(int button, bool down) {
    // DOM buttons: 0 left, 1 middle, 2 right.
    const DesktopMouseButton which = button == 2   ? DesktopMouseButton::right
                                     : button == 1 ? DesktopMouseButton::middle
                                                   : DesktopMouseButton::left;
    pending.SetHeld(which, down);
    if (down) {
        taps.Press(which);
    }
}

platform::DesktopInputState WebDesktopInput::TakeState(float deltaSeconds) {
    platform::DesktopInputState state = pending;
    taps.ApplyTo(state);
    state.deltaSeconds = deltaSeconds;
    // Only movement and scroll restart at zero; held keys and buttons persist until their release
    // event. Moves of 3 and 4 give 7 in this snapshot, then 0 in the next if nothing moves.
    // Clearing must follow the copy above.
    pending.mouseDelta = {};
    pending.scroll = 0.0F;
    return state;
}

}  // namespace roomevac
