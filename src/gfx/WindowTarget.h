#pragma once

#include <string>

#include "gfx/RenderTarget.h"
#include "platform/math/Vec2.h"
#include "platform/xr/DesktopInputState.h"

struct GLFWwindow;

namespace gfx {

/// A desktop window (GLFW) with an OpenGL 3.3 core context that pictures are drawn into, and the
/// source of the desktop simulator's input. A click into the window takes the mouse (the pointer
/// hides and its movement turns the view); Escape gives it back.
class WindowTarget final : public RenderTarget {
public:
    /// Opens the window (its context current on return). Throws GfxUnavailableError when there is no
    /// window system to open it on, std::runtime_error when the window or context cannot be made.
    WindowTarget(const std::string& title, int width, int height, bool visible = true);
    ~WindowTarget() override;

    void MakeCurrent() override;
    [[nodiscard]] int GetWidth() const override;
    [[nodiscard]] int GetHeight() const override;
    void BindForDrawing() override;
    [[nodiscard]] RgbaImage ReadPixels() override;
    [[nodiscard]] bool IsGles() const override { return false; }

    /// Shows the picture drawn since the last Present.
    void Present();
    /// Takes the window system's events (input, resizing, closing).
    void PollEvents();
    /// Whether the user asked to close the window.
    [[nodiscard]] bool ShouldClose() const;
    /// The keys and buttons held now or pressed since the previous call (a tap shorter than a frame
    /// counts once) and the movements since then. While the mouse is not taken, pointer movement and
    /// mouse buttons are not reported.
    [[nodiscard]] platform::DesktopInputState TakeInputState();
    void SetMouseCaptured(bool captured);
    [[nodiscard]] bool IsMouseCaptured() const { return mouseCaptured; }

private:
    GLFWwindow* window = nullptr;
    bool mouseCaptured = false;
    bool buttonsHeldSinceCapture = false;  // the click that took the mouse is not a trigger pull
    bool hasLastPointer = false;
    platform::Vec2 lastPointer;
    float pendingScroll = 0.0F;
    double lastInputTime = 0.0;
    platform::DesktopTapLatch taps;  // presses since the last state, so that short taps count

    static void OnScroll(GLFWwindow* window, double x, double y);
    static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
};

}  // namespace gfx
