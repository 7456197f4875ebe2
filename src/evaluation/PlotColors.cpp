/*
 * Picks plot colours without any state, taking an exit's from a fixed table by index and computing
 * a person's hue from index and head count.
 */
#include "evaluation/PlotColors.h"

#include <algorithm>
#include <cmath>

namespace roomevac {
namespace {

// Ten well-separated colours, none of them grey.
constexpr std::array<PlotColor, 10> EXIT_COLORS{{{31, 119, 180},
                                                 {255, 127, 14},
                                                 {44, 160, 44},
                                                 {214, 39, 40},
                                                 {148, 103, 189},
                                                 {140, 86, 75},
                                                 {227, 119, 194},
                                                 {188, 189, 34},
                                                 {23, 190, 207},
                                                 {0, 0, 128}}};

// Clamps before scaling so the cast cannot overflow, and rounds to the nearest step: 0.85 gives
// 216.75 and so 217.
unsigned char Channel(double value) {
    return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

PlotColor PlotColors::Exit(int exit) {
    const auto count = static_cast<int>(EXIT_COLORS.size());
    // The second remainder brings negative indices into the table as well: 12 picks entry 2 and -1
    // picks entry 9.
    return EXIT_COLORS[static_cast<std::size_t>(((exit % count) + count) % count)];
}

PlotColor PlotColors::Person(int index, int count) {
    // Hue by person, fully saturated and a little dark so that thin lines stand out on white.
    const double hue = 6.0 * static_cast<double>(index) / static_cast<double>(std::max(count, 1));
    const double value = 0.85;
    // The channel that rises or falls within a sixth of the wheel. Person 1 of 4 has hue 1.5, so x
    // is 0.425 and case 1 gives (108, 217, 0).
    const double x = value * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    // The remainder wraps a hue of 6 back to red.
    switch (static_cast<int>(hue) % 6) {
        case 0:
            r = value;
            g = x;
            break;
        case 1:
            r = x;
            g = value;
            break;
        case 2:
            g = value;
            b = x;
            break;
        case 3:
            g = x;
            b = value;
            break;
        case 4:
            r = x;
            b = value;
            break;
        default:
            r = value;
            b = x;
            break;
    }
    return {Channel(r), Channel(g), Channel(b)};
}

}  // namespace roomevac
