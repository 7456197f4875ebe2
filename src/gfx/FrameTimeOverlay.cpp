/*
 * Smooths the frame's work time and shows it beside the budget in a small ImGui window that takes
 * no input.
 */
#include "gfx/FrameTimeOverlay.h"

#include <imgui.h>

namespace gfx {
namespace {

constexpr float SMOOTHING = 0.1F;  ///< Weight of the newest frame in the mean.

}  // namespace

void FrameTimeOverlay::AddFrame(float workSeconds, float budgetSeconds) {
    const float milliseconds = workSeconds * 1000.0F;
    // The first frame sets the mean directly, so it does not creep up from zero. Later ones move
    // it a tenth of the way: a mean of 10 ms and a frame of 20 ms give 11 ms.
    meanMilliseconds =
        started ? meanMilliseconds + (milliseconds - meanMilliseconds) * SMOOTHING : milliseconds;
    budgetMilliseconds = budgetSeconds * 1000.0F;
    started = true;
}

void FrameTimeOverlay::BuildAt(const platform::Vec2& topCentre) const {
    ImGui::SetNextWindowPos(ImVec2(topCentre.x, topCentre.y), ImGuiCond_Always, ImVec2(0.5F, 0.0F));
    ImGui::SetNextWindowBgAlpha(0.45F);
    constexpr ImGuiWindowFlags FLAGS =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("Frame time", nullptr, FLAGS)) {
        // A budget of zero or less never turns the text red.
        const bool over = budgetMilliseconds > 0.0F && meanMilliseconds > budgetMilliseconds;
        ImGui::TextColored(over ? ImVec4(1.0F, 0.4F, 0.3F, 1.0F) : ImVec4(1.0F, 1.0F, 1.0F, 1.0F),
                           "frame %.1f ms / budget %.1f ms", static_cast<double>(meanMilliseconds),
                           static_cast<double>(budgetMilliseconds));
    }
    // ImGui needs End even when Begin returned false.
    ImGui::End();
}

}  // namespace gfx
