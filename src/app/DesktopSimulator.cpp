#include "app/DesktopSimulator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "gfx/ControlsOverlay.h"
#include "gfx/SceneRenderer.h"
#include "gfx/WindowTarget.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "scene/DefaultScene.h"
#include "ui/UIManager.h"

namespace roomevac {

DesktopSimulator::DesktopSimulator(const std::optional<std::filesystem::path>& dataDirectory)
    : window(std::make_unique<gfx::WindowTarget>("RoomEvac", 1280, 720)),
      renderer(std::make_unique<gfx::SceneRenderer>(*window)),
      input(std::make_shared<platform::DesktopSimulatorXrInput>()),
      scene(std::make_unique<platform::Scene>()),
      content(std::make_unique<DefaultScene>(DefaultScene::Build(*scene, {input, {}, dataDirectory, {}}))) {}

DesktopSimulator::~DesktopSimulator() = default;

void DesktopSimulator::AimAtMenu(float defaultAimDistance) {
    // While the menu is shown the aim ends on its plane, so the pointing ray crosses the menu right
    // under the cross-hair: what a person sees aimed at is what the trigger presses.
    float distance = defaultAimDistance;
    const UIManager* ui = content->uiManager;
    const platform::Node* menu = ui != nullptr ? ui->controllerUI.Get() : nullptr;
    if (menu != nullptr && menu->IsActiveInHierarchy()) {
        const platform::Vec3 eye = input->GetHeadPose().position;
        const platform::Vec3 aim = (input->GetAimPoint() - eye).Normalized();
        const platform::Vec3 normal = menu->Forward();
        const float facing = platform::Vec3::Dot(aim, normal);
        if (std::abs(facing) > MIN_MENU_FACING) {
            const float along = platform::Vec3::Dot(menu->GetPosition() - eye, normal) / facing;
            if (std::isfinite(along) && along > MIN_MENU_AIM_DISTANCE && along < defaultAimDistance) {
                distance = along;
            }
        }
    }
    input->aimDistance = distance;
}

void DesktopSimulator::Run() {
    const gfx::ControlsOverlay overlay;
    const float defaultAimDistance = input->aimDistance;
    auto last = std::chrono::steady_clock::now();
    while (!window->ShouldClose() && !scene->IsQuitRequested()) {
        window->PollEvents();
        input->SetInputState(window->TakeInputState());
        AimAtMenu(defaultAimDistance);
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
