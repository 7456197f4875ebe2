/*
 * Opens a GLFW window with its GL context and gathers the input made in it. PollEvents runs the
 * static callbacks, which find their WindowTarget through the window's user pointer and store
 * scrolling and presses there. TakeInputState joins these with the keys and buttons held at that
 * moment, so events should be polled before it is called. Drawing goes from BindForDrawing to
 * Present, with the window's context current. A count shared by all windows decides when GLFW is
 * started and shut down.
 */
#include "gfx/WindowTarget.h"

#include <array>
#include <stdexcept>
#include <utility>

#include <epoxy/gl.h>
// GLFW after epoxy, which provides the GL declarations.
#include <GLFW/glfw3.h>

#include "gfx/GfxUnavailableError.h"

namespace gfx {
namespace {

using platform::DesktopKey;

// Holds the latest message GLFW reported, for the constructor to quote in its exceptions.
std::string& LastGlfwError() {
    static std::string text;
    return text;
}

void RememberGlfwError(int code, const char* description) {
    LastGlfwError() =
        std::string(description != nullptr ? description : "unknown") + " (" + std::to_string(code) + ")";
}

/// GLFW is shared by every window of the process: the last window to close terminates it.
int& WindowCount() {
    // Raised only once a window exists, so a constructor that throws leaves it unchanged.
    static int count = 0;
    return count;
}

// The key list macro expands to one pair for each key, and the fixed array size makes a list
// longer than DESKTOP_KEY_COUNT fail to compile.
constexpr std::array<std::pair<DesktopKey, int>, platform::DESKTOP_KEY_COUNT> KEYS{{
#define ROOMEVAC_GLFW_KEY(name, code) {DesktopKey::name, GLFW_KEY_##code},
    ROOMEVAC_DESKTOP_KEYS(ROOMEVAC_GLFW_KEY)
#undef ROOMEVAC_GLFW_KEY
}};

constexpr std::array<std::pair<platform::DesktopMouseButton, int>, platform::DESKTOP_MOUSE_BUTTON_COUNT>
    BUTTONS{{
        {platform::DesktopMouseButton::left, GLFW_MOUSE_BUTTON_LEFT},
        {platform::DesktopMouseButton::right, GLFW_MOUSE_BUTTON_RIGHT},
        {platform::DesktopMouseButton::middle, GLFW_MOUSE_BUTTON_MIDDLE},
    }};

// Null until the constructor has set the pointer, which is why each callback checks the result.
WindowTarget* Owner(GLFWwindow* window) {
    return static_cast<WindowTarget*>(glfwGetWindowUserPointer(window));
}

}  // namespace

WindowTarget::WindowTarget(const std::string& title, int width, int height, bool visible) {
    // GLFW allows this before glfwInit, and it has to come first for a failed start to leave its
    // reason.
    glfwSetErrorCallback(RememberGlfwError);
    if (WindowCount() == 0 && glfwInit() != GLFW_TRUE) {
        throw GfxUnavailableError("no window system to open a window on: " + LastGlfwError());
    }
    // Hints stay set between windows, so leftovers from an earlier one are cleared.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    // GLFW rejects sizes below 1.
    window =
        glfwCreateWindow(width > 0 ? width : 1, height > 0 ? height : 1, title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        // Copied before glfwTerminate, whose own errors would overwrite the text.
        const std::string reason = LastGlfwError();
        // The destructor doesn't run when a constructor throws, so GLFW is shut down here if no
        // other window uses it.
        if (WindowCount() == 0) {
            glfwTerminate();
        }
        throw std::runtime_error("cannot open a " + std::to_string(width) + " x " + std::to_string(height) +
                                 " window with an OpenGL 3.3 core context: " + reason);
    }
    ++WindowCount();
    // The callbacks reach the object through this address, so it must not move while the window
    // exists.
    glfwSetWindowUserPointer(window, this);
    glfwSetScrollCallback(window, OnScroll);
    glfwSetMouseButtonCallback(window, OnMouseButton);
    glfwSetKeyCallback(window, OnKey);
    glfwMakeContextCurrent(window);
    // Applies to the current context, hence after making it current. Swaps then wait for one
    // screen refresh.
    glfwSwapInterval(1);
    lastInputTime = glfwGetTime();
}

WindowTarget::~WindowTarget() {
    glfwDestroyWindow(window);
    if (--WindowCount() == 0) {
        glfwTerminate();
    }
}

void WindowTarget::MakeCurrent() {
    glfwMakeContextCurrent(window);
}

// Asks for the framebuffer's size, as the window's size is in screen coordinates and can differ
// from pixels on high-density screens. It is read anew at each call, so resizing needs no
// callback.
int WindowTarget::GetWidth() const {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    return width;
}

int WindowTarget::GetHeight() const {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    return height;
}

// Framebuffer 0 is the window's own. The viewport doesn't follow a resized window by itself, so it
// is set at each bind.
void WindowTarget::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GetWidth(), GetHeight());
}

