#include "app/Runner.h"

#include "app/OffscreenScreenshotter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/xr/SessionFileReader.h"

namespace roomevac {
namespace {

using platform::Vec3;

const std::filesystem::path SESSIONS = ROOMEVAC_E2E_SESSIONS;
const Vec3 FIRST_EXIT{-4.0F, 0.0F, 4.0F};
const Vec3 SECOND_EXIT{4.0F, 0.0F, 4.0F};
/// Where the sessions place their three people.
const std::vector<Vec3> PLACED{{-1.0F, 0.0F, 3.0F}, {0.0F, 0.0F, 3.6F}, {1.0F, 0.0F, 3.0F}};

RunReport RunSession(const std::string& name) {
    return Runner::RunFile(SESSIONS / name, {});
}

RunReport RunText(const std::string& text) {
    Runner runner(platform::SessionFileReader::Parse(text, "inline.json"), {});
    return runner.Run();
}

float HorizontalDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

std::vector<std::string> Texts(const std::vector<RunReport::TimedText>& entries) {
    std::vector<std::string> texts;
    for (const auto& entry : entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

/// Every character was recorded from where it was placed, arrived and stands at `exit`.
void ExpectEveryoneAt(const RunReport& report, const Vec3& exit) {
    ASSERT_EQ(report.characters.size(), PLACED.size());
    for (std::size_t i = 0; i < PLACED.size(); ++i) {
        const RunReport::CharacterRecord& character = report.characters[i];
        SCOPED_TRACE("character " + std::to_string(i));
        EXPECT_TRUE(character.arrived);
        // Within the close threshold (twice the stopping distance) of the exit.
        EXPECT_LT(HorizontalDistance(character.position, exit), 1.5F);
        ASSERT_FALSE(character.trajectory.empty());
        EXPECT_LT(HorizontalDistance(character.trajectory.front(), PLACED[i]), 0.05F);
        EXPECT_LT(HorizontalDistance(character.trajectory.back(), character.position), 0.05F);
    }
}

/// The one elapsed time shown, in seconds.
float ShownElapsedTime(const RunReport& report) {
    const std::string prefix = "Elapsed time:\n";
    EXPECT_EQ(report.timerTexts.size(), 1U);
    if (report.timerTexts.empty()) {
        return 0.0F;
    }
    const std::string& text = report.timerTexts.front().text;
    EXPECT_EQ(text.rfind(prefix, 0), 0U) << text;
    EXPECT_EQ(text.back(), 's') << text;
    return std::stof(text.substr(prefix.size()));
}

TEST(RunnerTest, SetUpWithObjectAlignmentShowsEveryPromptInOrder) {
    const RunReport report = RunSession("setup_alignment.json");

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    EXPECT_EQ(
        Texts(report.statusTexts),
        (std::vector<std::string>{"Align floor", "Object align position 1/3", "Object align position 2/3",
                                  "Object align position 3/3", "Execute object alignment",
                                  "Obstacle placement\nfront left corner"}));
    EXPECT_TRUE(report.messages.empty());
}

TEST(RunnerTest, RunWithoutFireSendsEveryoneToTheFirstExitAndShowsTheElapsedTime) {
    const RunReport report = RunSession("run_without_fire.json");

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    ASSERT_EQ(report.destinations.size(), 2U);
    EXPECT_LT(HorizontalDistance(report.destinations[0], FIRST_EXIT), 0.01F);
    EXPECT_TRUE(report.fires.empty());
    ExpectEveryoneAt(report, FIRST_EXIT);
    // About 3.5 m at a running pace of 3 m/s: well over one second, well under four.
    const float elapsed = ShownElapsedTime(report);
    EXPECT_GT(elapsed, 1.0F);
    EXPECT_LT(elapsed, 4.0F);
}

TEST(RunnerTest, FireBesideTheFirstExitSendsEveryoneToTheSecond) {
    const RunReport report = RunSession("fire_beside_exit.json");

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    ASSERT_EQ(report.fires.size(), 1U);
    EXPECT_LT(HorizontalDistance(report.fires[0], FIRST_EXIT), 1.0F);
    ExpectEveryoneAt(report, SECOND_EXIT);
    ShownElapsedTime(report);
}

TEST(RunnerTest, RunsAreRepeatable) {
    RunReport first = RunSession("fire_beside_exit.json");
    RunReport second = RunSession("fire_beside_exit.json");
    first.wallClockSeconds = 0.0;
    second.wallClockSeconds = 0.0;

    EXPECT_EQ(first.ToJson(), second.ToJson());
}

struct FailureCase {
    const char* what;
    const char* session;
    const char* expectedError;
};

void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.what;
}

class RunnerFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunnerFailureTest, EndsTheRunWithAClearError) {
    const RunReport report = RunText(GetParam().session);

