/*
 * Runs whole evaluations of a small room stored as JSON and compares what they return with what
 * they write: the summary, the table of people, the SQLite trajectories and the two pictures. One
 * group of tests shares a single evaluation, made before the first of them, and only reads its
 * results and files. The remaining tests run evaluations in temporary folders of their own, to
 * check that unusable input is refused with a telling message before an output folder exists, and
 * that the floor and the walking speeds follow the input. Small helpers turn files, query answers
 * and pixels into values the tests can compare directly.
 */
#include "evaluation/Evaluation.h"

#include <cairo.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeosPolygon.h"
#include "evaluation/EvaluationError.h"
#include "evaluation/EvaluationPlots.h"
#include "evaluation/HeadlessEvacuation.h"
#include "evaluation/PlotColors.h"
#include "platform/storage/Json.h"
#include "platform/storage/TempDirectory.h"

namespace roomevac {
namespace {

// Tests that need another room change this file's text or parsed JSON in memory and save the
// result in their temporary folder, so the fixture stays the same for all of them.
const std::filesystem::path OPEN_ROOM =
    std::filesystem::path(ROOMEVAC_EVALUATION_FIXTURES) / "open_room.json";
// Five people in an open room between two exits, with a fire in their middle: the two on its left
// run to exit 1, the three on its right to exit 2. One obstacle stands behind them.
constexpr int PEOPLE = 5;
// Floor coordinates: the second number is the world's z. The first person starts at x -1, z 3, so
// 1 m to the left of the fire.
const platform::Vec2 FIRE{0.0F, 3.0F};

// A file that cannot be opened gives an empty string rather than a failure here; the caller's
// parsing or comparison has to notice it.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Answers of one query, each row's columns joined by "|".
std::vector<std::string> Query(sqlite3* db, const std::string& sql) {
    // Values arrive as SQLite's own text form, so callers expect strings: an integer reads "2", a
    // real number "-1.0".
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    // After a failed prepare the statement is still null, so the loop is skipped and the answer is
    // empty. An error while stepping ends the loop just as the last row does.
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // SQLite owns this text and may free it at the next step, so it is copied into the row
            // at once. A null pointer stands for SQL NULL.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            row += (c == 0 ? "" : "|") + std::string(text != nullptr ? text : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

/// The pixels of a PNG file with the exact colour, counted inside `area` (the whole picture if none).
class Picture {
public:
    // Cairo hands back a surface even when the file cannot be read, with the error kept in its
    // status. Tests therefore assert Loaded() before they use sizes or counts.
    explicit Picture(const std::filesystem::path& file)
        : surface(cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy) {}

    [[nodiscard]] bool Loaded() const { return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS; }
    [[nodiscard]] int Width() const { return cairo_image_surface_get_width(surface.get()); }
    [[nodiscard]] int Height() const { return cairo_image_surface_get_height(surface.get()); }

    // Only exact matches count. Pixels at a line's edge that are blended with the background do
    // not, so the tests ask for far fewer pixels than a line covers.
    [[nodiscard]] int Count(const PlotColor& color, const EvaluationPlots::Area& area) const {
        int count = 0;
        Visit(area, [&](PlotColor pixel) { count += pixel == color ? 1 : 0; });
        return count;
    }
    // Blended pixels count here too: one channel below 255 is enough.
    [[nodiscard]] int NotWhite() const {
        int count = 0;
        Visit({0, 0, Width(), Height()}, [&](PlotColor pixel) {
            count += pixel == PlotColor{255, 255, 255} ? 0 : 1;
        });
        return count;
    }

private:
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface;

    // Calls `visit` for each pixel of `area` that lies in the picture. Left and top are included,
    // right and bottom are not, so {0, 0, Width(), Height()} is exactly the whole picture.
    template <typename F>
    void Visit(const EvaluationPlots::Area& area, F&& visit) const {
        // Cairo requires a flush before the pixel memory is read directly, as drawing may still be
        // pending.
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        // Rows may be padded, so the next row starts a stride further on, not necessarily 4 *
        // width bytes.
        const int stride = cairo_image_surface_get_stride(surface.get());
        // Clamping to the picture keeps an area that reaches beyond it from reading outside the
        // pixel memory.
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, Height()); ++y) {
            for (int x = std::max(area.left, 0); x < std::min(area.right, Width()); ++x) {
                // Cairo keeps native-endian 32-bit pixels: blue, green, red, alpha in memory here.
                const unsigned char* p =
                    data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4;
                // The memory order is turned round: the bytes 10, 20, 30 become PlotColor{30, 20,
                // 10}. Alpha is ignored.
                visit(PlotColor{p[2], p[1], p[0]});
            }
        }
    }
};

// All tests of this fixture look at the same evaluation, so none may change its files or results;
// otherwise the outcome would depend on the order of the tests.
class EvaluationTest : public ::testing::Test {
protected:
    // The number of runs and the seed keep their defaults. The table test relies on that: it
    // expects run 1 with seed 1.
    static void SetUpTestSuite() {
        folder = new platform::TempDirectory();
        Evaluation::Options options;
        options.environment = OPEN_ROOM;
        options.fires = {FIRE};
        options.outputDir = folder->Path() / "out";
        runs = new std::vector<EvaluatedRun>(Evaluation::Run(options));
    }
    static void TearDownTestSuite() {
        delete runs;
        delete folder;
    }
    static std::filesystem::path Out(const char* file) { return folder->Path() / "out" / file; }
    static const EvaluatedRun& First() { return runs->front(); }

