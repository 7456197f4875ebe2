#include "gfx/FrameTimeOverlay.h"

#include <imgui.h>

namespace gfx {
namespace {

constexpr float SMOOTHING = 0.1F;  ///< Weight of the newest frame in the mean.
constexpr float MARGIN = 10.0F;    ///< Gap from the picture's corner, pixels.

}  // namespace

void FrameTimeOverlay::AddFrame(float workSeconds, float budgetSeconds) {
    const float milliseconds = workSeconds * 1000.0F;
    meanMilliseconds =
        started ? meanMilliseconds + (milliseconds - meanMilliseconds) * SMOOTHING : milliseconds;
    budgetMilliseconds = budgetSeconds * 1000.0F;
    started = true;
}

void FrameTimeOverlay::Build() const {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Near the middle of the eye's picture: the corners of a headset's view are out of sight.
    BuildAt({viewport->Size.x * 0.5F, viewport->Size.y * 0.3F + MARGIN});
}

void FrameTimeOverlay::BuildAt(const platform::Vec2& topCentre) const {
    ImGui::SetNextWindowPos(ImVec2(topCentre.x, topCentre.y), ImGuiCond_Always, ImVec2(0.5F, 0.0F));
    ImGui::SetNextWindowBgAlpha(0.45F);
    constexpr ImGuiWindowFlags FLAGS =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("Frame time", nullptr, FLAGS)) {
        const bool over = budgetMilliseconds > 0.0F && meanMilliseconds > budgetMilliseconds;
        ImGui::TextColored(over ? ImVec4(1.0F, 0.4F, 0.3F, 1.0F) : ImVec4(1.0F, 1.0F, 1.0F, 1.0F),
                           "frame %.1f ms / budget %.1f ms", static_cast<double>(meanMilliseconds),
                           static_cast<double>(budgetMilliseconds));
    }
    ImGui::End();
}

}  // namespace gfx
