#pragma once

#include <filesystem>
#include <string>

#include "evaluation/EvaluatedRun.h"
#include "evaluation/PlotColors.h"

namespace roomevac {

/// The pictures of a run, drawn with Cairo and written as PNG files.
class EvaluationPlots {
public:
    /// A rectangle of a picture, pixels from the upper left corner.
    struct Area {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    static constexpr int EGRESS_WIDTH = 900;
    static constexpr int EGRESS_HEIGHT = 540;
    /// Where the egress curves are drawn; the axes, labels and legend lie outside it.
    static constexpr Area EGRESS_CURVES{80, 30, 700, 470};
    /// Edge of the paths picture's longer side, without the axes' strip, pixels.
    static constexpr int PATHS_SIZE = 900;
    /// Width of the strips left of and below the paths picture that hold the axes' labels, pixels.
    static constexpr int PATHS_AXIS = 40;

    /// The curve of all exits together on the egress picture.
    static constexpr PlotColor ALL_EXITS{40, 40, 40};
    /// The walkable floor's outline on the paths picture.
    static constexpr PlotColor FLOOR_OUTLINE{50, 50, 150};

    EvaluationPlots() = delete;

    /// People out over time: a dashed curve for all exits together and one step curve per exit in its
    /// exit colour, with axes, a legend, a title naming `environment`, the seed and the fires, and a line
    /// saying how many cannot reach an exit. Throws EvaluationError when the file cannot be written.
    static void WriteEgress(const EvaluatedRun& run, const std::filesystem::path& file,
                            const std::string& environment);
    /// Top view of the room with axes in metres of the file's frame: the floor's outline, obstacles,
    /// exits, fires and every person's path in its own colour. The grid has a bounded number of lines
    /// whatever the extent. Throws EvaluationError when the file cannot be written.
    static void WritePaths(const EvaluatedRun& run, const std::filesystem::path& file);
};

}  // namespace roomevac
