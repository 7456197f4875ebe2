/*
 * Tests a parameter sweep from its axis file to the merged table and picture. A small JSON file
 * over a saved room is planned into variants, a shell script plays the evaluating program for the
 * runner, and invented results feed the merge and the picture, so the sweep itself is tested
 * without real evaluations. SweepFileWith writes the input, FakeEvaluate the program, and
 * MergedCase holds a plan with its results. The tests share only constants and keep their files in
 * temporary directories of their own, so they can run in any order.
 */
#include <cairo.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evaluation/EnvironmentFile.h"
#include "evaluation/HeadlessEvacuation.h"
#include "platform/storage/Json.h"
#include "platform/storage/TempDirectory.h"
#include "sweep/CrowdPlacement.h"
#include "sweep/Distribution.h"
#include "sweep/RoomLayout.h"
#include "sweep/SlurmScript.h"
#include "sweep/SweepError.h"
#include "sweep/SweepFolder.h"
#include "sweep/SweepMerge.h"
#include "sweep/SweepPicture.h"
#include "sweep/SweepPlanner.h"
#include "sweep/SweepResults.h"
#include "sweep/SweepRunner.h"

namespace roomevac {
namespace {

const std::filesystem::path TESTS = ROOMEVAC_TEST_FIXTURES;
// Must stay below TESTS: constants in one source file are initialised in the order they are
// written.
const std::filesystem::path ROOM_OF_30 = TESTS / "evaluation" / "room_of_30.json";

void WriteText(const std::filesystem::path& file, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement. The text is on disk
    // before the next step reads it, and a script written this way is no longer open for writing
    // when it is started.
    std::ofstream(file) << text;
}

/// A sweep file of room_of_30 (three exits) with `axes` as its members besides the environment.
std::filesystem::path SweepFileWith(const platform::TempDirectory& dir, const std::string& axes) {
    const std::filesystem::path file = dir.Path() / "sweep.json";
    // The comma is added only when there are axes, so an empty `axes` still gives valid JSON. The
    // text goes in as it stands: members without their outer braces.
    WriteText(file,
              "{\"environment\": \"" + ROOM_OF_30.string() + "\"" + (axes.empty() ? "" : ", ") + axes + "}");
    return file;
}

// Returns the refusal's message, or an empty string when the plan was accepted. The empty string
// contains none of the expected words, so a bad axis that slips through fails its case.
std::string PlanError(const std::string& axes) {
    const platform::TempDirectory dir;
    try {
        static_cast<void>(SweepPlanner::Plan(SweepFileWith(dir, axes)));
    } catch (const SweepError& refused) {
        return refused.what();
    }
    return "";
}

TEST(SweepFileTest, BadAxesAreRefusedNamingTheMember) {
    struct Case {
        const char* axes;
        const char* member;  // named in the message with what is wrong
        const char* what;
    };
    // Indexes count from 0, so fires[1] is the second fire, while exits count from 1, so 4 does
    // not exist in a room of three. A step of 0.001 over 2 m x 2 m would ask for 2001 x 2001
    // points, over four million.
    const std::vector<Case> cases{
        // a member that is not an axis, as a typo makes
        {R"("fire": [[1, 2]])", "fire: unknown member", "closedExits"},
        {R"("fires": [])", "fires:", "at least one value"},
        {R"("fires": ["somewhere"])", "fires[0]:", "expected \"none\""},
        {R"("fires": [[1, 2], [50, 0]])", "fires[1]:", "outside the floor"},
        {R"("fires": [{"grid": {"min": [0, 0], "max": [2, 2], "step": 0}}])",
         "fires[0].grid.step:", "above 0"},
        {R"("fires": [{"grid": {"min": [0, 0], "max": [2, 2], "step": 0.001}}])",
         "fires[0].grid.step:", "more than"},
        {R"("fires": [{"grid": {"min": [0, 0], "max": [2, 2]}}])", "fires[0].grid.step:", "missing"},
        {R"("closedExits": [[4]])", "closedExits[0][0]:", "from 1 to 3"},
        {R"("closedExits": [[1, 1]])", "closedExits[0]:", "twice"},
        {R"("closedExits": [{"name": "all", "exits": [1, 2, 3]}])", "closedExits[0].exits:", "every exit"},
        {R"("people": [{"count": 0}])", "people[0].count:", "from 1 to 4096"},
        {R"("people": [{"count": 5, "area": {"min": [2, 2], "max": [1, 3]}}])",
         "people[0].area:", "below max"},
        // a thousand people do not fit on one square metre
        {R"("people": [{"count": 1000, "area": {"min": [-3, -3], "max": [-2, -2]}}])",
         "people[0]:", "do not fit"},
        {R"("seeds": [1, -2])", "seeds[1]:", "whole number"},
        {R"("seeds": [4, 4])", "seeds:", "twice"},
        {R"("seeds": {"first": 1, "count": 200000})", "seeds.count:", "whole number"},
    };
    for (const Case& c : cases) {
        const std::string message = PlanError(c.axes);
        // File name and member are searched for as one piece, so the member must follow the file
        // directly; the reason may stand anywhere in the message.
        EXPECT_NE(message.find(std::string("sweep.json: ") + c.member), std::string::npos) << c.axes << "\n"
                                                                                           << message;
        EXPECT_NE(message.find(c.what), std::string::npos) << c.axes << "\n" << message;
    }
}

TEST(SweepFileTest, EveryCombinationOfTheAxesIsOneVariant) {
    const platform::TempDirectory dir;
    const SweepPlanner::Planned planned = SweepPlanner::Plan(
        SweepFileWith(dir, R"("fires": ["none", {"grid": {"min": [-1, 0], "max": [1, 2], "step": 1}}],
                "closedExits": ["none", "each", {"name": "side doors", "exits": [1, 2]}],
                "people": ["saved", {"count": 12, "seed": 4}], "seeds": {"first": 7, "count": 2})"));
    const SweepPlan& plan = planned.plan;
    // The grid includes both ends, so step 1 from (-1, 0) to (1, 2) gives 3 x 3 points beside
    // "none". "each" becomes one setting per exit, and the named list is a single setting.
    ASSERT_EQ(plan.fires.size(), 1U + 9U);
    ASSERT_EQ(plan.closedExits.size(), 1U + 3U + 1U);
    ASSERT_EQ(plan.variants.size(), 10U * 5U * 2U * 2U);
    // Index 0 is "none", so index 5 is the fifth grid point, the middle one. Among the closed
    // exits, 1 to 3 are the single exits and 4 is the named pair.
    EXPECT_EQ(plan.fires[5].Label(), "(0, 1)");
    EXPECT_EQ(plan.closedExits[2].Label(), "exit 2");
    EXPECT_EQ(plan.closedExits[4].Label(), "side doors");
    EXPECT_EQ(plan.people[1].Label(), "12 people (seed 4)");

    // Seeds vary fastest, fires slowest; negative positions stay one word for the option parser.
    const PlannedVariant& v = plan.variants[1 * 20 + 3 * 4 + 1 * 2 + 1];
    EXPECT_EQ(v.fires, 1U);
    EXPECT_EQ(v.closedExits, 3U);
    EXPECT_EQ(v.people, 1U);
    EXPECT_EQ(v.seed, 8U);
    // Only fire and seed travel as options. The closed exit and the placed people are part of the
    // variant's own environment, which is checked further down.
    EXPECT_EQ(v.arguments, (std::vector<std::string>{"--fire=-1,0", "--seed", "8"}));
    EXPECT_EQ(v.openExits, (std::vector<int>{1, 2}));
    // A variant's field that is lost on the way to JSON or back would make the two lists differ.
    EXPECT_EQ(SweepPlan::FromJson(plan.ToJson(), "plan").variants, plan.variants);

    // The variant's room: exit 3 closed, the twelve placed people instead of the thirty saved.
    const SaveData room =
        SaveData::FromJson(platform::ParseJson(SweepPlanner::VariantEnvironment(planned, v)), "room");
    // The closed exit is taken out of the list, not marked in it; the room's second exit is still
    // at index 1.
    ASSERT_EQ(room.destinations.size(), 2U);
    EXPECT_EQ(room.destinations[1], planned.environment.data.destinations[1]);
    EXPECT_EQ(room.characterData.size(), 12U);
    EXPECT_EQ(room.obstacleData, planned.environment.data.obstacleData);
}

TEST(RoomLayoutTest, FootprintsAreWhereEvaluatePutsTheObstacles) {
    const SaveData data = EnvironmentFile::Read(ROOM_OF_30);
    const RoomLayout layout = RoomLayout::Of(data);
    HeadlessEvacuation::Setup setup;
    // A short limit is enough, because only the obstacles' footprints are read from this run.
    setup.timeLimit = 0.1F;
    const EvaluatedRun run = HeadlessEvacuation::Run(data, setup);
    // Stops the test on a mismatch, since the loop indexes both lists. Corners are compared by
    // index, so both sides must also list them in the same order.
    ASSERT_EQ(layout.obstacles.size(), run.obstacles.size());
    for (std::size_t i = 0; i < run.obstacles.size(); ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(layout.obstacles[i][k].x, run.obstacles[i][k].x, 1e-4) << i << " " << k;
            EXPECT_NEAR(layout.obstacles[i][k].y, run.obstacles[i][k].y, 1e-4) << i << " " << k;
        }
    }
    EXPECT_EQ(layout.exits.size(), 3U);
    EXPECT_EQ(layout.people.size(), 30U);
}

TEST(CrowdPlacementTest, PeopleStandApartOnTheFreeFloorTheSameForTheSameSeed) {
    const RoomLayout room = RoomLayout::Of(EnvironmentFile::Read(ROOM_OF_30));
    const FloorArea area{{-4.0F, 0.0F}, {4.0F, 7.0F}};
    const auto people = CrowdPlacement::Place(room, area, 80, 5);
    ASSERT_TRUE(people.has_value());
    ASSERT_EQ(people->size(), 80U);
    for (std::size_t i = 0; i < people->size(); ++i) {
        const platform::Vec2 p = (*people)[i];
        EXPECT_TRUE(area.Contains(p)) << p.x << " " << p.y;
        // The small allowances here and in the spacing check absorb float rounding for someone
        // standing exactly at the limit.
        EXPECT_FALSE(room.NearObstacle(p, CrowdPlacement::OBSTACLE_CLEARANCE - 1e-3F)) << p.x << " " << p.y;
        // Looks back only at earlier people, so each of the 80 * 79 / 2 = 3160 pairs is measured
        // once.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_GE(((*people)[j] - p).Length(), CrowdPlacement::SPACING - 1e-4F);
        }
    }
    // Whole lists are compared: the same seed must repeat all positions, and another seed must
    // change at least one.
    EXPECT_EQ(CrowdPlacement::Place(room, area, 80, 5), people);
    EXPECT_NE(CrowdPlacement::Place(room, area, 80, 6), people);
    // An area entirely inside the table holds nobody.
    EXPECT_FALSE(CrowdPlacement::Place(room, {{0.2F, 6.1F}, {0.8F, 6.5F}}, 1, 1).has_value());
}

TEST(DistributionTest, QuantilesInterpolateBetweenRanks) {
    // Given out of order; sorted, the values are 1, 2, 3, 4, 10 with ranks 0 to 4.
    const Distribution d({4.0, 1.0, 3.0, 2.0, 10.0});
    EXPECT_DOUBLE_EQ(*d.Quantile(0.0), 1.0);
    EXPECT_DOUBLE_EQ(*d.Quantile(0.5), 3.0);
    // The rank is 0.9 * (5 - 1) = 3.6, so the result lies 0.6 of the way from 4 at rank 3 to 10 at
    // rank 4, which is 7.6.
    EXPECT_DOUBLE_EQ(*d.Quantile(0.9), 4.0 + 0.6 * 6.0);
    EXPECT_DOUBLE_EQ(*d.Quantile(1.0), 10.0);
    EXPECT_DOUBLE_EQ(*d.Mean(), 4.0);
    // Without data there is no quantile. It is empty here and null in JSON, so it cannot be taken
    // for a measured 0.
    EXPECT_FALSE(Distribution({}).Quantile(0.5).has_value());
    EXPECT_TRUE(Distribution({}).ToJson()["p50"].is_null());
}

TEST(SweepResultsTest, ExitsAreCountedInTheRoomsNumberingAndTrappedIsReadInEachForm) {
    // Exit 2 of three closed: the variant's exits 1 and 2 are the room's 1 and 3.
    PlannedVariant variant;
    variant.id = 4;
    variant.openExits = {1, 3};
    const platform::Json run = platform::ParseJson(R"({"people": 6, "runResults": [{"evacuationTime": null,
        "exits": [{"exit": 1, "count": 3}, {"exit": 2, "count": 1}]}]})");
    struct Case {
        const char* trapped;  // the member as a summary may give it; empty: absent
        int expected;
    };
    // Without the member, trapped is what the exits leave over: 6 people - (3 + 1) = 2. A given
    // member wins over that, as the plain 1 shows; a list of ids stands for its length.
    for (const Case& c :
         std::vector<Case>{{"", 2}, {"1", 1}, {"[5, 6]", 2}, {R"({"count": 1, "ids": [6]})", 1}}) {
        platform::Json summary = run;
        if (*c.trapped != '\0') {
            summary["trapped"] = platform::ParseJson(c.trapped);
        }
        const VariantResult result = SweepResults::FromSummary(summary, variant, 3);
        EXPECT_EQ(result.trapped, c.expected) << c.trapped;
        EXPECT_EQ(result.out, 4);
        // The places are the room's exits. The run's exit 2 is openExits[1] = 3, so its count of 1
        // lands in the third place, and the closed exit has no value where 0 would mean that
        // nobody used it.
        EXPECT_EQ(result.exitOut, (std::vector<std::optional<int>>{3, std::nullopt, 1}));
        EXPECT_FALSE(result.evacuationTime.has_value());
        EXPECT_FALSE(result.EveryoneOut());
    }
}

