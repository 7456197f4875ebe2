#pragma once

#include <filesystem>
#include <vector>

#include "sweep/SweepPlan.h"
#include "sweep/SweepResults.h"

namespace roomevac {

/// sweep.png: the distribution of evacuation times beside the room from above with every fire position
/// coloured by the worst evacuation it caused, the worst ones numbered.
class SweepPicture {
public:
    /// A rectangle of the picture, pixels from the upper left corner.
    struct Area {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    static constexpr int WIDTH = 1500;
    static constexpr int HEIGHT = 760;
    /// Where the histogram's bars stand; its axes and labels lie outside.
    static constexpr Area HISTOGRAM{80, 90, 680, 640};
    /// Where the room is drawn.
    static constexpr Area ROOM{780, 70, 1470, 650};
    /// Colours of the bars and of the fire marks, channel by channel.
    static constexpr unsigned char BAR_RGB[3] = {70, 130, 180};
    static constexpr unsigned char LEAST_RGB[3] = {255, 215, 0};
    static constexpr unsigned char WORST_RGB[3] = {160, 0, 0};
    /// How many of the worst fire positions are numbered.
    static constexpr int RANKED = 5;

    SweepPicture() = delete;

    /// Draws and writes the picture. Throws SweepError when the file cannot be written.
    static void Write(const SweepPlan& plan, const std::vector<VariantResult>& results,
                      const std::filesystem::path& file);
};

}  // namespace roomevac
