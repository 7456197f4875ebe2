/*
 * Turns a widget into ImGui vertices around an origin at the centre of its rectangle. Paint takes
 * the rectangle from WidgetRect, finds the widget's kind by dynamic_cast and emits its shapes,
 * handing text to PaintText and charts to PaintChart, which calls PaintAxisNumbers. Later shapes
 * cover earlier ones, so the order of calls within a control matters. PaintText keeps its broken
 * lines in a mutable member, so one painter must not paint from two threads at once, although its
 * methods are const.
 */
#include "gfx/WidgetPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/LineChart.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/WidgetRect.h"

namespace gfx {
namespace {

// The controls' palette: light surfaces with a dark outline and a blue accent.
constexpr ImU32 SURFACE = IM_COL32(236, 238, 242, 240);
constexpr ImU32 SURFACE_DISABLED = IM_COL32(150, 152, 158, 170);
constexpr ImU32 OUTLINE = IM_COL32(70, 76, 90, 255);
constexpr ImU32 ACCENT = IM_COL32(46, 120, 220, 255);
constexpr ImU32 TRACK = IM_COL32(175, 180, 190, 255);
constexpr ImU32 CAPTION = IM_COL32(20, 22, 28, 255);
constexpr ImU32 HOVER = IM_COL32(255, 196, 40, 255);  ///< Outline of the widget a pointer is on.
constexpr float OUTLINE_WIDTH = 2.0F;                 ///< Layout units.
constexpr float HOVER_OUTLINE_WIDTH = 4.0F;           ///< Layout units.
constexpr float ROUNDING = 4.0F;                      ///< Corner radius of control surfaces, layout units.

ImU32 ToColor(const platform::Rgba& c) {
    // NaN and infinity count as 0, because clamp would let NaN through to lround. The clamp
    // matters since IM_COL32 shifts the channels into place and a number above 255 would spill
    // into the next one. 0.5 gives 127.5, rounded to 128.
    const auto channel = [](float v) {
        return static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0F, 0.0F, 1.0F) * 255.0F));
    };
    return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

}  // namespace

// Works in two passes, breaking the text into lines and then placing them, since the block can be
// centred vertically only when the number of lines is known. A block taller than the rectangle
// sticks out equally above and below.
void WidgetPainter::PaintText(ImDrawList& list, std::string_view text, float fontSize, ImU32 color,
                              ImVec2 low, ImVec2 high, bool alignLeft) const {
    if (text.empty() || !std::isfinite(fontSize) || fontSize <= 0.0F || font == nullptr) {
        return;
    }
    const float scale = fontSize / font->FontSize;
    const float wrapWidth = std::max(high.x - low.x, 0.0F);
    lines.clear();
    const char* cursor = text.data();
    const char* const textEnd = text.data() + text.size();
    while (true) {
        const char* paragraphEnd = std::find(cursor, textEnd, '\n');
        const char* lineBegin = cursor;
        // Runs at least once, so that an empty paragraph still takes up a line: "a\n\nb" gives
        // three lines, the middle one empty.
        do {
            const char* lineEnd = paragraphEnd;
            if (wrapWidth > 0.0F && lineBegin < paragraphEnd) {
                lineEnd = font->CalcWordWrapPositionA(scale, lineBegin, paragraphEnd, wrapWidth);
                if (lineEnd == lineBegin) {
                    ++lineEnd;  // a word wider than the rectangle still advances
                }
            }
            lines.push_back({lineBegin, lineEnd});
            lineBegin = lineEnd;
            // Spaces at a wrap are dropped so that the next line doesn't start with them; those
            // that open a paragraph stay.
            while (lineBegin < paragraphEnd && *lineBegin == ' ') {
                ++lineBegin;
            }
        } while (lineBegin < paragraphEnd);
        // Tested after the paragraph's lines are stored, so a text that ends in a break goes round
        // once more and gains an empty last line.
        if (paragraphEnd == textEnd) {
            break;
        }
        cursor = paragraphEnd + 1;
    }

    const float totalHeight = fontSize * static_cast<float>(lines.size());
    // Centres the block: three lines of 20 in a rectangle from -50 to 50 start at (0 - 60) * 0.5 =
    // -30 and end at 30.
    float y = (low.y + high.y - totalHeight) * 0.5F;
    for (const TextLine& line : lines) {
        const char* end = line.end;
        // Trailing spaces would widen the measured line and push centred text to the left.
        while (end > line.begin && end[-1] == ' ') {
            --end;
        }
        const float width = font->CalcTextSizeA(fontSize, FLT_MAX, 0.0F, line.begin, end).x;
        const float x = alignLeft ? low.x : (low.x + high.x - width) * 0.5F;
        list.AddText(font, fontSize, ImVec2(x, y), color, line.begin, end);
        y += fontSize;
    }
}

