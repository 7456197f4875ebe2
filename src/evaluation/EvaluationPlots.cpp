/*
 * Draws two PNG pictures of one run with cairo: how many people are out over time, and the room
 * from above with everyone's path. Both methods work alike: they find the extent of the data,
 * derive from it the functions px and py that turn data into pixels, and then paint from back to
 * front, so the order of the drawing blocks decides what covers what. Colour, line width, dash and
 * current path are state kept in the cairo context, so each block sets what it needs before it
 * strokes or fills. WritePng ends both and turns a failed write into an EvaluationError.
 */
#include "evaluation/EvaluationPlots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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
constexpr int MAX_TICKS = 64;        // grid lines per axis, whatever the extent

void SetColor(cairo_t* cr, const PlotColor& color) {
    // PlotColor counts to 255, cairo from 0 to 1.
    cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
}

// `alignX` is the share of the text's width that lies left of `x`: 0 starts there, 0.5 centres on
// it, 1 ends there. `y` is the baseline, not the top. The call leaves a current point behind,
// which a later arc would be joined to.
void Text(cairo_t* cr, double x, double y, const std::string& text, double alignX = 0.0) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - alignX * extents.x_advance, y);
    cairo_show_text(cr, text.c_str());
}

// `pattern` must hold exactly one conversion for a double. Text beyond 63 characters is cut off.
std::string Format(const char* pattern, double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), pattern, value);
    return text.data();
}

/// A round step between axis ticks, so that about `ticks` of them span `range`.
double TickStep(double range, int ticks) {
    // Takes the power of ten at or below the raw step and rounds up to 1, 2, 5 or 10 times it.
    // Range 42 with 8 ticks gives raw 5.25 and power 1; 5 is too small, so the step is 10. `range`
    // must be above 0 for the logarithm.
    const double raw = range / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * power) {
            return factor * power;
        }
    }
    // Reached only if rounding in log10 or pow leaves the raw step a hair above ten times the
    // power.
    return 10.0 * power;
}

/// Writes the surface to `file`, which lies in the evaluation's own staging folder.
void WritePng(cairo_surface_t* surface, const std::filesystem::path& file) {
    if (cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::error_code ignored;
        // Removes a half-written picture. A failure to remove it is ignored so that the write
        // error is the one reported.
        std::filesystem::remove(file, ignored);
        throw EvaluationError("cannot write " + file.string());
    }
}

/// Grid and tick positions from `from` to `to` at `step`, never more than MAX_TICKS of them.
std::vector<double> Ticks(double from, double to, double step) {
    std::vector<double> ticks;
    // Written as a negation so that a NaN step is refused too.
    if (!(step > 0.0) || !std::isfinite(from) || !std::isfinite(to)) {
        return ticks;
    }
    // Ticks lie on multiples of the step, not at `from`: from -2.3 with step 1 the first is -2.
    // The small allowance keeps a start that is a multiple but for rounding.
    const double first = std::ceil(from / step - 1e-9);
    for (int i = 0; i < MAX_TICKS; ++i) {
        // Multiplied afresh each time, so rounding errors do not add up along the axis.
        const double value = (first + i) * step;
        // The allowance grows with the size of `to`, so that a last tick right at the end is not
        // lost to rounding.
        if (value > to + 1e-9 * std::max(1.0, std::fabs(to))) {
            break;
        }
        ticks.push_back(value);
    }
    return ticks;
}

// Up to five fires are all listed. From six on, four are listed and the rest counted: six fires
// end in "and 2 more". This keeps the title line short.
std::string FireList(const std::vector<platform::Vec2>& fires) {
    if (fires.empty()) {
        return "no fire";
    }
    std::string text = fires.size() == 1 ? "fire at" : "fires at";
    for (std::size_t i = 0; i < fires.size(); ++i) {
        text +=
            (i == 0 ? " (" : ", (") + Format("%.1f", fires[i].x) + ", " + Format("%.1f", fires[i].y) + ")";
        if (i == 3 && fires.size() > 5) {
            return text + " and " + std::to_string(fires.size() - 4) + " more";
        }
    }
    return text;
}

