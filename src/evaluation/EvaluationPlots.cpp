/*
 * Draws one evacuation as two PNG pictures with cairo: step curves of the people out at each exit
 * over time, and a floor plan with obstacles, paths, exits and fires. Both methods find the range
 * of their data, define px and py to map it to pixels, draw from back to front on a white Canvas
 * and hand its surface to WritePng. Cairo's y grows downwards, so both py mappings flip the
 * vertical. Colour, line width and current point persist between cairo calls, so the order of the
 * drawing steps matters.
 */
#include "evaluation/EvaluationPlots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include <cairo.h>

#include "evaluation/EvaluationError.h"
#include "evaluation/PlotColors.h"

namespace roomevac {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

constexpr double CURVE_WIDTH = 3.0;
constexpr double PATH_WIDTH = 2.5;
constexpr double FONT_SIZE = 14.0;
constexpr int PATHS_PADDING = 40;    // pixels around the room
constexpr double ROOM_MARGIN = 0.5;  // metres around what is drawn

void SetColor(cairo_t* cr, const PlotColor& color) {
    cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
}

void Text(cairo_t* cr, double x, double y, const std::string& text, double alignX = 0.0) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - alignX * extents.x_advance, y);
    cairo_show_text(cr, text.c_str());
}

// `pattern` must take exactly one double; a result longer than 63 characters is cut off.
std::string Format(const char* pattern, double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), pattern, value);
    return text.data();
}

/// A round step between axis ticks, so that about `ticks` of them span `range`.
double TickStep(double range, int ticks) {
    // Rounds the raw step up to 1, 2, 5 or 10 times the power of ten at or below it. A range of
    // 52.5 with 8 ticks gives 6.56, the power is 1, and the step becomes 10. The range must be
    // above zero because its logarithm is taken.
    const double raw = range / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * power) {
            return factor * power;
        }
    }
    // Reached only if rounding in the logarithm or the power leaves the raw step just above ten
    // times the power.
    return 10.0 * power;
}

/// Writes the surface to `file` in one step: a partial file is renamed once it is complete.
void WritePng(cairo_surface_t* surface, const std::filesystem::path& file) {
    // The partial file lies beside the target, so the rename stays in one folder and readers of
    // the target never see half a picture.
    std::filesystem::path partial = file;
    partial += ".part";
    std::error_code failed;
    if (cairo_surface_write_to_png(surface, partial.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::filesystem::remove(partial, failed);
        throw EvaluationError("cannot write " + file.string());
    }
    std::filesystem::rename(partial, file, failed);
    if (failed) {
        throw EvaluationError("cannot write " + file.string() + ": " + failed.message());
    }
}

// The surface is declared before the context because members are built in that order and the
// context draws on it. A new RGB24 image is black, hence the white paint; white then remains the
// current colour, so callers set their own before drawing.
struct Canvas {
    Surface surface;
    Context cr;

    Canvas(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy),
          cr(cairo_create(surface.get()), &cairo_destroy) {
        cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
        cairo_paint(cr.get());
        cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr.get(), FONT_SIZE);
    }
};

}  // namespace

