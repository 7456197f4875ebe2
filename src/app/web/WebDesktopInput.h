#pragma once

#include <string>

#include "platform/xr/DesktopInputState.h"

namespace roomevac {

/// The desktop simulator's keyboard and mouse in the page: the browser's key, pointer and wheel events
/// over the canvas, gathered between two frames into one DesktopInputState.
class WebDesktopInput {
public:
    /// Listens on the canvas named by `canvasSelector` (mouse) and on the window (keys).
    explicit WebDesktopInput(const std::string& canvasSelector);
    ~WebDesktopInput();
    WebDesktopInput(const WebDesktopInput&) = delete;
    WebDesktopInput& operator=(const WebDesktopInput&) = delete;

    /// What is held now and what moved since the last call.
    [[nodiscard]] platform::DesktopInputState TakeState(float deltaSeconds);

    /// The key a KeyboardEvent.code stands for ("KeyW", "Digit1", "ShiftLeft", "ArrowUp", "F3", ...).
    [[nodiscard]] static bool KeyOfCode(const std::string& code, platform::DesktopKey& key);

    void OnKey(const std::string& code, bool down);
    void OnMouseButton(int button, bool down);
    void OnMouseMove(float dx, float dy) { pending.mouseDelta = pending.mouseDelta + platform::Vec2{dx, dy}; }
    void OnWheel(float steps) { pending.scroll += steps; }

private:
    std::string canvas;
    platform::DesktopInputState pending;
    platform::DesktopTapLatch taps;
};

}  // namespace roomevac