    // Both are owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite, so
    // they are valid only while its tests run.
    static platform::TempDirectory* folder;
    static std::vector<EvaluatedRun>* runs;
};

platform::TempDirectory* EvaluationTest::folder = nullptr;
std::vector<EvaluatedRun>* EvaluationTest::runs = nullptr;

TEST_F(EvaluationTest, EveryPersonArrivesWithPlausibleFigures) {
    const EvacuationResults& results = First().results;
    // The assertion ends the test on a wrong count, which keeps later figures from being judged on
    // an incomplete crowd. Inside the loop, the one on exitTime guards the dereferences after it.
    ASSERT_EQ(results.people.size(), static_cast<std::size_t>(PEOPLE));
    for (const PersonResult& person : results.people) {
        SCOPED_TRACE(person.id);
        ASSERT_TRUE(person.exitTime.has_value());
        EXPECT_GT(*person.exitTime, 0.0F);
        EXPECT_GT(person.pathLength, 1.0F);
        // The mean covers the whole time up to the arrival, waiting included: 12 m in 10 s is 1.2
        // m/s, even if the person stood still for 2 of them.
        EXPECT_NEAR(person.meanSpeed, person.pathLength / *person.exitTime, 1e-4F);
        EXPECT_GE(person.maxSpeed, person.meanSpeed);
        EXPECT_LT(person.waitingTime, *person.exitTime);
        EXPECT_NEAR(person.trajectory.back().time, *person.exitTime, 1e-4F);  // recorded up to the arrival
    }
    // The fire splits them: the two on its left leave by exit 1, the others by exit 2.
    const std::vector<ExitResult> exits = results.Exits();
    // The results are indexed from 0, so exits[0] is exit 1. The counts 2 and 3 add up to all five
    // people.
    ASSERT_EQ(exits.size(), 2U);
    EXPECT_EQ(exits[0].count, 2);
    EXPECT_EQ(exits[1].count, 3);
}

TEST_F(EvaluationTest, SummaryAndPeopleTableAgreeWithTheRun) {
    const platform::Json summary = platform::ParseJson(ReadText(Out("summary.json")));
    const EvacuationResults& results = First().results;
    EXPECT_EQ(summary["people"], PEOPLE);
    EXPECT_EQ(summary["everyoneOut"], true);
    // With a single run, the maximum over the runs is that run's own evacuation time. The
    // comparison allows a few units in the last place, as the value has been through text.
    EXPECT_FLOAT_EQ(summary["evacuationTime"]["max"].get<float>(), *results.EvacuationTime());
    ASSERT_EQ(summary["exits"].size(), 2U);
    EXPECT_EQ(summary["exits"][1]["count"]["mean"], 3.0F);
    ASSERT_EQ(summary["personResults"].size(), static_cast<std::size_t>(PEOPLE));
    EXPECT_FLOAT_EQ(summary["personResults"][2]["exitTime"].get<float>(), *results.people[2].exitTime);
    // The summary numbers exits from 1, while the array index and the results count from 0. The
    // third person stands to the right of the fire and so leaves by exit 2.
    EXPECT_EQ(summary["personResults"][2]["exit"], 2);

    std::istringstream csv(ReadText(Out("people.csv")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);) {
        lines.push_back(line);
    }
    // One header line and one line per person of the only run.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(PEOPLE + 1));
    EXPECT_EQ(
        lines[0],
        "run,seed,id,run_start_clock_s,exit_time_s,exit,trapped,path_length_m,mean_speed_m_s,max_speed_m_s,"
        "waiting_time_s");
    // Run 1, seed 1, person 3: with the header at index 0, the line's index equals the person's
    // id.
    EXPECT_EQ(lines[3].substr(0, 6), "1,1,3,");
}

TEST_F(EvaluationTest, TrajectoryDatabaseHasTheJuPedSimLayoutAndEveryFrameOfTheRun) {
    sqlite3* opened = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Out("trajectories.sqlite").c_str(), &opened, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // Closes the database on every way out of the test, also when an ASSERT returns early. Query
    // finalizes its statements, which sqlite3_close needs in order to succeed.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(opened, &sqlite3_close);
    // Joins a table's column names in their declared order, so a changed order fails as well. A
    // table that does not exist has no columns and gives an empty string.
    const auto columns = [&](const std::string& table) {
        std::string names;
        for (const std::string& row :
             Query(db.get(), "SELECT name FROM pragma_table_info('" + table + "')")) {
            names += (names.empty() ? "" : ",") + row;
        }
        return names;
    };
    EXPECT_EQ(columns("metadata"), "key,value");
    EXPECT_EQ(columns("trajectory_data"), "frame,id,pos_x,pos_y,ori_x,ori_y");
    EXPECT_EQ(columns("geometry"), "hash,wkt");
    EXPECT_EQ(columns("frame_data"), "frame,geometry_hash");

    EXPECT_EQ(Query(db.get(), "SELECT value FROM metadata WHERE key = 'version'"),
              std::vector<std::string>{"2"});
    EXPECT_EQ(Query(db.get(), "SELECT value FROM metadata WHERE key = 'fps'"),
              std::vector<std::string>{"72"});
    EXPECT_EQ(Query(db.get(), "SELECT count(*) FROM metadata WHERE key IN ('xmin', 'xmax', 'ymin', 'ymax')"),
              std::vector<std::string>{"4"});

    // One row per person and recorded frame, each person up to its arrival frame.
    std::size_t samples = 0;
    // Frames count from 0 at 72 per second, so somebody arriving after 5 s has 360 as the last
    // frame. The product is rounded because a float time may put it slightly beside the whole
    // number.
    for (const PersonResult& person : First().results.people) {
        samples += person.trajectory.size();
        const std::string id = std::to_string(person.id);
        EXPECT_EQ(Query(db.get(), "SELECT count(*), max(frame) FROM trajectory_data WHERE id = " + id),
                  std::vector<std::string>{std::to_string(person.trajectory.size()) + "|" +
                                           std::to_string(std::lround(*person.exitTime * 72.0F))});
    }
    // The total and the number of distinct ids rule out rows of anybody else, which the queries by
    // id would not see.
    EXPECT_EQ(Query(db.get(), "SELECT count(*), count(DISTINCT id) FROM trajectory_data"),
              std::vector<std::string>{std::to_string(samples) + "|" + std::to_string(PEOPLE)});
    // The floor is x and z: the first person starts at (-1, 3).
    EXPECT_EQ(Query(db.get(), "SELECT pos_x, pos_y FROM trajectory_data WHERE id = 1 AND frame = 0"),
              std::vector<std::string>{"-1.0|3.0"});

    // Every frame has the one geometry: the walkable floor with the obstacle as its one hole.
    EXPECT_EQ(
        Query(db.get(), "SELECT count(*) FROM frame_data f JOIN geometry g ON f.geometry_hash = g.hash"),
        Query(db.get(), "SELECT max(frame) + 1 FROM trajectory_data"));
    // Exactly one row is expected: a geometry stored again for each frame would show up here.
    const std::vector<std::string> wkt = Query(db.get(), "SELECT wkt FROM geometry");
    ASSERT_EQ(wkt.size(), 1U);
    const GeosPolygon area(wkt[0]);
    EXPECT_TRUE(area.Valid()) << wkt[0];
    EXPECT_EQ(area.Holes(), 1) << wkt[0];
    // The floor is 20 m by 20 m, so 400 less the hole's 0.6 leaves 399.4 square metres.
    EXPECT_NEAR(area.Area(), 400.0 - 0.6, 1e-3) << wkt[0];  // the 1 m x 0.6 m box

    // The exits, with the radius at which people leave the data.
    EXPECT_EQ(columns("exits"), "id,pos_x,pos_y,radius");
    EXPECT_EQ(Query(db.get(), "SELECT id, pos_x, pos_y, radius FROM exits ORDER BY id"),
              (std::vector<std::string>{"1|-4.0|4.0|0.75", "2|4.0|4.0|0.75"}));
}

TEST_F(EvaluationTest, EgressPictureShowsOneCurvePerExit) {
    const Picture egress(Out("egress.png"));
    ASSERT_TRUE(egress.Loaded());
    EXPECT_EQ(egress.Width(), EvaluationPlots::EGRESS_WIDTH);
    // An exit counts as drawn when more than 100 pixels inside the curves' area have its exact
    // colour. Ten exits are tried although the room has two, so a curve for an exit that does not
    // exist would be found.
    std::set<int> curves;
    for (int exit = 0; exit < 10; ++exit) {
        if (egress.Count(PlotColors::Exit(exit), EvaluationPlots::EGRESS_CURVES) > 100) {
            curves.insert(exit);
        }
    }
    EXPECT_EQ(curves, (std::set<int>{0, 1}));
    // And everyone together, dashed in dark grey.
    EXPECT_GT(egress.Count(EvaluationPlots::ALL_EXITS, EvaluationPlots::EGRESS_CURVES), 100);
}

TEST_F(EvaluationTest, PathsPictureShowsEveryPersonsPathInItsColour) {
    const Picture paths(Out("paths.png"));
    ASSERT_TRUE(paths.Loaded());
    // More than one pixel in a hundred must differ from white, which an empty picture would fail.
    EXPECT_GT(paths.NotWhite(), paths.Width() * paths.Height() / 100);
    const EvaluationPlots::Area whole{0, 0, paths.Width(), paths.Height()};
    for (int person = 0; person < PEOPLE; ++person) {
        SCOPED_TRACE(person);
        EXPECT_GT(paths.Count(PlotColors::Person(person, PEOPLE), whole), 50);
    }
    // A sixth colour of the same spread is nowhere: no path beyond the five.
    EXPECT_EQ(paths.Count(PlotColors::Person(1, 2 * PEOPLE), whole), 0);
    // The floor's 20 m outline: four sides of about 800 pixels.
    EXPECT_GT(paths.Count(EvaluationPlots::FLOOR_OUTLINE, whole), 4 * 600);
}

TEST(EvaluationInput, FileThatIsNotAnEnvironmentIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::string content;
        const char* says;
    };
    const std::string valid = ReadText(OPEN_ROOM);
    std::string noCharacters = valid;
    // The text replaced is exactly 17 characters long. An empty list takes its place and the old
    // entries move to a member "x", so the JSON stays well formed and only the missing people can
    // be the reason for refusal. The search needs the fixture to be written without spaces; if it
    // found nothing, replace would throw.
    noCharacters.replace(noCharacters.find("\"characterData\":["), 17, "\"characterData\":[],\"x\":[");
    std::string noDestinations = valid;
    noDestinations.replace(noDestinations.find("\"destinations\":["), 16, "\"destinations\":[],\"x\":[");
    std::string farAway = valid;
    // Changes the first object starting with x -1, which has to be the first person's position, as
    // the expected message names characterData[0].localPos.
    farAway.replace(farAway.find("{\"x\":-1,"), 8, "{\"x\":-1e6,");
    std::string deep = valid;
    // The file's last character must be its closing brace, with no newline after it; the
    // replacement puts the brace back behind the added member.
    deep.replace(deep.size() - 1, 1, ",\"x\":[[[[[[[[[]]]]]]]]]}");
    // Each row holds the file's content and a part of the message its refusal must contain. The
    // oversized file is the valid room followed by 3 MiB of spaces, which JSON permits, so its
    // size alone can be the reason.
    const std::vector<Case> cases{
        {"not JSON", "{\"obstacleData\": [", "is not a valid environment"},
        {"a session file", "{\"frameRate\": 72, \"steps\": []}", "is not a valid environment"},
        {"no characters", noCharacters, "has no characters"},
        {"no destinations", noDestinations, "has no destinations"},
        // The load path's limits: size before reading, nesting 8.
        {"larger than a save file may be", valid + std::string(std::size_t{3} * 1024 * 1024, ' '),
         "more than the largest allowed"},
        {"nested nine deep", deep, "is not a valid environment"},
        // Beyond the floor's reach, with the member named.
        {"a person a thousand km away", farAway,
         "characterData[0].localPos: 1000000 m from the file's origin"},
    };
    const platform::TempDirectory folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder.Path() / "environment0.json";
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the evaluation opens it. Each case overwrites the file of the one before.
        std::ofstream(file) << c.content;
        Evaluation::Options options;
        options.environment = file;
        options.outputDir = folder.Path() / "out";
        // Catching the error here, rather than with EXPECT_THROW, gives access to its message. An
        // exception of another type is not caught and fails the test.
        try {
            (void)Evaluation::Run(options);
            ADD_FAILURE() << "accepted";
        } catch (const EvaluationError& refused) {
            // The message has to name the file as well as the reason.
            EXPECT_NE(std::string(refused.what()).find(file.string()), std::string::npos) << refused.what();
            EXPECT_NE(std::string(refused.what()).find(c.says), std::string::npos) << refused.what();
        }
        EXPECT_FALSE(std::filesystem::exists(options.outputDir));
    }
}