void EvaluationPlots::WriteEgress(const EvaluatedRun& run, const std::filesystem::path& file) {
    Canvas canvas(EGRESS_WIDTH, EGRESS_HEIGHT);
    cairo_t* cr = canvas.cr.get();
    const Area area = EGRESS_CURVES;
    const std::vector<ExitResult> exits = run.results.Exits();

    float lastTime = 0.0F;
    // Starting from 1, like the floor of 1 second on the end time below, keeps the axis ranges
    // above zero when nobody got out; px, py and TickStep depend on that.
    int most = 1;
    for (const ExitResult& exit : exits) {
        most = std::max(most, exit.count);
        if (!exit.exitTimes.empty()) {
            // Taking the last entry as the latest requires the exit times to be in ascending
            // order, as do the step curves below.
            lastTime = std::max(lastTime, exit.exitTimes.back());
        }
    }
    const double endTime = std::max(1.0, lastTime * 1.05);
    // Leaves headroom above the highest curve. With 20 people at the busiest exit and the last out
    // at 50 s, the axes end at 22 people and 52.5 s, with ticks every 5 people and every 10 s.
    const double topCount = most * 1.1;
    const auto px = [&](double t) { return area.left + t / endTime * (area.right - area.left); };
    const auto py = [&](double n) { return area.bottom - n / topCount * (area.bottom - area.top); };

    // Grid and axes with their ticks.
    cairo_set_line_width(cr, 1.0);
    const double timeStep = TickStep(endTime, 8);
    // The small slack keeps a final tick that accumulated rounding has pushed just past the end.
    for (double t = 0.0; t <= endTime + 1e-9; t += timeStep) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        // The half pixel puts a line of width 1 on the centre of a pixel column, so it stays sharp
        // instead of spreading over two.
        cairo_move_to(cr, std::round(px(t)) + 0.5, area.top);
        cairo_line_to(cr, std::round(px(t)) + 0.5, area.bottom);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        Text(cr, px(t), area.bottom + 20, Format(timeStep < 1.0 ? "%.1f" : "%.0f", t), 0.5);
    }
    // People are whole, so the step is never below 1: a top of 1.1 alone would give 0.2 and repeat
    // rounded labels.
    const double countStep = std::max(1.0, TickStep(topCount, 6));
    for (double n = 0.0; n <= topCount + 1e-9; n += countStep) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, area.left, std::round(py(n)) + 0.5);
        cairo_line_to(cr, area.right, std::round(py(n)) + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        Text(cr, area.left - 8, py(n) + 5, Format("%.0f", n), 1.0);
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, area.left, area.top);
    cairo_line_to(cr, area.left, area.bottom);
    cairo_line_to(cr, area.right, area.bottom);
    cairo_stroke(cr);
    Text(cr, (area.left + area.right) / 2.0, EGRESS_HEIGHT - 20, "Time since the start (s)", 0.5);
    // Save and restore confine the quarter turn to this label; without them the curves would be
    // drawn rotated as well.
    cairo_save(cr);
    cairo_translate(cr, 24, (area.top + area.bottom) / 2.0);
    cairo_rotate(cr, -M_PI / 2.0);
    Text(cr, 0, 0, "People out", 0.5);
    cairo_restore(cr);

    // One step curve per exit, and its legend entry.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    for (const ExitResult& exit : exits) {
        SetColor(cr, PlotColors::Exit(exit.exit));
        cairo_set_line_width(cr, CURVE_WIDTH);
        cairo_move_to(cr, px(0.0), py(0.0));
        int out = 0;
        // Each person adds two points: level to the exit time at the old count, then straight up
        // by one. Exits at 3 s and 5 s give (3, 0), (3, 1), (5, 1), (5, 2), and the curve then
        // runs level to the end of the axis.
        for (const float t : exit.exitTimes) {
            cairo_line_to(cr, px(t), py(out));
            ++out;
            cairo_line_to(cr, px(t), py(out));
        }
        cairo_line_to(cr, px(endTime), py(out));
        cairo_stroke(cr);

        const double legendY = area.top + 10 + exit.exit * 26.0;
        // Filled before the colour changes to black, so the legend swatch takes the curve's
        // colour.
        cairo_rectangle(cr, area.right + 20, legendY - 11, 18, 12);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        std::string caption = "Exit " + std::to_string(exit.exit + 1) + ": " + std::to_string(exit.count);
        if (exit.flow.has_value()) {
            caption += Format(", %.2f/s", *exit.flow);
        }
        Text(cr, area.right + 46, legendY, caption);
    }
    WritePng(canvas.surface.get(), file);
}

