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
    static int count = 0;
    return count;
}

constexpr std::array<std::pair<DesktopKey, int>, platform::DESKTOP_KEY_COUNT> KEYS{{
    {DesktopKey::w, GLFW_KEY_W},
    {DesktopKey::a, GLFW_KEY_A},
    {DesktopKey::s, GLFW_KEY_S},
    {DesktopKey::d, GLFW_KEY_D},
    {DesktopKey::q, GLFW_KEY_Q},
    {DesktopKey::e, GLFW_KEY_E},
    {DesktopKey::leftShift, GLFW_KEY_LEFT_SHIFT},
    {DesktopKey::leftAlt, GLFW_KEY_LEFT_ALT},
    {DesktopKey::space, GLFW_KEY_SPACE},
    {DesktopKey::digit1, GLFW_KEY_1},
    {DesktopKey::digit2, GLFW_KEY_2},
    {DesktopKey::digit3, GLFW_KEY_3},
    {DesktopKey::digit4, GLFW_KEY_4},
    {DesktopKey::m, GLFW_KEY_M},
    {DesktopKey::z, GLFW_KEY_Z},
    {DesktopKey::c, GLFW_KEY_C},
    {DesktopKey::v, GLFW_KEY_V},
    {DesktopKey::f, GLFW_KEY_F},
    {DesktopKey::g, GLFW_KEY_G},
    {DesktopKey::r, GLFW_KEY_R},
    {DesktopKey::arrowUp, GLFW_KEY_UP},
    {DesktopKey::arrowDown, GLFW_KEY_DOWN},
    {DesktopKey::arrowLeft, GLFW_KEY_LEFT},
    {DesktopKey::arrowRight, GLFW_KEY_RIGHT},
    {DesktopKey::i, GLFW_KEY_I},
    {DesktopKey::j, GLFW_KEY_J},
    {DesktopKey::k, GLFW_KEY_K},
    {DesktopKey::l, GLFW_KEY_L},
    {DesktopKey::o, GLFW_KEY_O},
}};

constexpr std::array<std::pair<platform::DesktopMouseButton, int>, platform::DESKTOP_MOUSE_BUTTON_COUNT>
    BUTTONS{{
        {platform::DesktopMouseButton::left, GLFW_MOUSE_BUTTON_LEFT},
        {platform::DesktopMouseButton::right, GLFW_MOUSE_BUTTON_RIGHT},
        {platform::DesktopMouseButton::middle, GLFW_MOUSE_BUTTON_MIDDLE},
    }};

WindowTarget* Owner(GLFWwindow* window) {
    return static_cast<WindowTarget*>(glfwGetWindowUserPointer(window));
}

}  // namespace

WindowTarget::WindowTarget(const std::string& title, int width, int height, bool visible) {
    glfwSetErrorCallback(RememberGlfwError);
    if (WindowCount() == 0 && glfwInit() != GLFW_TRUE) {
        throw GfxUnavailableError("no window system to open a window on: " + LastGlfwError());
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    window =
        glfwCreateWindow(width > 0 ? width : 1, height > 0 ? height : 1, title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        const std::string reason = LastGlfwError();
        if (WindowCount() == 0) {
            glfwTerminate();
        }
        throw std::runtime_error("cannot open a " + std::to_string(width) + " x " + std::to_string(height) +
                                 " window with an OpenGL 3.3 core context: " + reason);
    }
    ++WindowCount();
    glfwSetWindowUserPointer(window, this);
    glfwSetScrollCallback(window, OnScroll);
    glfwSetMouseButtonCallback(window, OnMouseButton);
    glfwSetKeyCallback(window, OnKey);
    glfwMakeContextCurrent(window);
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

void WindowTarget::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GetWidth(), GetHeight());
}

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
    state.scroll = std::exchange(pendingScroll, 0.0F);
    if (!mouseCaptured) {
        return state;
    }
    bool anyButton = false;
    for (const auto& [button, code] : BUTTONS) {
        const bool held = glfwGetMouseButton(window, code) == GLFW_PRESS;
        anyButton = anyButton || held;
        state.SetHeld(button, held && !buttonsHeldSinceCapture);
    }
    buttonsHeldSinceCapture = buttonsHeldSinceCapture && anyButton;
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    const platform::Vec2 pointer{static_cast<float>(x), static_cast<float>(y)};
    if (hasLastPointer) {
        state.mouseDelta = pointer - lastPointer;
    }
    lastPointer = pointer;
    hasLastPointer = true;
    return state;
}

void WindowTarget::OnScroll(GLFWwindow* window, double /*x*/, double y) {
    if (WindowTarget* owner = Owner(window); owner != nullptr) {
        owner->pendingScroll += static_cast<float>(y);
    }
}

void WindowTarget::OnMouseButton(GLFWwindow* window, int /*button*/, int action, int /*mods*/) {
    WindowTarget* owner = Owner(window);
    if (owner != nullptr && action == GLFW_PRESS && !owner->mouseCaptured) {
        owner->SetMouseCaptured(true);
        owner->buttonsHeldSinceCapture = true;
    }
}

void WindowTarget::OnKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    WindowTarget* owner = Owner(window);
    if (owner != nullptr && key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
        owner->SetMouseCaptured(false);
    }
}

}  // namespace gfx
