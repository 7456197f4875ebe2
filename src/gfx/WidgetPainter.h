#pragma once

#include <string_view>
#include <vector>

#include <imgui.h>

namespace platform {
class LineChart;
class Widget;
}  // namespace platform

namespace gfx {

/// The looks of the UI widgets as ImGui geometry, in the frame of the widget's rectangle: origin at
/// its centre, x to the right, y down, in layout units. Text labels show their text, centred and
/// wrapped at the rectangle's width; images fill the rectangle; line charts draw their axes and line;
/// buttons, toggles, sliders and drop-downs draw their control (their captions come from text labels on their
/// own nodes, as the widgets have none), in the geometry that pointing uses (platform::WidgetRect).
class WidgetPainter {
public:
    /// Gap between a drop-down's caption and its edge, layout units.
    static constexpr float CAPTION_PADDING = 8.0F;

    explicit WidgetPainter(const ImFont* textFont) : font(textFont) {}

    /// Adds the look of `widget` to `list` (whose texture must be the font's), outlined when `hovered`
    /// by a pointer; false when it shows nothing.
    bool Paint(const platform::Widget& widget, ImDrawList& list, bool hovered = false) const;

    /// Adds `text` in lines of `fontSize` layout units, broken at "\n" and wrapped at the rectangle's
    /// width, centred in the rectangle from `low` to `high` (or, with `alignLeft`, at its left edge).
    void PaintText(ImDrawList& list, std::string_view text, float fontSize, ImU32 color, ImVec2 low,
                   ImVec2 high, bool alignLeft) const;

private:
    struct TextLine {
        const char* begin;
        const char* end;
    };

    const ImFont* font;
    mutable std::vector<TextLine> lines;  // room kept from one text to the next

    /// The two axes and the line, inside the rectangle from `low` to `high`.
    void PaintChart(const platform::LineChart& chart, ImDrawList& list, ImVec2 low, ImVec2 high) const;
    /// The ticks with their numbers and the axis labels, the axes meeting at `origin`.
    void PaintAxisNumbers(const platform::LineChart& chart, ImDrawList& list, ImVec2 origin,
                          ImVec2 extent) const;
};

}  // namespace gfx