// Reads the back buffer, so it belongs before Present: after a swap that buffer's content is
// undefined.
RgbaImage WindowTarget::ReadPixels() {
    MakeCurrent();
    return ReadFramebuffer(0, GL_BACK, GetWidth(), GetHeight());
}

void WindowTarget::Present() {
    glfwSwapBuffers(window);
}

void WindowTarget::PollEvents() {
    glfwPollEvents();
}

bool WindowTarget::ShouldClose() const {
    return glfwWindowShouldClose(window) == GLFW_TRUE;
}

// Switching the cursor mode can make the reported position jump. Forgetting the last pointer makes
// the next TakeInputState record a position without reporting a movement.
void WindowTarget::SetMouseCaptured(bool captured) {
    mouseCaptured = captured;
    hasLastPointer = false;
    glfwSetInputMode(window, GLFW_CURSOR, captured ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
}

platform::DesktopInputState WindowTarget::TakeInputState() {
    platform::DesktopInputState state;
    for (const auto& [key, code] : KEYS) {
        state.SetHeld(key, glfwGetKey(window, code) == GLFW_PRESS);
    }
    const double now = glfwGetTime();
    state.deltaSeconds = static_cast<float>(now - lastInputTime);
    lastInputTime = now;
    // Reading and clearing in one step reports each scroll movement once.
    state.scroll = std::exchange(pendingScroll, 0.0F);
    if (!mouseCaptured) {
        // Only keys count without the mouse; a button pressed now belongs to taking the mouse.
        platform::DesktopInputState keys = state;
        // The presses go into a copy from which only the keys are taken back, so mouse taps can't
        // reach the result.
        taps.ApplyTo(keys);
        state.keys = keys.keys;
        return state;
    }
    bool anyButton = false;
    for (const auto& [button, code] : BUTTONS) {
        const bool held = glfwGetMouseButton(window, code) == GLFW_PRESS;
        anyButton = anyButton || held;
        // The click that took the mouse is still down at first, so held buttons are hidden until a
        // call finds all of them released.
        state.SetHeld(button, held && !buttonsHeldSinceCapture);
    }
    // Updated after the loop, because it needs the state of every button. The call that sees the
    // last release clears it, and later presses count.
    buttonsHeldSinceCapture = buttonsHeldSinceCapture && anyButton;
    taps.ApplyTo(state);
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    const platform::Vec2 pointer{static_cast<float>(x), static_cast<float>(y)};
    // The first call after a mode change has nothing to compare with and reports no movement.
    // Afterwards a pointer going from x = 100 to 112 gives 12.
    if (hasLastPointer) {
        state.mouseDelta = pointer - lastPointer;
    }
    lastPointer = pointer;
    hasLastPointer = true;
    return state;
}

void WindowTarget::OnScroll(GLFWwindow* window, double /*x*/, double y) {
    if (WindowTarget* owner = Owner(window); owner != nullptr) {
        // Adds up, since several scroll events can arrive between two input states.
        owner->pendingScroll += static_cast<float>(y);
    }
}

void WindowTarget::OnMouseButton(GLFWwindow* window, int button, int action, int /*mods*/) {
    WindowTarget* owner = Owner(window);
    if (owner == nullptr || action != GLFW_PRESS) {
        return;
    }
    // The capturing click returns before the latch, so it counts neither as a tap nor, through the
    // flag, as a held button.
    if (!owner->mouseCaptured) {
        owner->SetMouseCaptured(true);
        owner->buttonsHeldSinceCapture = true;
        return;
    }
    for (const auto& [name, code] : BUTTONS) {
        if (code == button) {
            owner->taps.Press(name);
        }
    }
}

// Key repeats are ignored, as only GLFW_PRESS passes. Escape frees the mouse and is never latched
// as a tap.
void WindowTarget::OnKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    WindowTarget* owner = Owner(window);
    if (owner == nullptr || action != GLFW_PRESS) {
        return;
    }
    if (key == GLFW_KEY_ESCAPE) {
        owner->SetMouseCaptured(false);
        return;
    }
    for (const auto& [name, code] : KEYS) {
        if (code == key) {
            owner->taps.Press(name);
        }
    }
}

}  // namespace gfx
