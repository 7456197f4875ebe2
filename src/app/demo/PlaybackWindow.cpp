/*
 * Shows a running scene in a window, holding each frame until real time reaches the scene's game
 * time, with a caption on top. Show and ShowSummary draw through Compose, which renders the scene
 * and the panels, and then present the result. TakeScreenshot uses the same window and renderer
 * but saves the picture without presenting it. All drawing first makes the window's context
 * current.
 */
#include "app/demo/PlaybackWindow.h"

#include <exception>
#include <thread>

#include <imgui.h>

#include "app/common/OverviewSubjects.h"
#include "content/Layers.h"
#include "gfx/SceneRenderer.h"
#include "gfx/WindowTarget.h"
#include "platform/scene/Log.h"

namespace roomevac {
namespace {

constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;

// The pivot (0.5, 0) centres the panel on the window's width whatever the text's length. ImGui
// requires End after Begin even when Begin returns false.
void BuildCaption(const std::string& caption, float width) {
    if (caption.empty()) {
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(width * 0.5F, 12.0F), ImGuiCond_Always, ImVec2(0.5F, 0.0F));
    ImGui::SetNextWindowBgAlpha(0.7F);
    if (ImGui::Begin("Caption", nullptr, PANEL_FLAGS)) {
        ImGui::TextUnformatted(caption.c_str());
    }
    ImGui::End();
}

void BuildSummary(const std::vector<std::string>& lines, float width, float height) {
    ImGui::SetNextWindowPos(ImVec2(width * 0.5F, height * 0.5F), ImGuiCond_Always, ImVec2(0.5F, 0.5F));
    ImGui::SetNextWindowBgAlpha(0.85F);
    if (ImGui::Begin("Summary", nullptr, PANEL_FLAGS)) {
        for (const std::string& line : lines) {
            ImGui::TextUnformatted(line.c_str());
        }
        ImGui::Separator();
        ImGui::TextUnformatted("Close the window to end the demo.");
    }
    ImGui::End();
}

constexpr std::chrono::milliseconds MAX_LAG{17};
constexpr std::chrono::milliseconds MIN_DRAW_INTERVAL{100};

}  // namespace

// The window is made before the renderer that is built on it, and member order destroys them in
// reverse. `started` is the real time that game time 0 is measured against.
PlaybackWindow::PlaybackWindow()
    : window(std::make_unique<gfx::WindowTarget>("RoomEvac demo", 1280, 720)),
      renderer(std::make_unique<gfx::SceneRenderer>(*window)),
      started(std::chrono::steady_clock::now()) {
    renderer->backgroundLayerMask = Layers::ROOM_MASK;
    overview.Reset();
}

PlaybackWindow::~PlaybackWindow() = default;

void PlaybackWindow::Draw(const platform::Scene& scene, const std::vector<std::string>& summary) {
    Compose(scene, summary);
    window->Present();
}

void PlaybackWindow::Compose(const platform::Scene& scene, const std::vector<std::string>& summary) {
    window->MakeCurrent();
    const float width = static_cast<float>(window->GetWidth());
    const float height = static_cast<float>(window->GetHeight());
    const std::vector<platform::Vec3> subjects = OverviewSubjects::Of(scene);
    // The height is kept at 1 or more so that a window of height 0 does not cause a division by
    // zero.
    renderer->Render(
        scene, overview.Frame(subjects, OverviewSubjects::HeadYaw(scene), width / std::max(height, 1.0F)));
    renderer->DrawOverlay([&] {
        BuildCaption(caption, width);
        if (!summary.empty()) {
            BuildSummary(summary, width, height);
        }
    });
}

bool PlaybackWindow::Show(const platform::Scene& scene) {
    window->PollEvents();
    if (window->ShouldClose()) {
        return false;
    }
    // At game time 2.0 s the frame is due 2.0 s after the window was made. Reached at 2.010 s it
    // is drawn, being within MAX_LAG; reached at 2.050 s it is drawn only if the last drawn frame
    // is at least 100 ms old. When the due time has passed, the sleep below returns at once.
    const auto due = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(scene.GetTimePrecise()));
    const auto now = std::chrono::steady_clock::now();
    // Behind real time (a slow machine), frames are drawn only now and then, so the run keeps its pace.
    if (now <= due + MAX_LAG || now - lastDrawn >= MIN_DRAW_INTERVAL) {
        Draw(scene, {});
        lastDrawn = now;
    }
    std::this_thread::sleep_until(due);
    return true;
}

std::optional<std::string> PlaybackWindow::TakeScreenshot(const platform::Scene& scene,
                                                          const gfx::RenderView* view,
                                                          const std::filesystem::path& file) {
    try {
        window->MakeCurrent();
        if (view != nullptr) {
            renderer->Render(scene, *view);
        } else {
            renderer->Render(scene);
        }
        window->SavePng(file);
    } catch (const std::exception& failed) {
        return std::string(failed.what());
    }
    return std::nullopt;
}

void PlaybackWindow::ShowSummary(const platform::Scene& scene, const std::vector<std::string>& lines,
                                 const std::filesystem::path& picture) {
    Draw(scene, lines);  // a new panel takes its size in its first frame and shows from the next
    // Composed without presenting, so the picture is saved from this frame before it is shown.
    Compose(scene, lines);
    try {
        window->SavePng(picture);
    } catch (const std::exception& failed) {
        platform::Log::Warning("cannot save the summary picture: " + std::string(failed.what()));
    }
    window->Present();
    // If the window was already closed, the loop is skipped, but the picture has been attempted by
    // then. The pause keeps the waiting loop from using a full processor core.
    while (!window->ShouldClose()) {
        window->PollEvents();
        Draw(scene, lines);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

}  // namespace roomevac