// Only regular files are read: a device is not read until memory runs out, a FIFO does not block.
TEST(EvaluationInput, OnlyRegularFilesAreRead) {
    const platform::TempDirectory folder;
    const std::filesystem::path fifo = folder.Path() / "environment.fifo";
    // Nobody opens the FIFO for writing, so an ordinary open for reading would wait forever: a
    // regression shows as a hanging test, not as a failed expectation.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& file : {std::filesystem::path("/dev/zero"), fifo}) {
        SCOPED_TRACE(file.string());
        Evaluation::Options options;
        options.environment = file;
        options.outputDir = folder.Path() / "out";
        try {
            (void)Evaluation::Run(options);
            ADD_FAILURE() << "accepted";
        } catch (const EvaluationError& refused) {
            EXPECT_NE(std::string(refused.what()).find("not a regular file"), std::string::npos)
                << refused.what();
        }
        EXPECT_FALSE(std::filesystem::exists(options.outputDir));
    }
}

// A fire far beyond the floor is refused before any run; one just off the floor is played and warned of.
TEST(EvaluationInput, FiresBeyondReachAreRefusedAndOffTheFloorWarnedOf) {
    const platform::TempDirectory folder;
    Evaluation::Options options;
    options.environment = OPEN_ROOM;
    options.outputDir = folder.Path() / "out";
    options.fires = {{1e30F, 1e30F}};
    EXPECT_THROW((void)Evaluation::Run(options), EvaluationError);
    EXPECT_FALSE(std::filesystem::exists(options.outputDir));

    // The same options now get a fire that is accepted: the floor ends 10 m from the origin and is
    // not extended to reach 50,50. Exactly one warning must come, naming the point.
    std::vector<std::string> warnings;
    options.fires = {{50.0F, 50.0F}};
    options.warning = [&warnings](const std::string& text) { warnings.push_back(text); };
    (void)Evaluation::Run(options);
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_NE(warnings[0].find("50,50 lies outside the walkable floor"), std::string::npos) << warnings[0];
}

