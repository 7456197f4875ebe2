#pragma once

#include <string>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/ui/Widget.h"

namespace platform {

/// A line through points over two axes, drawn in its widget rectangle: the points are fractions of
/// the plotting area, (0, 0) at the lower left where the axes meet, (1, 1) at the upper right.
class LineChart : public Widget {
public:
    /// A mark on an axis with its number: `at` is the fraction along the axis, 0..1.
    struct Tick {
        float at = 0.0F;
        std::string text;
    };

    std::vector<Vec2> points;                ///< In order along the line, each component 0..1.
    Rgba lineColor{1.0F, 1.0F, 1.0F, 1.0F};  ///< Colour of the line.
    Rgba axisColor{0.7F, 0.7F, 0.7F, 1.0F};  ///< Colour of the two axes.
    float lineWidth = 3.0F;                  ///< Layout units. [Limit: > 0]
    float padding = 12.0F;                   ///< Gap between the rectangle's edge and the axes, layout units.
    std::vector<Tick> xTicks;                ///< Marks below the horizontal axis.
    std::vector<Tick> yTicks;                ///< Marks left of the vertical axis.
    std::string xLabel;                      ///< What the horizontal axis counts, with its unit.
    std::string yLabel;                      ///< What the vertical axis counts, with its unit.
    float fontSize = 18.0F;                  ///< Of the tick numbers and the labels, layout units. [> 0]
};

}  // namespace platform