    ASSERT_FALSE(report.Succeeded());
    EXPECT_EQ(*report.error, GetParam().expectedError);
    EXPECT_EQ(report.session, "inline.json");
    EXPECT_TRUE(report.ToJson().contains("error"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerFailureTest,
    ::testing::Values(
        // A setting of a class the scene does not have.
        FailureCase{"unknownSetting", R"({
  "frameRate": 72,
  "settings": { "Rewindable.saveInterval": 0.25 },
  "steps": [] })",
                    R"(inline.json:3: unknown setting "Rewindable.saveInterval")"},
        // A number setting given a text.
        FailureCase{"wrongSettingType", R"({
  "frameRate": 72,
  "settings": {
    "GameManager.interactionCooldown": "fast" },
  "steps": [] })",
                    R"(inline.json:4: setting "GameManager.interactionCooldown" takes a number, not "fast")"},
        // A control of the settings menu, which this build does not have.
        FailureCase{
            "absentMenuControl", R"({
  "steps": [
    { "at": 0.1, "ui": "traceLengthSlider", "value": 0.5 } ] })",
            R"(step 1 (line 3): the menu control "traceLengthSlider" could not be operated: it is not available in this build (the settings menu is not part of it yet))"},
        FailureCase{
            "unknownControl", R"({
  "steps": [
    { "at": 0.1, "ui": "GameManager.Teleport" } ] })",
            R"(step 1 (line 3): the menu control "GameManager.Teleport" could not be operated: there is no such control)"},
        // A switch operated without its on or off value.
        FailureCase{
            "switchWithoutValue", R"({
  "steps": [
    { "at": 0.1, "ui": "GameManager.SetCreationMode", "value": 1 } ] })",
            R"(step 1 (line 3): the menu control "GameManager.SetCreationMode" could not be operated: it takes true or false)"},
        FailureCase{
            "screenshotWithoutRenderer", R"({
  "steps": [
    { "at": 0.1, "screenshot": "start.png" } ] })",
            R"(step 1 (line 3): the screenshot "start.png" could not be taken: this run has no screenshot renderer)"},
        // A status that never comes.
        FailureCase{
            "timeout", R"({
  "steps": [
    { "until": { "status": "Character creation mode" }, "timeout": 0.5 } ] })",
            R"(step 1 (line 3): timed out after 0.5 s waiting for status "Character creation mode")"}),
    [](const ::testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.what); });

TEST(RunnerTest, MalformedSessionFileIsRefusedBeforeAnythingRuns) {
    const RunReport report = Runner::RunFile(SESSIONS / "malformed.json", {});

    ASSERT_FALSE(report.Succeeded());
    EXPECT_NE(report.error->find("malformed.json:4: expected a number for \"at\""), std::string::npos)
        << *report.error;
    EXPECT_EQ(report.frames, 0);
}

TEST(RunnerTest, QuitEndsTheRunInThatFrame) {
    const RunReport report = RunText(R"({
  "steps": [
    { "at": 0.5, "ui": "GameManager.Quit" },
    { "at": 10.0, "hold": ["A"] } ] })");

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    EXPECT_TRUE(report.quit);
    EXPECT_LT(report.gameTime, 0.6F);
}

TEST(RunnerTest, ScreenshotStepsAreDrawnOffscreenIntoTheScreenshotFolder) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "roomevac-e2e-screenshots";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    RunOptions options;
    options.screenshotDir = folder;
    auto screenshots = std::make_shared<OffscreenScreenshotter>();
    options.screenshotter = [screenshots](const platform::Scene& scene, const std::filesystem::path& file) {
        return screenshots->Take(scene, file);
    };
    Runner runner(platform::SessionFileReader::Parse(
                      R"({ "steps": [ { "at": 0.5, "screenshot": "start.png" } ] })", "inline.json"),
                  options);

    const RunReport report = runner.Run();

    if (!report.Succeeded() &&
        report.error->find("offscreen drawing is not available") != std::string::npos) {
        GTEST_SKIP() << *report.error;
    }
    ASSERT_TRUE(report.Succeeded()) << *report.error;
    std::ifstream png(folder / "start.png", std::ios::binary);
    std::string signature(8, '\0');
    png.read(signature.data(), 8);
    EXPECT_EQ(signature, std::string("\x89PNG\r\n\x1a\n", 8));
    std::filesystem::remove_all(folder);
}

TEST(RunnerTest, RelativeDataDirectoryBelongsToTheSessionFolder) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "roomevac-e2e-datadir";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "room");
    std::ofstream(folder / "room" / "environment0.json") << "{}";
    std::ofstream(folder / "session.json") << R"({ "dataDir": "room", "steps": [ { "at": 0.1 } ] })";

    const RunReport report = Runner::RunFile(folder / "session.json", {});

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    EXPECT_EQ(report.saveFiles, std::vector<std::string>{"environment0.json"});
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace roomevac