// An image with its drawing context. The order of the members matters: `cr` is made from
// `surface`, so `surface` must be declared first, and it is then released last.
struct Canvas {
    Surface surface;
    Context cr;

    Canvas(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy),
          cr(cairo_create(surface.get()), &cairo_destroy) {
        // White background, since a new image surface starts out black in this format. Black or
        // another colour has to be set before anything is drawn on it.
        cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
        cairo_paint(cr.get());
        cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr.get(), FONT_SIZE);
    }
};

}  // namespace

namespace {

/// One step curve from (0, 0) through `times` (ascending) to `endTime`.
void StepCurve(cairo_t* cr, const std::vector<float>& times, double endTime,
               const std::function<double(double)>& px, const std::function<double(double)>& py) {
    // Each time adds a level piece at the old count and then a rise by one. Times {2, 5} with end
    // 10 give (0,0), (2,0), (2,1), (5,1), (5,2), (10,2). Without times it is a flat line at 0.
    cairo_move_to(cr, px(0.0), py(0.0));
    int out = 0;
    for (const float t : times) {
        cairo_line_to(cr, px(t), py(out));
        ++out;
        cairo_line_to(cr, px(t), py(out));
    }
    cairo_line_to(cr, px(endTime), py(out));
    cairo_stroke(cr);
}

}  // namespace

void EvaluationPlots::WriteEgress(const EvaluatedRun& run, const std::filesystem::path& file,
                                  const std::string& environment) {
    Canvas canvas(EGRESS_WIDTH, EGRESS_HEIGHT);
    cairo_t* cr = canvas.cr.get();
    const Area area = EGRESS_CURVES;
    const std::vector<ExitResult> exits = run.results.Exits();
    std::vector<float> allTimes;
    for (const EgressPoint& point : run.results.EgressCurve()) {
        allTimes.push_back(point.time);
    }

    // The last point is taken as the latest, which relies on the egress curve being in order of
    // time.
    const float lastTime = allTimes.empty() ? 0.0F : allTimes.back();
    const int most = std::max(1, static_cast<int>(allTimes.size()));
    // Leaves 5 % free after the last arrival: 40 s gives an axis of 42 s. The minimum of 1 also
    // keeps px from dividing by zero when nobody got out.
    const double endTime = std::max(1.0, lastTime * 1.05);
    // Keeps the highest curve below the top edge: 20 people give an axis up to 22.
    const double topCount = most * 1.1;
    const auto px = [&](double t) { return area.left + t / endTime * (area.right - area.left); };
    // Pixel rows count downwards, so a larger count is subtracted from the bottom edge.
    const auto py = [&](double n) { return area.bottom - n / topCount * (area.bottom - area.top); };

    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    Text(cr, area.left, 20, environment + ", seed " + std::to_string(run.seed) + ", " + FireList(run.fires));

    // Grid and axes with their ticks.
    cairo_set_line_width(cr, 1.0);
    const double timeStep = TickStep(endTime, 8);
    for (const double t : Ticks(0.0, endTime, timeStep)) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        // The half pixel puts a line one pixel wide on the middle of a pixel column; on a whole
        // coordinate it would blur over two.
        cairo_move_to(cr, std::round(px(t)) + 0.5, area.top);
        cairo_line_to(cr, std::round(px(t)) + 0.5, area.bottom);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        // The axis is at least 1 s long, so the smallest step is 0.2 and one decimal is enough.
        Text(cr, px(t), area.bottom + 20, Format(timeStep < 1.0 ? "%.1f" : "%.0f", t), 0.5);
    }
    // People are whole, so the step is too: a single person gives a raw step of 0.2, which is
    // raised to 1.
    const double countStep = std::max(1.0, TickStep(topCount, 6));
    for (const double n : Ticks(0.0, topCount, countStep)) {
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
    // The turned axes serve this one caption. Without the restore, everything drawn afterwards
    // would be turned and shifted as well.
    cairo_save(cr);
    cairo_translate(cr, 24, (area.top + area.bottom) / 2.0);
    cairo_rotate(cr, -M_PI / 2.0);
    Text(cr, 0, 0, "People out", 0.5);
    cairo_restore(cr);

    // Everyone together, then one step curve per exit, each with its legend entry.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Baseline of the current legend entry; its colour box starts 11 pixels above it.
    double legendY = area.top + 10;
    SetColor(cr, EvaluationPlots::ALL_EXITS);
    cairo_set_line_width(cr, CURVE_WIDTH);
    // Cairo copies the pattern, so the temporary array may go at the end of the statement. The
    // dashes are switched off again below, or the exits' curves would be dashed too.
    cairo_set_dash(cr, std::array<double, 2>{8.0, 5.0}.data(), 2, 0.0);
    StepCurve(cr, allTimes, endTime, px, py);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    cairo_rectangle(cr, area.right + 20, legendY - 11, 18, 12);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    Text(cr, area.right + 46, legendY, "All exits: " + std::to_string(allTimes.size()));
    for (const ExitResult& exit : exits) {
        legendY += 26.0;
        SetColor(cr, PlotColors::Exit(exit.exit));
        cairo_set_line_width(cr, CURVE_WIDTH);
        StepCurve(cr, exit.exitTimes, endTime, px, py);
        cairo_rectangle(cr, area.right + 20, legendY - 11, 18, 12);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        // Exits are numbered from 0 in the data and from 1 in the picture.
        std::string caption = "Exit " + std::to_string(exit.exit + 1) + ": " + std::to_string(exit.count);
        if (exit.flow.has_value()) {
            caption += Format(", %.2f/s", *exit.flow);
        }
        Text(cr, area.right + 46, legendY, caption);
        // Tested after the entry is drawn, so the last one may lie up to 26 pixels past this
        // bound. That still ends above the note on trapped people, which starts at the bottom
        // edge.
        if (legendY > area.bottom - 40) {
            break;  // the legend has room for this many
        }
    }
    const std::size_t trapped = run.results.TrappedIds().size();
    if (trapped > 0) {
        cairo_set_source_rgb(cr, 0.75, 0.0, 0.0);
        // Split over two lines to fit the narrow strip beside the curves.
        Text(cr, area.right + 20, area.bottom,
             std::to_string(trapped) + (trapped == 1 ? " person" : " people") + " cannot");
        Text(cr, area.right + 20, area.bottom + 18, "reach an exit");
    }
    WritePng(canvas.surface.get(), file);
}

