#include "app/DesktopSimulator.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "gfx/ControlsOverlay.h"
#include "gfx/SceneRenderer.h"
#include "gfx/WindowTarget.h"
#include "platform/scene/Scene.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "scene/DefaultScene.h"

namespace roomevac {

DesktopSimulator::DesktopSimulator(const std::optional<std::filesystem::path>& dataDirectory)
    : window(std::make_unique<gfx::WindowTarget>("RoomEvac", 1280, 720)),
      renderer(std::make_unique<gfx::SceneRenderer>(*window)),
      input(std::make_shared<platform::DesktopSimulatorXrInput>()),
      scene(std::make_unique<platform::Scene>()),
      content(std::make_unique<DefaultScene>(DefaultScene::Build(*scene, {input, {}, dataDirectory}))) {}

DesktopSimulator::~DesktopSimulator() = default;

void DesktopSimulator::Run() {
    const gfx::ControlsOverlay overlay;
    auto last = std::chrono::steady_clock::now();
    while (!window->ShouldClose() && !scene->IsQuitRequested()) {
        window->PollEvents();
        input->SetInputState(window->TakeInputState());
        const auto now = std::chrono::steady_clock::now();
        const float seconds = std::min(std::chrono::duration<float>(now - last).count(), MAX_FRAME_SECONDS);
        last = now;
        scene->Tick(seconds);

        window->MakeCurrent();
        renderer->Render(*scene);
        renderer->DrawOverlay(
            [&] { overlay.Build(renderer->WorldToPixel(input->GetAimPoint()), window->IsMouseCaptured()); },
            seconds);
        window->Present();
    }
}

}  // namespace roomevac