/// A stand-in for roomevac: crashes for variant 2, fails for variant 3 unless `fixed` exists, and
/// otherwise writes a summary as evaluate would.
std::filesystem::path FakeEvaluate(const platform::TempDirectory& dir) {
    const std::filesystem::path program = dir.Path() / "fake-roomevac";
    // The script knows its variant from the name of the folder it runs in, and looks for `fixed`
    // two levels up, in the sweep folder. Killing its own shell gives the runner a signal to
    // report instead of an exit code. On success it writes its arguments into the summary, so the
    // test can read the command line back.
    WriteText(program,
              "#!/bin/sh\n"
              "case \"$PWD\" in\n"
              "  */0002) kill -SEGV $$ ;;\n"
              "  */0003) [ -e ../../fixed ] || { echo 'roomevac: cannot evaluate' >&2; exit 1; } ;;\n"
              "esac\n"
              "mkdir -p results && echo \"{\\\"people\\\": 1, \\\"args\\\": \\\"$*\\\"}\" > "
              "results/summary.json\n");
    // A newly written file is not executable, and the runner has to start this one as a program.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

TEST(SweepRunnerTest, AFailingVariantLosesOnlyItselfAndAResumeRunsOnlyWhatIsNotComplete) {
    const platform::TempDirectory dir;
    const SweepPlanner::Planned planned =
        SweepPlanner::Plan(SweepFileWith(dir, R"("fires": [[1, 1], [2, 2], [3, 3], [-1, 4]])"));
    const SweepFolder folder(dir.Path() / "out");
    folder.Prepare(planned, false);
    EXPECT_THROW(folder.Prepare(planned, false), SweepError);  // a sweep folder is not overwritten

    SweepRunner::Options options;
    options.program = FakeEvaluate(dir);
    options.jobs = 2;
    std::vector<int> reported;
    options.failed = [&reported](const SweepRunner::Failure& failure) { reported.push_back(failure.id); };
    const std::vector<int> all{1, 2, 3, 4};
    const SweepRunner::Outcome first = SweepRunner::Run(folder, planned.plan, all, options);
    EXPECT_EQ(first.done, 2);
    EXPECT_EQ(first.failed, 2);
    // Two jobs run at a time, so the failures may arrive in either order.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<int>{2, 3}));
    // Signal 11 is SIGSEGV. For a program that exits by itself, as variant 3 does, the reason
    // joins the exit code with what it wrote to its error output.
    EXPECT_NE(folder.ReadStatus(2)->reason.find("signal 11"), std::string::npos)
        << folder.ReadStatus(2)->reason;
    EXPECT_EQ(folder.ReadStatus(3)->reason, "exit code 1: roomevac: cannot evaluate");
    // The fire is joined to its option by "=", because "-1,4" as a word of its own could be taken
    // for an option. The seed is 1 although the sweep file names none.
    EXPECT_EQ((*folder.ReadSummary(4))["args"],
              "evaluate environment.json --fire=-1,4 --seed 1 --out results");

    // Resumed with variant 3 mended: only the two failed ones run again.
    WriteText(dir.Path() / "out" / "fixed", "");
    // With true, Prepare accepts the existing folder that it refused above.
    folder.Prepare(planned, true);
    const SweepRunner::Outcome second = SweepRunner::Run(folder, planned.plan, all, options);
    // All four ids are passed again and the folder's state decides. Variants 1 and 4 count as
    // complete and are skipped, 3 is done now and 2 crashes again.
    EXPECT_EQ(second.complete, 2);
    EXPECT_EQ(second.done, 1);
    EXPECT_EQ(second.failed, 1);
    EXPECT_TRUE(folder.IsComplete(3));
    EXPECT_FALSE(folder.IsComplete(2));
}

TEST(SlurmScriptTest, TheArrayCoversEveryBlockAndPathsThatCannotStandInADirectiveAreRefused) {
    SlurmScript::Options options;
    options.program = "/opt/room evac/roomevac";
    options.folder = "/scratch/sweep";
    options.variants = 25;
    options.perTask = 4;
    const std::string script = SlurmScript::Text(options);
    // 25 variants at 4 a task need 7 tasks, the last with a single variant; numbered from 0 that
    // is 0-6.
    EXPECT_NE(script.find("#SBATCH --array=0-6\n"), std::string::npos) << script;
    // Single quotes keep the space in the program's path inside one word. The task number is in
    // double quotes, because the shell must fill it in when the task runs.
    EXPECT_NE(
        script.find(
            "exec '/opt/room evac/roomevac' sweep task '/scratch/sweep' --block \"$SLURM_ARRAY_TASK_ID\""
            " --per-task 4"),
        std::string::npos)
        << script;
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting opened again.
    EXPECT_EQ(SlurmScript::Quote("it's"), "'it'\\''s'");
    // At 3 variants a task, 2500 variants make 834 tasks; at 2 they would make 1250.
    EXPECT_EQ(SlurmScript::DefaultPerTask(2500), 3);
    // The folder may not contain a space, though the program's path may. The line break tried next
    // would end the directive's line and begin another one.
    options.folder = "/scratch/my sweep";
    EXPECT_THROW(static_cast<void>(SlurmScript::Text(options)), SweepError);
    options.folder = "/scratch/a\n#SBATCH --uid=0";
    EXPECT_THROW(static_cast<void>(SlurmScript::Text(options)), SweepError);
}

/// A plan of room_of_30 with three fires along x and two exit settings, and made-up results: the fire
/// at x = -3 is worst (and leaves one person behind with exit 1 closed), the one at x = 3 mildest.
struct MergedCase {
    SweepPlan plan;
    // In the plan's order: the result of variant `id` is at index id - 1.
    std::vector<VariantResult> results;

    MergedCase() {
        const platform::TempDirectory dir;
        plan = SweepPlanner::Plan(SweepFileWith(dir, R"("fires": [[-3, 2], [0, 2], [3, 2]],
            "closedExits": ["none", {"name": "north, closed", "exits": [1]}])"))
                   .plan;
        // Exit settings vary fastest: 9 and 8 s belong to the fire at x = -3, 6 and 6.5 s to x =
        // 0, 4 and 4.5 s to x = 3. The second of each pair has exit 1 closed.
        const std::vector<float> times{9.0F, 8.0F, 6.0F, 6.5F, 4.0F, 4.5F};
        for (const PlannedVariant& variant : plan.variants) {
            VariantResult result;
            result.id = variant.id;
            result.state = VariantResult::State::done;
            result.people = 30;
            // Variant 2 keeps its time of 8 s although one person stays behind, so time and
            // completeness have to be judged separately.
            result.out = variant.id == 2 ? 29 : 30;
            result.trapped = 30 - result.out;
            result.evacuationTime = times[static_cast<std::size_t>(variant.id - 1)];
            result.exitOut = {variant.closedExits == 0 ? std::optional<int>(10) : std::nullopt, 10,
                              result.out - 10};
            results.push_back(result);
        }
        // Variant 6 turns missing but keeps its numbers, so a merge that ignored the state would
        // let its 4.5 s through.
        results[5].state = VariantResult::State::missing;
    }
};

TEST(SweepMergeTest, TheTableAndTheDistributionsSayWhatTheVariantsGave) {
    const MergedCase merged;
    const std::string csv = SweepMerge::Csv(merged.plan, merged.results);
    // The line breaks at both ends pin down a whole row. Labels that contain a comma are quoted,
    // and the closed exit 1 is the empty field before 10 and 19. The missing variant leaves all
    // seven result fields empty.
    EXPECT_NE(csv.find("\n2,\"(-3, 2)\",-3,2,\"north, closed\",saved,1,done,30,29,1,8.000,,10,19\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\n6,\"(3, 2)\",3,2,\"north, closed\",saved,1,missing,,,,,,,\n"), std::string::npos)
        << csv;

    const platform::Json json = SweepMerge::Distributions(merged.plan, merged.results);
    EXPECT_EQ(json["missing"], 1);
    EXPECT_EQ(json["notEveryoneOut"], 1);
    // Five times remain without variant 6: 4, 6, 6.5, 8 and 9, with 6.5 in the middle. Variant 2
    // is among them.
    EXPECT_EQ(json["evacuationTime"]["count"], 5);
    EXPECT_FLOAT_EQ(json["evacuationTime"]["p50"].get<float>(), 6.5F);
    // Variant 2 took 8 s and variant 1 took 9 s, so time alone would give the opposite order.
    EXPECT_EQ(json["worst"][0]["variant"], 2);  // someone left behind comes first
    EXPECT_EQ(json["worst"][1]["variant"], 1);
    const platform::Json& fires = json["axes"]["fires"];
    EXPECT_EQ(fires[0]["value"], "(-3, 2)");
    EXPECT_FLOAT_EQ(fires[0]["evacuationTime"]["max"].get<float>(), 9.0F);
    EXPECT_EQ(fires[2]["done"], 1);
    // With exit 1 closed the times are 8 and 6.5 s; the missing variant's 4.5 s would be the
    // minimum if it were counted.
    EXPECT_FLOAT_EQ(json["axes"]["closedExits"][1]["evacuationTime"]["min"].get<float>(), 6.5F);
}

TEST(SweepPictureTest, TheWorstFireIsDarkRedWhereItBurnedAndTheMildestYellow) {
    const MergedCase merged;
    const platform::TempDirectory dir;
    const std::filesystem::path file = dir.Path() / "sweep.png";
    SweepPicture::Write(merged.plan, merged.results, file);
    // The surface is destroyed with the pointer. When the file cannot be read, cairo returns a
    // surface in an error state and not null, so the status is checked before any pixel is
    // touched.
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> picture(
        cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
    ASSERT_EQ(cairo_surface_status(picture.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(picture.get()), SweepPicture::WIDTH);
    const unsigned char* data = cairo_image_surface_get_data(picture.get());
    // Rows are stepped by the stride, since cairo may make a row longer than its pixels need.
    const int stride = cairo_image_surface_get_stride(picture.get());

    // Where the pixels of one colour lie: their count and mean column, and how many are outside `area`.
    struct Spot {
        int count = 0;
        double meanX = 0.0;
        int outside = 0;
    };
    // Scans the whole picture for one exact colour, so `outside` also catches pixels far from the
    // area. Blended edge pixels do not match and are not counted.
    const auto find = [&](const unsigned char(&rgb)[3], const SweepPicture::Area& area) {
        Spot spot;
        for (int y = 0; y < SweepPicture::HEIGHT; ++y) {
            for (int x = 0; x < SweepPicture::WIDTH; ++x) {
                const unsigned char* p = data + static_cast<std::ptrdiff_t>(y) * stride +
                                         static_cast<std::ptrdiff_t>(x) * 4;  // B, G, R, unused
                if (p[2] == rgb[0] && p[1] == rgb[1] && p[0] == rgb[2]) {
                    ++spot.count;
                    spot.meanX += x;
                    const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                    spot.outside += inside ? 0 : 1;
                }
            }
        }
        // With no match the divisor is 1 and the mean stays 0, not NaN.
        spot.meanX /= std::max(spot.count, 1);
        return spot;
    };
    const SweepPicture::Area room = SweepPicture::ROOM;
    // The room is extended by 60 pixels downwards, so the colour scale, which holds the same two
    // colours, counts as inside.
    const SweepPicture::Area roomAndScale{room.left, room.top, room.right, room.bottom + 60};
    const Spot worst = find(SweepPicture::WORST_RGB, roomAndScale);
    const Spot mildest = find(SweepPicture::LEAST_RGB, roomAndScale);
    const Spot bars = find(SweepPicture::BAR_RGB, SweepPicture::HISTOGRAM);
    EXPECT_GT(worst.count, 200);  // a filled disc, beside a sliver of the scale
    EXPECT_GT(mildest.count, 200);
    EXPECT_EQ(worst.outside, 0);
    EXPECT_LT(worst.meanX, mildest.meanX - 100.0);  // x = -3 lies left of x = 3
    // The bars' colour may appear only in the histogram, so `outside` must be 0 here as well.
    EXPECT_GT(bars.count, 1000);
    EXPECT_EQ(bars.outside, 0);
}

}  // namespace
}  // namespace roomevac