void WidgetPainter::PaintChart(const platform::LineChart& chart, ImDrawList& list, ImVec2 low,
                               ImVec2 high) const {
    // The chart's y runs up, the painter's down. Numbers and labels take room left of and below the axes.
    const bool numbered = !chart.yTicks.empty() || !chart.yLabel.empty();
    // With padding 10 and font size 20, y ticks or a y label give 10 + 50 = 60 here, and x ticks
    // plus an x label give 10 + 24 + 24 = 58 below. PaintAxisNumbers places its text by matching
    // factors of the font size, so change both together.
    const float left = chart.padding + (numbered ? 2.5F * chart.fontSize : 0.0F);
    const float below = chart.padding + (chart.xTicks.empty() ? 0.0F : 1.2F * chart.fontSize) +
                        (chart.xLabel.empty() ? 0.0F : 1.2F * chart.fontSize);
    const float above = chart.padding + (chart.yLabel.empty() ? 0.0F : 1.2F * chart.fontSize);
    const ImVec2 origin(low.x + left, high.y - below);
    const ImVec2 extent(std::max(high.x - low.x - left - chart.padding, 0.0F),
                        std::max(high.y - low.y - below - above, 0.0F));
    const ImU32 axis = ToColor(chart.axisColor);
    list.AddLine(origin, ImVec2(origin.x + extent.x, origin.y), axis, OUTLINE_WIDTH);
    list.AddLine(origin, ImVec2(origin.x, origin.y - extent.y), axis, OUTLINE_WIDTH);
    PaintAxisNumbers(chart, list, origin, extent);
    std::vector<ImVec2> line;
    line.reserve(chart.points.size());
    for (const platform::Vec2& point : chart.points) {
        // Points are fractions of the plot, so (0.5, 1) lands halfway along the x axis at full
        // height; values outside 0 to 1 are held at the border.
        line.emplace_back(origin.x + std::clamp(point.x, 0.0F, 1.0F) * extent.x,
                          origin.y - std::clamp(point.y, 0.0F, 1.0F) * extent.y);
    }
    if (line.size() >= 2) {
        list.AddPolyline(line.data(), static_cast<int>(line.size()), ToColor(chart.lineColor),
                         ImDrawFlags_None, chart.lineWidth);
    }
}

void WidgetPainter::PaintAxisNumbers(const platform::LineChart& chart, ImDrawList& list, ImVec2 origin,
                                     ImVec2 extent) const {
    const ImU32 axis = ToColor(chart.axisColor);
    const float size = chart.fontSize;
    const float mark = 0.3F * size;
    for (const platform::LineChart::Tick& tick : chart.xTicks) {
        const float x = origin.x + std::clamp(tick.at, 0.0F, 1.0F) * extent.x;
        list.AddLine(ImVec2(x, origin.y), ImVec2(x, origin.y + mark), axis, OUTLINE_WIDTH);
        PaintText(list, tick.text, size, axis, ImVec2(x - 2.0F * size, origin.y + mark),
                  ImVec2(x + 2.0F * size, origin.y + mark + size), false);
    }
    for (const platform::LineChart::Tick& tick : chart.yTicks) {
        const float y = origin.y - std::clamp(tick.at, 0.0F, 1.0F) * extent.y;
        list.AddLine(ImVec2(origin.x - mark, y), ImVec2(origin.x, y), axis, OUTLINE_WIDTH);
        // The box ends where the tick mark begins and reaches 2.5 font sizes left of the axis, the
        // room that PaintChart set aside.
        PaintText(list, tick.text, size, axis, ImVec2(origin.x - 2.5F * size, y - 0.5F * size),
                  ImVec2(origin.x - mark, y + 0.5F * size), false);
    }
    const float belowTicks = origin.y + (chart.xTicks.empty() ? 0.0F : 1.2F * size);
    PaintText(list, chart.xLabel, size, axis, ImVec2(origin.x, belowTicks),
              ImVec2(origin.x + extent.x, belowTicks + 1.2F * size), false);
    PaintText(list, chart.yLabel, size, axis,
              ImVec2(origin.x + 0.5F * size, origin.y - extent.y - 1.2F * size),
              ImVec2(origin.x + extent.x, origin.y - extent.y), true);
}

