#include "gfx/ControlsOverlay.h"

#include <string>

#include <imgui.h>

#include "platform/xr/DesktopSimulatorXrInput.h"

namespace gfx {
namespace {

constexpr float MARGIN = 10.0F;          ///< Gap between the list and the picture's corner, pixels.
constexpr float CROSS_HAIR_SIZE = 8.0F;  ///< Half the cross-hair's span, pixels.

}  // namespace

void ControlsOverlay::Build(const std::optional<platform::Vec2>& aimPixel, bool mouseCaptured) const {
    if (aimPixel.has_value()) {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        const ImVec2 centre(aimPixel->x, aimPixel->y);
        const ImU32 shadow = IM_COL32(0, 0, 0, 160);
        const ImU32 color = IM_COL32(255, 255, 255, 230);
        for (const auto& [tint, width] : {std::pair{shadow, 4.0F}, std::pair{color, 2.0F}}) {
            list->AddLine(ImVec2(centre.x - CROSS_HAIR_SIZE, centre.y),
                          ImVec2(centre.x + CROSS_HAIR_SIZE, centre.y), tint, width);
            list->AddLine(ImVec2(centre.x, centre.y - CROSS_HAIR_SIZE),
                          ImVec2(centre.x, centre.y + CROSS_HAIR_SIZE), tint, width);
        }
    }
    if (!showControls) {
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(MARGIN, MARGIN), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.55F);
    constexpr ImGuiWindowFlags FLAGS =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("Controls", nullptr, FLAGS)) {
        ImGui::TextUnformatted("Desktop headset simulator");
        ImGui::TextUnformatted(mouseCaptured ? "Esc gives the mouse back"
                                             : "Click into the window to take the mouse");
        ImGui::Separator();
        if (ImGui::BeginTable("controls", 2)) {
            for (const platform::DesktopSimulatorXrInput::Control& control :
                 platform::DesktopSimulatorXrInput::GetControls()) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(control.keys.data(), control.keys.data() + control.keys.size());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(control.action.data(), control.action.data() + control.action.size());
            }
            ImGui::EndTable();
        }
    }
    ImGui::End();
}

}  // namespace gfx