/// An environment in the file's frame: people at `people`, exits at `exits`, no obstacles.
nlohmann::json Environment(const std::vector<platform::Vec3>& people,
                           const std::vector<platform::Vec3>& exits) {
    // Starts from the fixture so that members not replaced below keep valid values. The three
    // lists are emptied first, so nobody and nothing of the original room remains.
    nlohmann::json environment = nlohmann::json::parse(ReadText(OPEN_ROOM));
    environment["obstacleData"] = nlohmann::json::array();
    environment["characterData"] = nlohmann::json::array();
    for (const platform::Vec3& at : people) {
        // Unrotated and unscaled. The JSON library turns a braced list of pairs that each begin
        // with a string into an object, so these become members rather than nested arrays.
        environment["characterData"].push_back({{"localPos", {{"x", at.x}, {"y", at.y}, {"z", at.z}}},
                                                {"localRot", {{"x", 0}, {"y", 0}, {"z", 0}, {"w", 1}}},
                                                {"localScale", {{"x", 1}, {"y", 1}, {"z", 1}}}});
    }
    environment["destinations"] = nlohmann::json::array();
    for (const platform::Vec3& at : exits) {
        environment["destinations"].push_back({{"x", at.x}, {"y", at.y}, {"z", at.z}});
    }
    return environment;
}

