/*
 * Plays the demo once without a window and checks what that single run leaves behind: the results
 * file, the printed text and two screenshots. The suite's set-up does the run and keeps its
 * folder, report and text in static members, which the tests only read, so their order does not
 * matter. One test holds the results file against the report and against its own totals; the other
 * compares how many pixels of the curve's colour two PNG files contain.
 */
#include "app/demo/DemoRun.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "app/demo/DemoResults.h"
#include "platform/math/Rgba.h"
#include "platform/storage/Json.h"
#include "platform/storage/TempDirectory.h"

namespace roomevac {
namespace {

/// Pixels of a PNG file within `tolerance` per channel of the colour, as the renderer blends it.
int CountColor(const std::filesystem::path& file, const platform::Rgba& color, int tolerance) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
    // Cairo hands back a surface in an error state, not null, when the file is missing or
    // unreadable, so its status must be asked before its pixels are read. The -1 tells that case
    // from an image without a match, which gives 0.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return -1;
    }
    // Adding 0.5 before the cut rounds to the nearest step: 0.85 gives 216.75, then 217.25, and
    // ends as 217.
    const auto channel = [](float value) { return static_cast<int>(value * 255.0F + 0.5F); };
    const int want[3] = {channel(color.r), channel(color.g), channel(color.b)};
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Bytes from one row to the next; rows may be padded, so this cannot be replaced by four times
    // the width.
    const int stride = cairo_image_surface_get_stride(surface.get());
    int count = 0;
    for (int y = 0; y < cairo_image_surface_get_height(surface.get()); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(surface.get()); ++x) {
            // Cairo keeps native-endian 32-bit pixels: blue, green, red, alpha in memory here.
            const unsigned char* p = data + static_cast<std::ptrdiff_t>(y) * stride + x * 4;
            const int got[3] = {p[2], p[1], p[0]};
            bool near = true;
            for (int c = 0; c < 3; ++c) {
                // One channel out of range rules the pixel out: with a tolerance of 12, a wanted
                // 217 accepts 205 to 229. Alpha is not compared.
                near = near && std::abs(got[c] - want[c]) <= tolerance;
            }
            count += near ? 1 : 0;
        }
    }
    return count;
}

// The demo headless, once: what it leaves in its folder and says on the terminal.
class DemoRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new platform::TempDirectory();
        DemoRun::Options options;
        options.outDir = folder->Path() / "demo";
        options.window = false;
        // The report is kept on the heap because it must outlive this function, until the suite is
        // torn down.
        report = new RunReport(DemoRun::Play(options, output));
    }
    static void TearDownTestSuite() {
        delete report;
        delete folder;
    }
    static std::filesystem::path Out() { return folder->Path() / "demo"; }

    static platform::TempDirectory* folder;
    static RunReport* report;
    static std::ostringstream output;
};

platform::TempDirectory* DemoRunTest::folder = nullptr;
RunReport* DemoRunTest::report = nullptr;
std::ostringstream DemoRunTest::output;

TEST_F(DemoRunTest, FolderHoldsTheEvacuationsResults) {
    // The message is evaluated only on failure, so the optional is dereferenced only when it holds
    // an error.
    ASSERT_FALSE(report->error.has_value()) << *report->error;
    std::ifstream file(Out() / DemoResults::FILE);
    ASSERT_TRUE(file) << "no results file in " << Out();
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const platform::Json results = platform::ParseJson(text, DemoResults::FILE);

    EXPECT_EQ(results["session"], "demo.json");
    EXPECT_TRUE(results["everyoneOut"]);
    ASSERT_EQ(results["people"].size(), report->characters.size());
    ASSERT_GE(results["people"].size(), 4U);
    float last = 0.0F;
    for (const platform::Json& person : results["people"]) {
        // Must stop the test here, as reading a null as a float below would throw.
        ASSERT_TRUE(person["exitTime"].is_number()) << person.dump();
        last = std::max(last, person["exitTime"].get<float>());
    }
    // The evacuation lasts until the latest exit: times of 3, 5 and 4 must give 5.
    EXPECT_FLOAT_EQ(results["evacuationTime"].get<float>(), last);
    int counted = 0;
    for (const platform::Json& exit : results["exits"]) {
        counted += exit["count"].get<int>();
    }
    EXPECT_EQ(counted, static_cast<int>(results["people"].size()));
    EXPECT_EQ(results["egressCurve"].size(), results["people"].size());

    // The terminal says the same: the one-line summary and a line per person.
    const std::string said = output.str();
    EXPECT_NE(said.find("Results: 4 of 4 people out, evacuation time "), std::string::npos) << said;
    EXPECT_NE(said.find("last person out: "), std::string::npos);
    EXPECT_NE(said.find("exit 2: 4 people, "), std::string::npos);
    EXPECT_NE(said.find("  Person 4: out at "), std::string::npos);
}

TEST_F(DemoRunTest, EgressScreenshotShowsTheCurve) {
    // The chart's line colour: on the second page of the elapsed-time panel, not on its first.
    const platform::Rgba curve{0.3F, 0.85F, 0.4F, 1.0F};
    const int onEgressPage = CountColor(Out() / "06-egress-curve.png", curve, 12);
    const int onTimePage = CountColor(Out() / "05-elapsed-time.png", curve, 12);
    std::cout << "curve-coloured pixels: egress page " << onEgressPage << ", elapsed-time page " << onTimePage
              << "\n";
    // More than 300 here also keeps the next bound meaningful: 301 / 10 is 30 in whole numbers, so
    // the other page may then have at most 29.
    EXPECT_GT(onEgressPage, 300);
    EXPECT_LT(onTimePage, onEgressPage / 10);
}

}  // namespace
}  // namespace roomevac
