#pragma once

#include <array>
#include <cstddef>

namespace roomevac {

/// An opaque colour of a plot, each channel 0..255 so that pictures can be checked pixel by pixel.
struct PlotColor {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;

    bool operator==(const PlotColor&) const = default;
};

/// The colours that tell the curves and paths of the plots apart.
class PlotColors {
public:
    PlotColors() = delete;

    /// The colour of exit `exit` (0 for the first destination); repeats after ten exits.
    [[nodiscard]] static PlotColor Exit(int exit);
    /// The colour of person `index` (0 for the first) among `count`: hues spread evenly around the wheel.
    [[nodiscard]] static PlotColor Person(int index, int count);
};

}  // namespace roomevac