void EvaluationPlots::WritePaths(const EvaluatedRun& run, const std::filesystem::path& file) {
    // The room's extent: the floor and everything drawn, with a margin.
    float minX = std::min(run.walkableMin.x, run.walkableMax.x);
    float maxX = std::max(run.walkableMin.x, run.walkableMax.x);
    float minY = std::min(run.walkableMin.y, run.walkableMax.y);
    float maxY = std::max(run.walkableMin.y, run.walkableMax.y);
    // Widens the extent to hold a point. Points that are not finite are passed over, since a
    // single infinite one would leave no usable scale.
    const auto include = [&](float x, float y) {
        if (std::isfinite(x) && std::isfinite(y)) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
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
        // World z becomes the picture's vertical direction; height is left out.
        include(exit.x, exit.z);
    }
    for (const platform::Vec2& fire : run.fires) {
        include(fire.x, fire.y);
    }
    // The margins make both sides at least 1 m, so the scale below never divides by zero.
    const double width = maxX - minX + 2.0 * ROOM_MARGIN;
    const double height = maxY - minY + 2.0 * ROOM_MARGIN;
    // One scale for both directions keeps the room's proportions. The longer side fills PATHS_SIZE
    // less the padding and the shorter side gets fewer pixels, so the picture is not always
    // square.
    const double scale = (PATHS_SIZE - 2.0 * PATHS_PADDING) / std::max(width, height);
    const int pixelsX = static_cast<int>(std::ceil(width * scale)) + 2 * PATHS_PADDING + PATHS_AXIS;
    const int pixelsY = static_cast<int>(std::ceil(height * scale)) + 2 * PATHS_PADDING + PATHS_AXIS;
    // Seen from above with +z up the picture; the axes' labels take the left and bottom strips.
    const auto px = [&](double x) { return PATHS_AXIS + PATHS_PADDING + (x - minX + ROOM_MARGIN) * scale; };
    // Flipped because pixel rows count downwards: the largest z plus the margin lands at
    // PATHS_PADDING, the top of the drawing.
    const auto py = [&](double z) { return PATHS_PADDING + (maxY + ROOM_MARGIN - z) * scale; };

    Canvas canvas(pixelsX, pixelsY);
    cairo_t* cr = canvas.cr.get();
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    Text(cr, PATHS_AXIS + PATHS_PADDING, PATHS_PADDING - 14,
         "Paths of " + std::to_string(run.results.people.size()) + " people, seen from above");

    // Grid with axes in metres of the file's frame: x to the right, z up the picture.
    const double step = std::max(1.0, TickStep(std::max(width, height), 12));
    const double left = minX - ROOM_MARGIN;
    const double right = maxX + ROOM_MARGIN;
    const double bottom = minY - ROOM_MARGIN;
    const double top = maxY + ROOM_MARGIN;
    const char* label = "%.0f";  // the step is a whole number of metres
    cairo_set_line_width(cr, 1.0);
    // Grid lines fall on multiples of the step in the file's coordinates, so the outermost ones
    // need not meet the edge of the picture.
    for (const double x : Ticks(left, right, step)) {
        cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
        cairo_move_to(cr, px(x), py(bottom));
        cairo_line_to(cr, px(x), py(top));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        Text(cr, px(x), py(bottom) + 18, Format(label, x), 0.5);
    }
    for (const double z : Ticks(bottom, top, step)) {
        cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
        cairo_move_to(cr, px(left), py(z));
        cairo_line_to(cr, px(right), py(z));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        Text(cr, px(left) - 6, py(z) + 5, Format(label, z), 1.0);
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    Text(cr, (px(left) + px(right)) / 2.0, pixelsY - 8, "x (m)", 0.5);
    Text(cr, 4, PATHS_PADDING + 4, "z (m)");

    // The walkable floor's outline.
    SetColor(cr, FLOOR_OUTLINE);
    cairo_set_line_width(cr, 3.0);
    // Cairo's rectangle grows right and down from its first corner, which here is the smallest x
    // and the largest z.
    cairo_rectangle(cr, px(run.walkableMin.x), py(run.walkableMax.y),
                    (run.walkableMax.x - run.walkableMin.x) * scale,
                    (run.walkableMax.y - run.walkableMin.y) * scale);
    cairo_stroke(cr);

    // Drawn before the paths so that a path near or across an obstacle stays visible. The corners
    // must come in order around the footprint, or the outline would cross itself.
    for (const EvaluatedRun::Footprint& footprint : run.obstacles) {
        cairo_move_to(cr, px(footprint[0].x), py(footprint[0].y));
        for (std::size_t i = 1; i < footprint.size(); ++i) {
            cairo_line_to(cr, px(footprint[i].x), py(footprint[i].y));
        }
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
        // Keeps the path, which the outline below strokes; a plain fill would discard it.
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
        // Someone without samples is skipped but still counts in `i`, so the colours of the others
        // do not shift.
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
        // A dot marks where the person started, which the line alone does not tell.
        cairo_arc(cr, px(path.front().position.x), py(path.front().position.z), 4.0, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
    }

    for (std::size_t k = 0; k < run.results.exits.size(); ++k) {
        const platform::Vec3& exit = run.results.exits[k];
        // Where people count as out and leave the data.
        cairo_new_path(cr);
        // This radius is in metres and scaled with the room, while the square below has a fixed 16
        // pixels that say nothing about the exit's size.
        cairo_arc(cr, px(exit.x), py(exit.z), run.arrivalRadius * scale, 0.0, 2.0 * M_PI);
        cairo_set_source_rgb(cr, 0.0, 0.45, 0.0);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_rectangle(cr, px(exit.x) - 8, py(exit.z) - 8, 16, 16);
        cairo_set_source_rgb(cr, 0.0, 0.45, 0.0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        Text(cr, px(exit.x) + 12, py(exit.z) + 5, "Exit " + std::to_string(k + 1));
    }
    // Fires come last and so lie on top of paths and exits. Their radius is a fixed 10 pixels and
    // does not show how far a fire reaches.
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
