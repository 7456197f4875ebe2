/*
 * Draws the outcome of a sweep as one PNG with cairo: a histogram of evacuation times, and a plan
 * of the room with each fire position coloured by the worst evacuation seen there. Write sets up
 * the canvas and font, calls DrawHistogram and DrawRoom, and moves the finished file into place.
 * DrawRoom first fits the room into its area, and the resulting RoomView places grid, obstacles,
 * people, fires and exits alike. FireOutcomes reduces the results to one record per fire setting,
 * worst first, an order that DrawFires needs for both layering and ranking. Only done variants
 * contribute times and trapped counts.
 */
#include "sweep/SweepPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "evaluation/PlotColors.h"
#include "sweep/Distribution.h"
#include "sweep/NumberText.h"
#include "sweep/SweepError.h"

namespace roomevac {
namespace {

using platform::Vec2;
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

constexpr double FONT_SIZE = 14.0;
constexpr double ROOM_MARGIN = 0.7;   // metres around what is drawn
constexpr double FIRE_RADIUS = 11.0;  // pixels

// Cairo takes channels from 0 to 1, so bytes are divided by 255.
void Rgb(cairo_t* cr, const unsigned char (&rgb)[3]) {
    cairo_set_source_rgb(cr, rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
}

// `y` is the baseline. `alignX` is the share of the text's width that lies left of `x`: 0 starts
// there, 0.5 centres and 1 ends there.
void Text(cairo_t* cr, double x, double y, const std::string& text, double alignX = 0.0) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - alignX * extents.x_advance, y);
    cairo_show_text(cr, text.c_str());
    // Showing text leaves a current point behind it, and a following cairo_arc would draw a line
    // from there to its circle.
    cairo_new_path(cr);
}

/// A round step between ticks, so that about `ticks` of them span `range`.
double TickStep(double range, int ticks) {
    // The lower bound keeps log10 away from zero when the values are all equal. The step is then
    // rounded up to 1, 2 or 5 times a power of ten: a range of 47 with 15 ticks gives 3.13 and so
    // 5, and a range of 120 gives 8 and so 10.
    const double raw = std::max(range, 1e-3) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

std::string Seconds(double value) {
    // Short times get a second decimal: 7.25 shows as "7.25 s" and 42.5 as "42.5 s".
    return NumberText::Fixed(value, value < 10.0 ? 2 : 1) + " s";
}

/// The worst outcome of one fire value over its variants that have figures.
struct FireOutcome {
    // Index into plan.fires, kept here because filtering and sorting move the records away from
    // that position.
    std::size_t fire = 0;
    int variants = 0;
    int trapped = 0;
    float time = 0.0F;
};

/// The fire values with results, worst first; `placed` chooses those with positions or those without.
std::vector<FireOutcome> FireOutcomes(const SweepPlan& plan, const std::vector<VariantResult>& results,
                                      bool placed) {
    // One record per fire setting, so that until the filtering below a variant's fire index leads
    // straight to its record.
    std::vector<FireOutcome> outcomes(plan.fires.size());
    for (std::size_t f = 0; f < outcomes.size(); ++f) {
        outcomes[f].fire = f;
    }
    for (const VariantResult& result : results) {
        if (result.state != VariantResult::State::done) {
            continue;
        }
        FireOutcome& outcome = outcomes[plan.variants[static_cast<std::size_t>(result.id - 1)].fires];
        ++outcome.variants;
        // The two maxima are taken separately and may come from different variants: runs with 0
        // trapped in 80 s and 2 trapped in 50 s give 2 trapped and 80 s.
        outcome.trapped = std::max(outcome.trapped, result.trapped);
        outcome.time = std::max(outcome.time, result.evacuationTime.value_or(0.0F));
    }
    std::erase_if(outcomes, [&plan, placed](const FireOutcome& o) {
        // Fires without a done variant are dropped. The comparison then removes those without
        // positions when `placed` is true, and those with positions when it is false.
        return o.variants == 0 || plan.fires[o.fire].positions.empty() == placed;
    });
    // Ties keep the order of the plan's fires, so the ranks are the same from run to run.
    std::stable_sort(outcomes.begin(), outcomes.end(), [](const FireOutcome& a, const FireOutcome& b) {
        return a.trapped != b.trapped ? a.trapped > b.trapped : a.time > b.time;
    });
    return outcomes;
}

void DrawHistogram(cairo_t* cr, const std::vector<VariantResult>& results) {
    const SweepPicture::Area area = SweepPicture::HISTOGRAM;
    std::vector<double> times;
    int leftBehind = 0;
    for (const VariantResult& result : results) {
        if (result.state == VariantResult::State::done) {
            leftBehind += result.EveryoneOut() ? 0 : 1;
            if (result.evacuationTime.has_value()) {
                times.push_back(*result.evacuationTime);
            }
        }
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    Text(cr, area.left, area.top - 30, "Evacuation time over the variants");
    // The rest needs at least one time: the quantiles are dereferenced and the tallest bin is
    // looked up.
    if (times.empty()) {
        Text(cr, area.left, area.top + 20, "No variant has an evacuation time.");
        return;
    }
    const Distribution distribution(times);
    const double least = *distribution.Quantile(0.0);
    const double most = *distribution.Quantile(1.0);
    // Bins have a round width and start at a multiple of it. Times from 42 to 89 s give a width of
    // 5, a start of 40 and floor(49 / 5) + 1 = 10 bins, ending at 90. Equal times still get a
    // width above zero, so the later divisions by it hold.
    const double width = TickStep(most - least, 15);
    const double from = std::floor(least / width) * width;
    const int bins = std::max(1, static_cast<int>(std::floor((most - from) / width)) + 1);
    std::vector<int> counts(static_cast<std::size_t>(bins), 0);
    for (const double t : times) {
        // A time on an edge belongs to the bin that starts there. The clamp keeps a rounding error
        // at either end from indexing outside the counts.
        counts[static_cast<std::size_t>(std::clamp(static_cast<int>((t - from) / width), 0, bins - 1))]++;
    }
    const int tallest = *std::max_element(counts.begin(), counts.end());
    const double to = from + bins * width;
    const auto px = [&](double t) { return area.left + (t - from) / (to - from) * (area.right - area.left); };
    // Leaves a tenth of the tallest bar's height free above it. Picture y grows downwards, so `py`
    // subtracts from the bottom.
    const double top = tallest * 1.1;
    const auto py = [&](double n) { return area.bottom - n / top * (area.bottom - area.top); };

    // Grid with the count ticks, then the bars.
    cairo_set_line_width(cr, 1.0);
    // Counts are whole, so the lines are at least 1 apart. A tallest bar of 12 gives a top of 13.2
    // and a step of 5, with lines at 0, 5 and 10.
    const double countStep = std::max(1.0, TickStep(top, 6));
    for (double n = 0.0; n <= top + 1e-9; n += countStep) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        // The half pixel centres a line of width 1 on a pixel row, where it stays sharp instead of
        // blurring over two.
        cairo_move_to(cr, area.left, std::round(py(n)) + 0.5);
        cairo_line_to(cr, area.right, std::round(py(n)) + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        Text(cr, area.left - 8, py(n) + 5, NumberText::Fixed(n, 0), 1.0);
    }
    for (int b = 0; b < bins; ++b) {
        const int n = counts[static_cast<std::size_t>(b)];
        if (n == 0) {
            continue;
        }
        Rgb(cr, SweepPicture::BAR_RGB);
        // One pixel is taken off each side, which leaves a gap of two between neighbouring bars.
        const double x0 = std::round(px(from + b * width)) + 1.0;
        const double x1 = std::round(px(from + (b + 1) * width)) - 1.0;
        cairo_rectangle(cr, x0, std::round(py(n)), x1 - x0, area.bottom - std::round(py(n)));
        cairo_fill(cr);
    }
    // Time ticks at round seconds.
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    const double labelStep = TickStep(to - from, 8);
    // Starts at the first multiple of the step inside the axis: from 40 to 90 the step is 10 and
    // the labels run 40, 50 up to 90. The small tolerances keep a label at either end from being
    // lost to rounding.
    for (double t = std::ceil(from / labelStep - 1e-9) * labelStep; t <= to + 1e-9; t += labelStep) {
        Text(cr, px(t), area.bottom + 20, NumberText::Fixed(t, labelStep < 1.0 ? 1 : 0), 0.5);
    }
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, area.left, area.top);
    cairo_line_to(cr, area.left, area.bottom);
    cairo_line_to(cr, area.right, area.bottom);
    cairo_stroke(cr);
    Text(cr, (area.left + area.right) / 2.0, area.bottom + 45, "Evacuation time (s)", 0.5);
    // Moving the origin to the label's place first makes the text turn around that point. The
    // restore undoes both, so later drawing is upright again.
    cairo_save(cr);
    cairo_translate(cr, 26, (area.top + area.bottom) / 2.0);
    cairo_rotate(cr, -M_PI / 2.0);
    Text(cr, 0, 0, "Variants", 0.5);
    cairo_restore(cr);

    // The median and the 90th percentile as dashed lines.
    const std::array<std::pair<double, const char*>, 2> marks{
        {{*distribution.Quantile(0.5), "median"}, {*distribution.Quantile(0.9), "90%"}}};
    const double dash = 6.0;
    for (std::size_t m = 0; m < marks.size(); ++m) {
        cairo_set_source_rgb(cr, m == 0 ? 0.0 : 0.8, 0.0, 0.0);
        cairo_set_dash(cr, &dash, 1, 0.0);
        cairo_move_to(cr, std::round(px(marks[m].first)) + 0.5, area.top);
        cairo_line_to(cr, std::round(px(marks[m].first)) + 0.5, area.bottom);
        cairo_stroke(cr);
        // The dash pattern stays set on the context, so it is cleared here for the solid lines
        // drawn later.
        cairo_set_dash(cr, nullptr, 0, 0.0);
        // The second label sits 16 pixels lower, so the two stay readable when the median and the
        // 90th percentile lie close together.
        Text(cr, px(marks[m].first) + 4, area.top + 14 + 16 * static_cast<double>(m), marks[m].second);
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    // Counts the variants with a time, which can be fewer than the done ones named in the title.
    std::string caption = std::to_string(times.size()) + " variants: median " +
                          Seconds(*distribution.Quantile(0.5)) + ", 90% " +
                          Seconds(*distribution.Quantile(0.9)) + ", worst " + Seconds(most);
    Text(cr, area.left, area.bottom + 75, caption);
    if (leftBehind > 0) {
        cairo_set_source_rgb(cr, 0.75, 0.0, 0.0);
        Text(cr, area.left, area.bottom + 97,
             std::to_string(leftBehind) + " variant(s) left people behind (trapped or out of time)");
    }
}

/// The room's plan to picture coordinates: +z up the picture.
struct RoomView {
    double minX = 0;
    double maxZ = 0;
    // Pixels per metre, the same in both directions so that shapes are not stretched.
    double scale = 1;
    // Picture position of the corner (minX, maxZ).
    double left = 0;
    double top = 0;

    // Floor points are Vec2, whose y holds the room's z. Z is subtracted from maxZ because picture
    // y grows downwards.
    [[nodiscard]] double X(double x) const { return left + (x - minX) * scale; }
    [[nodiscard]] double Y(double z) const { return top + (maxZ - z) * scale; }
};

RoomView Fit(const SweepPlan& plan, FloorArea extent) {
    // `extent` is a copy, widened here so that a fire set outside the room's own extent is still
    // in the picture.
    for (const FireSetting& fire : plan.fires) {
        for (const Vec2& p : fire.positions) {
            extent.min = {std::min(extent.min.x, p.x), std::min(extent.min.y, p.y)};
            extent.max = {std::max(extent.max.x, p.x), std::max(extent.max.y, p.y)};
        }
    }
    const double width = extent.max.x - extent.min.x + 2 * ROOM_MARGIN;
    const double height = extent.max.y - extent.min.y + 2 * ROOM_MARGIN;
    const SweepPicture::Area area = SweepPicture::ROOM;
    RoomView view;
    // The tighter direction sets the scale and the other is centred. An extent of 8 by 4 m becomes
    // 9.4 by 5.4 m with margins; in an area of 940 by 1080 pixels the scale is min(100, 200) =
    // 100, which leaves 270 pixels free above and below.
    view.scale = std::min((area.right - area.left) / width, (area.bottom - area.top) / height);
    view.minX = extent.min.x - ROOM_MARGIN;
    view.maxZ = extent.max.y + ROOM_MARGIN;
    view.left = area.left + ((area.right - area.left) - width * view.scale) / 2.0;
    view.top = area.top + ((area.bottom - area.top) - height * view.scale) / 2.0;
    return view;
}

void RampColor(cairo_t* cr, double share) {
    // Blends each channel in a straight line, with `share` from 0 (least) to 1 (worst): from 200
    // to 100 at 0.25 gives 175. The bytes are promoted to int, so b - a may be negative.
    const auto mix = [share](unsigned char a, unsigned char b) { return (a + (b - a) * share) / 255.0; };
    cairo_set_source_rgb(cr, mix(SweepPicture::LEAST_RGB[0], SweepPicture::WORST_RGB[0]),
                         mix(SweepPicture::LEAST_RGB[1], SweepPicture::WORST_RGB[1]),
                         mix(SweepPicture::LEAST_RGB[2], SweepPicture::WORST_RGB[2]));
}

/// The fire positions coloured from the mildest to the worst evacuation, the worst numbered, and the
/// colour scale below the room.
void DrawFires(cairo_t* cr, const SweepPlan& plan, const RoomView& view,
               const std::vector<FireOutcome>& outcomes) {
    // Beyond this point the list must hold fires with positions only, since the ranking takes the
    // first position of each.
    if (outcomes.empty()) {
        return;
    }
    float least = std::numeric_limits<float>::max();
    float most = 0.0F;
    for (const FireOutcome& outcome : outcomes) {
        least = std::min(least, outcome.time);
        most = std::max(most, outcome.time);
    }
    // Mildest first, so that the worst lie on top.
    for (auto it = outcomes.rbegin(); it != outcomes.rend(); ++it) {
        // Colour follows time alone: with times of 40, 60 and 80 s the middle fire gets 0.5. When
        // all times are equal there is no range to divide by, and every fire gets the worst
        // colour.
        const double share = most > least ? (it->time - least) / (most - least) : 1.0;
        for (const Vec2& p : plan.fires[it->fire].positions) {
            cairo_arc(cr, view.X(p.x), view.Y(p.y), FIRE_RADIUS, 0.0, 2.0 * M_PI);
            RampColor(cr, share);
            // Keeps the circle as the current path, so the stroke can draw its ring. The ring's
            // width shows trapped people, which colour does not: a fire may rank first with a mild
            // colour.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
            cairo_set_line_width(cr, it->trapped > 0 ? 4.0 : 1.0);
            cairo_stroke(cr);
        }
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    for (int rank = 0; rank < std::min<int>(SweepPicture::RANKED, static_cast<int>(outcomes.size()));
         ++rank) {
        const FireOutcome& outcome = outcomes[static_cast<std::size_t>(rank)];
        // A setting with several positions is coloured at each of them but labelled only at its
        // first.
        const Vec2 p = plan.fires[outcome.fire].positions.front();
        Text(cr, view.X(p.x) + FIRE_RADIUS + 3, view.Y(p.y) - FIRE_RADIUS,
             "#" + std::to_string(rank + 1) + " " + Seconds(outcome.time) +
                 (outcome.trapped > 0 ? ", " + std::to_string(outcome.trapped) + " left" : ""));
    }

    // The colour scale below the room.
    const SweepPicture::Area area = SweepPicture::ROOM;
    const double barLeft = area.left;
    const double barTop = area.bottom + 30;
    const double barWidth = 300;
    for (int i = 0; i < static_cast<int>(barWidth); ++i) {
        // Dividing by 299 makes the first strip exactly the least colour and the last exactly the
        // worst, matching the two times written below.
        RampColor(cr, i / (barWidth - 1.0));
        cairo_rectangle(cr, barLeft + i, barTop, 1.0, 16.0);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    Text(cr, barLeft, barTop + 34, Seconds(least));
    Text(cr, barLeft + barWidth, barTop + 34, Seconds(most), 1.0);
    Text(cr, barLeft + barWidth + 20, barTop + 13, "worst evacuation time per fire position");
    Text(cr, barLeft + barWidth + 20, barTop + 34, "thick ring: people left behind");
}

void DrawRoom(cairo_t* cr, const SweepPlan& plan, const std::vector<VariantResult>& results) {
    // Everything in the room goes through this one view, so fires, exits and obstacles line up.
    // What is drawn later covers what came before: grid, obstacles, people, fires, then exits.
    const RoomView view = Fit(plan, plan.room.Extent());
    const SweepPicture::Area area = SweepPicture::ROOM;
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    Text(cr, area.left, area.top - 10, "Fire positions by the worst evacuation they caused (1 m grid)");
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    cairo_set_line_width(cr, 1.0);
    const double spanX = (area.right - area.left) / view.scale;
    const double spanZ = (area.bottom - area.top) / view.scale;
    // The grid fills the whole area, not just the room. This is the first whole metre right of the
    // area's left edge: with minX -0.7 and 50 free pixels at scale 100 the edge is at -1.2 and the
    // first line at -1. lastZ is found likewise from the top edge.
    const double firstX = std::ceil(view.minX - (view.left - area.left) / view.scale);
    const double lastZ = std::floor(view.maxZ + (view.top - area.top) / view.scale);
    // At most 200 lines are drawn each way, however large the room is.
    for (int i = 0; i <= static_cast<int>(spanX) && i < 200; ++i) {
        cairo_move_to(cr, std::round(view.X(firstX + i)) + 0.5, area.top);
        cairo_line_to(cr, std::round(view.X(firstX + i)) + 0.5, area.bottom);
    }
    for (int i = 0; i <= static_cast<int>(spanZ) && i < 200; ++i) {
        cairo_move_to(cr, area.left, std::round(view.Y(lastZ - i)) + 0.5);
        cairo_line_to(cr, area.right, std::round(view.Y(lastZ - i)) + 0.5);
    }
    cairo_stroke(cr);

    for (const RoomLayout::Footprint& footprint : plan.room.obstacles) {
        cairo_move_to(cr, view.X(footprint[0].x), view.Y(footprint[0].y));
        for (std::size_t i = 1; i < footprint.size(); ++i) {
            cairo_line_to(cr, view.X(footprint[i].x), view.Y(footprint[i].y));
        }
        // Joins the last corner to the first, so that the outline has no open side.
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    for (const Vec2& person : plan.room.people) {
        cairo_arc(cr, view.X(person.x), view.Y(person.y), 3.0, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
    }
    DrawFires(cr, plan, view, FireOutcomes(plan, results, true));
    for (std::size_t k = 0; k < plan.room.exits.size(); ++k) {
        const Vec2 exit = plan.room.exits[k];
        // The colour is looked up by the index from 0, while the label counts from 1 and so agrees
        // with the exit columns of the CSV table.
        const PlotColor color = PlotColors::Exit(static_cast<int>(k));
        cairo_rectangle(cr, view.X(exit.x) - 9, view.Y(exit.y) - 9, 18, 18);
        cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        Text(cr, view.X(exit.x) + 13, view.Y(exit.y) + 5, "Exit " + std::to_string(k + 1));
    }
    // Settings without a place ("none", "saved") are told in words below the scale.
    std::string unplaced;
    // Passing false selects the settings without positions, which DrawFires cannot show. The text
    // reads like "no fire: worst 42.5 s; saved fires: worst 61.0 s, 3 left".
    for (const FireOutcome& outcome : FireOutcomes(plan, results, false)) {
        const bool none = plan.fires[outcome.fire].kind == FireSetting::Kind::none;
        unplaced += std::string(unplaced.empty() ? "" : "; ") + (none ? "no fire" : "saved fires") +
                    ": worst " + Seconds(outcome.time) +
                    (outcome.trapped > 0 ? ", " + std::to_string(outcome.trapped) + " left" : "");
    }
    if (!unplaced.empty()) {
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        Text(cr, area.left, area.bottom + 90, unplaced);
    }
}

}  // namespace

void SweepPicture::Write(const SweepPlan& plan, const std::vector<VariantResult>& results,
                         const std::filesystem::path& file) {
    // Cairo returns an object even on failure. Drawing on a failed surface does nothing, and the
    // error appears as the status when the PNG is written.
    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, HEIGHT),
                          &cairo_surface_destroy);
    // Declared after the surface, so it is released before the surface it draws on.
    const Context context(cairo_create(surface.get()), &cairo_destroy);
    cairo_t* cr = context.get();
    // A new RGB24 surface is black, so the background is painted first.
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, FONT_SIZE);
    int done = 0;
    for (const VariantResult& result : results) {
        done += result.state == VariantResult::State::done ? 1 : 0;
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_font_size(cr, FONT_SIZE + 4);
    Text(cr, 20, 32,
         "Sweep of " + std::filesystem::path(plan.environment).filename().string() + ": " +
             std::to_string(results.size()) + " variants, " + std::to_string(done) + " with results");
    // Back to the normal size after the larger title; both drawings below rely on the font set
    // here.
    cairo_set_font_size(cr, FONT_SIZE);
    DrawHistogram(cr, results);
    DrawRoom(cr, plan, results);

    // A partial file is renamed once complete, so a reader never sees half a picture.
    std::filesystem::path partial = file;
    // The partial file lies beside the final one, so the rename stays within one file system and
    // replaces an earlier picture in one step.
    partial += ".part";
    std::error_code failed;
    // A leftover partial file may not exist, so this result is ignored; the later rename sets
    // `failed` afresh.
    std::filesystem::remove(partial, failed);
    if (cairo_surface_write_to_png(surface.get(), partial.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::filesystem::remove(partial, failed);
        throw SweepError("cannot write " + file.string());
    }
    std::filesystem::rename(partial, file, failed);
    if (failed) {
        throw SweepError("cannot write " + file.string() + ": " + failed.message());
    }
}

}  // namespace roomevac
