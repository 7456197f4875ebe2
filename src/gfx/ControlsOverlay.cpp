/*
 * Draws the overlay with Dear ImGui, inside a frame the caller has begun. The cross-hair, labels
 * and text bands go straight to the foreground draw list, which ImGui shows above all windows; the
 * help and the frame times are small windows that ignore input. Content decides what appears: an
 * unset optional, an empty text or Help::hidden leaves its part out.
 */
#include "gfx/ControlsOverlay.h"

#include <cstdio>
#include <utility>

#include <imgui.h>

namespace gfx {
namespace {

constexpr float MARGIN = 10.0F;          ///< Gap between a panel and the picture's edge, pixels.
constexpr float CROSS_HAIR_SIZE = 8.0F;  ///< Half the cross-hair's span, pixels.
constexpr float HIT_RADIUS = 4.0F;       ///< Radius of the hit point's dot, pixels.
// NoInputs lets the mouse pass through to the picture, and NoSavedSettings keeps the panels out of
// ImGui's settings file.
constexpr ImGuiWindowFlags PANEL = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;

void Text(std::string_view text) {
    // The end is passed because a string_view need not be zero-terminated; a percent sign in the
    // text is not read as a format either.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

void BuildCrossHair(const ControlsOverlay::Content& content) {
    if (!content.crossHair.has_value()) {
        return;
    }
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 centre(content.crossHair->x, content.crossHair->y);
    const ImU32 shadow = IM_COL32(0, 0, 0, 160);
    const ImU32 color = IM_COL32(255, 255, 255, 230);
    // Drawn before the cross-hair so that the cross-hair lies over the end of the ray.
    if (content.rayStart.has_value()) {
        const ImVec2 start(content.rayStart->x, content.rayStart->y);
        list->AddLine(start, centre, shadow, 4.0F);
        list->AddLine(start, centre, IM_COL32(120, 220, 255, 230), 2.0F);
    }
    // Both bars are drawn dark and 4 pixels wide first, then light and 2 wide, which leaves a
    // 1-pixel rim. Finishing one bar before the other would let the second shadow cut through the
    // first bar.
    for (const auto& [tint, width] : {std::pair{shadow, 4.0F}, std::pair{color, 2.0F}}) {
        list->AddLine(ImVec2(centre.x - CROSS_HAIR_SIZE, centre.y),
                      ImVec2(centre.x + CROSS_HAIR_SIZE, centre.y), tint, width);
        list->AddLine(ImVec2(centre.x, centre.y - CROSS_HAIR_SIZE),
                      ImVec2(centre.x, centre.y + CROSS_HAIR_SIZE), tint, width);
    }
    list->AddCircleFilled(centre, HIT_RADIUS, IM_COL32(255, 80, 60, 255));
}

void BuildLabels(const ControlsOverlay::Content& content) {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (const ControlsOverlay::Label& label : content.labels) {
        // Set to the right of the pixel and slightly up, so the label does not cover the point it
        // names.
        const ImVec2 at(label.pixel.x + 12.0F, label.pixel.y - 10.0F);
        const ImVec2 size = ImGui::CalcTextSize(label.text.c_str());
        list->AddRectFilled(ImVec2(at.x - 4.0F, at.y - 2.0F),
                            ImVec2(at.x + size.x + 4.0F, at.y + size.y + 2.0F), IM_COL32(0, 0, 0, 170), 3.0F);
        list->AddText(at, IM_COL32(255, 255, 255, 255), label.text.c_str());
    }
}

/// A line of text on a dark band, centred at `centreX` with its bottom at `bottom`; its top, pixels.
float BuildBand(const std::string& text, float centreX, float bottom, ImU32 color) {
    constexpr float PADDING = 6.0F;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    // Worked upwards from the bottom: with `bottom` at 590 and text 13 high, the text starts at
    // 571 and the band's top, which is returned, is 565.
    const ImVec2 at(centreX - size.x * 0.5F, bottom - PADDING - size.y);
    list->AddRectFilled(ImVec2(at.x - 2.0F * PADDING, at.y - PADDING),
                        ImVec2(at.x + size.x + 2.0F * PADDING, bottom), IM_COL32(0, 0, 0, 185), 4.0F);
    list->AddText(at, color, text.c_str());
    return at.y - PADDING;
}

void BuildContext(const ControlsOverlay::Content& content, float width, float height) {
    // Drawn straight, not as a window: a window takes a frame to fit a text that has just changed.
    float bottom = height - MARGIN;
    if (!content.notice.empty()) {
        // The notice takes the lowest place and pushes the context line up, 4 pixels clear of it;
        // without a notice the context line sits at the margin itself.
        bottom = BuildBand(content.notice, width * 0.5F, bottom, IM_COL32(255, 215, 100, 255)) - 4.0F;
    }
    if (!content.contextLine.empty()) {
        BuildBand(content.contextLine, width * 0.5F, bottom, IM_COL32(255, 255, 255, 255));
    }
}

void BuildFrameTimes(const ControlsOverlay::Content& content, float width) {
    if (!content.frameMilliseconds.has_value()) {
        return;
    }
    // The pivot (1, 0) pins the window's top right corner, so it grows to the left when its text
    // widens.
    ImGui::SetNextWindowPos(ImVec2(width - MARGIN, MARGIN), ImGuiCond_Always, ImVec2(1.0F, 0.0F));
    ImGui::SetNextWindowBgAlpha(0.6F);
    if (ImGui::Begin("FrameTimes", nullptr, PANEL)) {
        const ControlsOverlay::FrameTimes& times = *content.frameMilliseconds;
        // 16 ms gives 62.5 fps; a time of zero shows 0 instead of dividing by it.
        const float fps = times.whole > 0.0F ? 1000.0F / times.whole : 0.0F;
        ImGui::Text("%5.1f fps, frame %5.2f ms", static_cast<double>(fps), static_cast<double>(times.whole));
        ImGui::Text("simulation %5.2f ms", static_cast<double>(times.simulation));
        ImGui::Text("drawing    %5.2f ms", static_cast<double>(times.drawing));
    }
    // ImGui wants End after every Begin, even one that returned false, so it stands outside the
    // condition.
    ImGui::End();
}

}  // namespace

void ControlsOverlay::BuildHelp(const Content& content) const {
    if (content.help == Help::hidden) {
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(MARGIN, MARGIN), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.55F);
    if (ImGui::Begin("Controls", nullptr, PANEL)) {
        Text(content.title);
        Text(content.mouseCaptured ? "Esc gives the mouse back" : "Click into the window to take the mouse");
        ImGui::Separator();
        const auto table = [](const char* id, const std::vector<Line>& lines) {
            // Unlike a window, a table is ended only if BeginTable returned true.
            if (ImGui::BeginTable(id, 2)) {
                for (const Line& line : lines) {
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    Text(line.keys);
                    ImGui::TableNextColumn();
                    Text(line.action);
                }
                ImGui::EndTable();
            }
        };
        if (content.help == Help::compact) {
            table("compact", compactLines);
        } else {
            for (std::size_t i = 0; i < fullSections.size(); ++i) {
                if (i > 0) {
                    ImGui::Separator();
                }
                // All sections use the table id "full"; the pushed index keeps them apart, so that
                // each has its own column widths.
                ImGui::PushID(static_cast<int>(i));
                table("full", fullSections[i]);
                ImGui::PopID();
            }
        }
    }
    ImGui::End();
}

// The call order decides overlap only among the foreground parts: labels cover the cross-hair, and
// the bands cover both.
void ControlsOverlay::Build(const Content& content, float width, float height) const {
    BuildCrossHair(content);
    BuildLabels(content);
    BuildHelp(content);
    BuildContext(content, width, height);
    BuildFrameTimes(content, width);
}

}  // namespace gfx
