/*
 * Opens a window and drives the simulator loop from it until the window closes or the scene asks
 * to quit. Each frame polls the window, takes the input gathered by that, steps the loop with it
 * and presents the result. The loop draws into the window through a reference, so the window is
 * built first.
 */
#include "app/simulator/DesktopSimulator.h"

#include <algorithm>
#include <chrono>

#include "app/simulator/SimulatorLoop.h"
#include "gfx/WindowTarget.h"
#include "platform/scene/Scene.h"

namespace roomevac {

DesktopSimulator::DesktopSimulator(const std::optional<std::filesystem::path>& dataDirectory)
    : window(std::make_unique<gfx::WindowTarget>("RoomEvac", 1280, 720)),
      loop(std::make_unique<SimulatorLoop>(*window, dataDirectory, std::filesystem::current_path())) {}

DesktopSimulator::~DesktopSimulator() = default;

void DesktopSimulator::Run() {
    auto last = std::chrono::steady_clock::now();
    while (!window->ShouldClose() && !loop->GetScene().IsQuitRequested()) {
        window->PollEvents();
        const platform::DesktopInputState state = window->TakeInputState();
        const auto now = std::chrono::steady_clock::now();
        // A stall of 2 s reaches the scene as 0.1 s; last still moves on to the real time, so the
        // remainder is dropped and not caught up later.
        const float seconds = std::min(std::chrono::duration<float>(now - last).count(), MAX_FRAME_SECONDS);
        last = now;
        loop->Step(state, seconds, window->IsMouseCaptured());
        window->Present();
    }
}

}  // namespace roomevac