bool WidgetPainter::Paint(const platform::Widget& widget, ImDrawList& list, bool hovered) const {
    const platform::WidgetRect rect = platform::WidgetRect::Of(widget);
    const ImVec2 half(rect.halfSize.x, rect.halfSize.y);
    const ImVec2 low(-half.x, -half.y);
    const ImVec2 high(half.x, half.y);
    // ImGui adds no vertices for fully transparent shapes, so comparing the vertex count tells
    // whether the widget really shows something.
    const std::size_t before = static_cast<std::size_t>(list.VtxBuffer.Size);

    // The first matching type wins, so a class derived from another one tested here would have to
    // come before it. A widget that matches none gives false.
    if (const auto* label = dynamic_cast<const platform::TextLabel*>(&widget)) {
        PaintText(list, label->text, label->fontSize, ToColor(label->color), low, high, false);
    } else if (const auto* image = dynamic_cast<const platform::Image*>(&widget)) {
        list.AddRectFilled(low, high, ToColor(image->color));
    } else if (const auto* chart = dynamic_cast<const platform::LineChart*>(&widget)) {
        PaintChart(*chart, list, low, high);
    } else if (const auto* button = dynamic_cast<const platform::Button*>(&widget)) {
        list.AddRectFilled(low, high, button->interactable ? SURFACE : SURFACE_DISABLED, ROUNDING);
        list.AddRect(low, high, OUTLINE, ROUNDING, 0, OUTLINE_WIDTH);
    } else if (const auto* toggle = dynamic_cast<const platform::Toggle*>(&widget)) {
        // A check box at the left end of the rectangle.
        const float side = std::min(high.y - low.y, high.x - low.x) * 0.8F;
        // The box is centred on y = 0: a rectangle 200 wide and 40 high gives a side of 32, from
        // -16 to 16.
        const ImVec2 boxLow(low.x, -side * 0.5F);
        const ImVec2 boxHigh(low.x + side, side * 0.5F);
        list.AddRectFilled(boxLow, boxHigh, SURFACE, ROUNDING);
        list.AddRect(boxLow, boxHigh, OUTLINE, ROUNDING, 0, OUTLINE_WIDTH);
        if (toggle->IsOn()) {
            const float inset = side * 0.22F;
            list.AddRectFilled(ImVec2(boxLow.x + inset, boxLow.y + inset),
                               ImVec2(boxHigh.x - inset, boxHigh.y - inset), ACCENT, ROUNDING * 0.5F);
        }
    } else if (const auto* slider = dynamic_cast<const platform::Slider*>(&widget)) {
        const float height = high.y - low.y;
        const platform::WidgetRect::SliderTrack run = rect.GetSliderTrack();
        const float radius = run.handleRadius;
        const float left = run.left;
        const float right = run.right;
        const float handle = run.HandleAt(slider->GetNormalizedValue());
        // Half the bar's thickness, and its corner radius too, which rounds the ends: a height of
        // 50 gives 6, so the bar runs from -6 to 6.
        const float track = height * 0.12F;
        list.AddRectFilled(ImVec2(left, -track), ImVec2(right, track), TRACK, track);
        list.AddRectFilled(ImVec2(left, -track), ImVec2(handle, track), ACCENT, track);
        list.AddCircleFilled(ImVec2(handle, 0.0F), radius, SURFACE);
        list.AddCircle(ImVec2(handle, 0.0F), radius, OUTLINE, 0, OUTLINE_WIDTH);
    } else if (const auto* dropdown = dynamic_cast<const platform::Dropdown*>(&widget)) {
        list.AddRectFilled(low, high, SURFACE, ROUNDING);
        list.AddRect(low, high, OUTLINE, ROUNDING, 0, OUTLINE_WIDTH);
        const float height = high.y - low.y;
        const float arrow = height * 0.22F;
        // The arrow's right corner ends CAPTION_PADDING inside the edge. At a height of 40 its
        // half width is 8.8, so the caption has to end 8 + 17.6 + 8 = 33.6 short of the right
        // edge.
        const float arrowX = high.x - CAPTION_PADDING - arrow;
        list.AddTriangleFilled(ImVec2(arrowX - arrow, -arrow * 0.5F), ImVec2(arrowX + arrow, -arrow * 0.5F),
                               ImVec2(arrowX, arrow * 0.7F), OUTLINE);
        PaintText(list, dropdown->GetCaptionText(), height * 0.55F, CAPTION,
                  ImVec2(low.x + CAPTION_PADDING, low.y), ImVec2(arrowX - arrow - CAPTION_PADDING, high.y),
                  true);
    }
    // A widget that drew nothing gets no outline either, so hovering can't turn the result to
    // true. The ring lies 4 units outside the rectangle and leaves the control's own outline
    // visible.
    if (hovered && static_cast<std::size_t>(list.VtxBuffer.Size) > before) {
        const ImVec2 grow(HOVER_OUTLINE_WIDTH, HOVER_OUTLINE_WIDTH);
        list.AddRect(ImVec2(low.x - grow.x, low.y - grow.y), ImVec2(high.x + grow.x, high.y + grow.y), HOVER,
                     ROUNDING, 0, HOVER_OUTLINE_WIDTH);
    }
    return static_cast<std::size_t>(list.VtxBuffer.Size) > before;
}

}  // namespace gfx