// Without a fire, distance alone favours the exit at x 24: even the person at x 15 has about 9 m
// to it and 18 m to the one at x -3.
TEST(EvaluationFloor, GrowsToHoldARoomBeyondTheDefaultFloorAndTakesSettings) {
    // People 15 to 20 m from the origin, far beyond the 20 m default floor, one of them on a tile's edge;
    // fleeing is set to a steady 1 m/s.
    const std::vector<platform::Vec3> people{{15.0F, 0.0F, 1.0F}, {17.0F, 0.0F, -2.0F}, {20.0F, 0.0F, 2.8F}};
    const platform::TempDirectory folder;
    const std::filesystem::path file = folder.Path() / "environment0.json";
    std::ofstream(file) << Environment(people, {{24.0F, 0.0F, 0.0F}, {-3.0F, 0.0F, 0.0F}}).dump();
    Evaluation::Options options;
    options.environment = file;
    options.outputDir = folder.Path() / "out";
    options.settings = {{"GaitSpeed.runSpeedMean", 1.0F}, {"GaitSpeed.runSpeedSpread", 0.0F}};
    const std::vector<EvaluatedRun> runs = Evaluation::Run(options);

    const EvaluatedRun& run = runs.front();
    // The floor must reach past the farthest exit by the margin, not merely up to it.
    EXPECT_GE(run.walkableMax.x, 24.0F + HeadlessEvacuation::FLOOR_MARGIN);
    EXPECT_LE(run.walkableMin.x, -10.0F);  // the default floor is kept
    ASSERT_EQ(run.results.people.size(), people.size());
    for (std::size_t i = 0; i < people.size(); ++i) {
        const PersonResult& person = run.results.people[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(person.exitTime.has_value());
        EXPECT_EQ(person.exit, 0);  // the nearer one
        ASSERT_FALSE(person.trajectory.empty());
        // Height is left out of the comparison; on the floor, each person must start within 5 cm
        // of the place given in the file.
        const platform::Vec3 start = person.trajectory.front().position;
        EXPECT_LT(std::hypot(start.x - people[i].x, start.z - people[i].z), 0.05F);
        // Together the two bounds show that the setting took effect: with a mean of 1 m/s and no
        // spread, everybody's top speed lies close to 1.
        EXPECT_LT(person.maxSpeed, 1.05F);
        EXPECT_GT(person.maxSpeed, 0.9F);
    }
}

TEST(EvaluationFloor, ASettingThatDoesNotApplyIsRefusedBeforeAnythingIsWritten) {
    const platform::TempDirectory folder;
    // Each list holds a single setting, so front() below is the one at fault, and the message must
    // contain its name.
    const std::vector<std::pair<std::string, nlohmann::json>> bad[] = {
        {{"CrowdModel.timeGap", 5.0F}},   // outside its range
        {{"CrowdModel.nonsense", 1.0F}},  // no such setting
        {{"GaitSpeed.seed", "four"}},     // not a number
    };
    for (const auto& settings : bad) {
        SCOPED_TRACE(settings.front().first);
        Evaluation::Options options;
        options.environment = OPEN_ROOM;
        options.outputDir = folder.Path() / "out";
        options.settings = settings;
        try {
            (void)Evaluation::Run(options);
            ADD_FAILURE() << "accepted";
        } catch (const EvaluationError& refused) {
            EXPECT_NE(std::string(refused.what()).find(settings.front().first), std::string::npos)
                << refused.what();
        }
        EXPECT_FALSE(std::filesystem::exists(options.outputDir));
    }
}

}  // namespace
}  // namespace roomevac