void EvaluationPlots::WritePaths(const EvaluatedRun& run, const std::filesystem::path& file) {
    // The room's extent: everything drawn, with a margin.
    float minX = std::numeric_limits<float>::max();
    // The limits start inverted, so the first included point sets all four of them.
    float minY = minX;
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = maxX;
    const auto include = [&](float x, float y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (const PersonResult& person : run.results.people) {
        for (const TrajectorySample& sample : person.trajectory) {
            include(sample.position.x, sample.position.z);
        }
    }
    for (const EvaluatedRun::Footprint& footprint : run.obstacles) {
        for (const platform::Vec2& corner : footprint) {
            include(corner.x, corner.y);
        }
    }
    for (const platform::Vec3& exit : run.results.exits) {
        include(exit.x, exit.z);
    }
    for (const platform::Vec2& fire : run.fires) {
        include(fire.x, fire.y);
    }
    // Still inverted means that nothing was included; the walkable floor then supplies the extent.
    if (minX > maxX) {
        include(run.walkableMin.x, run.walkableMin.y);
        include(run.walkableMax.x, run.walkableMax.y);
    }
    // The margin on both sides makes width and height at least 1 m, so the scale stays finite even
    // when everything lies on one point.
    const double width = maxX - minX + 2.0 * ROOM_MARGIN;
    const double height = maxY - minY + 2.0 * ROOM_MARGIN;
    // One scale serves both axes, so the room keeps its proportions: the longer side fills the
    // picture and the shorter one gets fewer pixels.
    const double scale = (PATHS_SIZE - 2.0 * PATHS_PADDING) / std::max(width, height);
    const int pixelsX = static_cast<int>(std::ceil(width * scale)) + 2 * PATHS_PADDING;
    const int pixelsY = static_cast<int>(std::ceil(height * scale)) + 2 * PATHS_PADDING;
    // Seen from above with +z up the picture.
    const auto px = [&](double x) { return PATHS_PADDING + (x - minX + ROOM_MARGIN) * scale; };
    // The y limits hold world z. With a largest z of 4 and 100 pixels per metre, z 4 lands at
    // pixel 90 and z 0 at pixel 490.
    const auto py = [&](double z) { return PATHS_PADDING + (maxY + ROOM_MARGIN - z) * scale; };

    Canvas canvas(pixelsX, pixelsY);
    cairo_t* cr = canvas.cr.get();
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    Text(cr, PATHS_PADDING, PATHS_PADDING - 14,
         "Paths of " + std::to_string(run.results.people.size()) + " people, seen from above (1 m grid)");
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    cairo_set_line_width(cr, 1.0);
    // Rounding up puts the lines on whole world metres, not at distances from the edge: a smallest
    // x of -1.2 gives a left edge of -1.7 and a first line at -1.
    for (double x = std::ceil(minX - ROOM_MARGIN); x <= maxX + ROOM_MARGIN; x += 1.0) {
        cairo_move_to(cr, px(x), py(minY - ROOM_MARGIN));
        cairo_line_to(cr, px(x), py(maxY + ROOM_MARGIN));
    }
    for (double z = std::ceil(minY - ROOM_MARGIN); z <= maxY + ROOM_MARGIN; z += 1.0) {
        cairo_move_to(cr, px(minX - ROOM_MARGIN), py(z));
        cairo_line_to(cr, px(maxX + ROOM_MARGIN), py(z));
    }
    cairo_stroke(cr);

    for (const EvaluatedRun::Footprint& footprint : run.obstacles) {
        cairo_move_to(cr, px(footprint[0].x), py(footprint[0].y));
        for (std::size_t i = 1; i < footprint.size(); ++i) {
            cairo_line_to(cr, px(footprint[i].x), py(footprint[i].y));
        }
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
        // Keeps the path after filling, so the outline can be stroked along the same corners.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }

    cairo_set_line_width(cr, PATH_WIDTH);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const auto people = static_cast<int>(run.results.people.size());
    for (int i = 0; i < people; ++i) {
        const std::vector<TrajectorySample>& path =
            run.results.people[static_cast<std::size_t>(i)].trajectory;
        // A person without samples has no starting point to read, but still counts in `people`, so
        // the others keep their colours.
        if (path.empty()) {
            continue;
        }
        SetColor(cr, PlotColors::Person(i, people));
        cairo_move_to(cr, px(path.front().position.x), py(path.front().position.z));
        for (const TrajectorySample& sample : path) {
            cairo_line_to(cr, px(sample.position.x), py(sample.position.z));
        }
        cairo_stroke(cr);
        cairo_new_path(cr);
        // The dot marks where the person started, in the colour of the path.
        cairo_arc(cr, px(path.front().position.x), py(path.front().position.z), 4.0, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
    }

    // Drawn after the paths, so the markers stay visible where many paths meet. Numbers start at
    // 1, as in the legend of the egress picture.
    for (std::size_t k = 0; k < run.results.exits.size(); ++k) {
        const platform::Vec3& exit = run.results.exits[k];
        cairo_rectangle(cr, px(exit.x) - 8, py(exit.z) - 8, 16, 16);
        cairo_set_source_rgb(cr, 0.0, 0.45, 0.0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        Text(cr, px(exit.x) + 12, py(exit.z) + 5, "Exit " + std::to_string(k + 1));
    }
    for (const platform::Vec2& fire : run.fires) {
        cairo_new_path(cr);  // text leaves a current point that an arc would join
        cairo_arc(cr, px(fire.x), py(fire.y), 10.0, 0.0, 2.0 * M_PI);
        cairo_set_source_rgb(cr, 1.0, 0.3, 0.0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.5, 0.0, 0.0);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    WritePng(canvas.surface.get(), file);
}

}  // namespace roomevac
