#include "app/runner/Runner.h"

#include "app/demo/OffscreenScreenshotter.h"
#include "e2e/StandInRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anchors/TrackingOrigin.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Node.h"
#include "platform/session/SessionFileReader.h"
#include "platform/storage/TempDirectory.h"
#include "rewind/Rewindable.h"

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

/// Every character was recorded from where it was placed, arrived and stands at its exit in `exits` (one
/// for all, or one each).
void ExpectEveryoneAt(const RunReport& report, const std::vector<Vec3>& exits) {
    ASSERT_EQ(report.characters.size(), PLACED.size());
    for (std::size_t i = 0; i < PLACED.size(); ++i) {
        const RunReport::CharacterRecord& character = report.characters[i];
        SCOPED_TRACE("character " + std::to_string(i));
        EXPECT_TRUE(character.arrived);
        // Within the close threshold (twice the stopping distance) of the exit.
        EXPECT_LT(HorizontalDistance(character.position, exits[exits.size() == 1 ? 0 : i]), 1.5F);
        ASSERT_FALSE(character.trajectory.empty());
        EXPECT_LT(HorizontalDistance(character.trajectory.front().position, PLACED[i]), 0.05F);
        // Sampled every 0.1 s: the last sample is at most 0.1 s of running before the end.
        EXPECT_LT(HorizontalDistance(character.trajectory.back().position, character.position), 0.3F);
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

TEST(RunnerTest, RunWithoutFireSendsEveryoneToTheNearestExitAndShowsTheElapsedTime) {
    const RunReport report = RunSession("run_without_fire.json");

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    ASSERT_EQ(report.destinations.size(), 2U);
    EXPECT_LT(HorizontalDistance(report.destinations[0], FIRST_EXIT), 0.01F);
    EXPECT_TRUE(report.fires.empty());
    // The left one to the left exit, the right one to the right; the one in the middle to either.
    const Vec3 middle = HorizontalDistance(report.characters.at(1).position, FIRST_EXIT) <
                                HorizontalDistance(report.characters.at(1).position, SECOND_EXIT)
                            ? FIRST_EXIT
                            : SECOND_EXIT;
    ExpectEveryoneAt(report, {FIRST_EXIT, middle, SECOND_EXIT});
    // 3.2 to 5.1 m at a hurried 1.8 +/- 0.35 m/s (no one under 1.1 m/s): over one second, under six.
    const float elapsed = ShownElapsedTime(report);
    EXPECT_GT(elapsed, 1.0F);
    EXPECT_LT(elapsed, 6.0F);
}

TEST(RunnerTest, FireBesideTheFirstExitSendsEveryoneToTheSecond) {
    const RunReport report = RunSession("fire_beside_exit.json");

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    ASSERT_EQ(report.fires.size(), 1U);
    EXPECT_LT(HorizontalDistance(report.fires[0], FIRST_EXIT), 1.0F);
    ExpectEveryoneAt(report, {SECOND_EXIT});
    ShownElapsedTime(report);
}

/// What the report does not hold about a session with one character: its recorder's snapshots (world
/// positions) as the run left them, and where the character stood at the first frame at or after each
/// of `moments` (game time).
struct RecorderWatch {
    std::vector<float> moments;
    std::vector<Vec3> snapshots;
    std::vector<Vec3> positions;

    [[nodiscard]] RunReport Run(const std::string& session) {
        RunOptions options;
        options.frameObserver = [this](const platform::Scene& scene) {
            const std::vector<Rewindable*> recorders = scene.FindComponents<Rewindable>();
            if (recorders.size() != 1) {
                return true;
            }
            const platform::Node& node = recorders.front()->GetNode();
            snapshots.clear();
            for (const CharacterRewindState& state : recorders.front()->characterRewindStates) {
                snapshots.push_back(node.GetParent() != nullptr
                                        ? node.GetParent()->TransformPoint(state.localPos)
                                        : state.localPos);
            }
            if (positions.size() < moments.size() && scene.GetTime() >= moments[positions.size()]) {
                positions.push_back(node.GetPosition());
            }
            return true;
        };
        return Runner::RunFile(SESSIONS / session, options);
    }

    /// The index of the snapshot at `position`; none when it stands at none.
    [[nodiscard]] std::optional<std::size_t> SnapshotAt(const Vec3& position) const {
        for (std::size_t i = 0; i < snapshots.size(); ++i) {
            if (Vec3::Distance(snapshots[i], position) < 1e-5F) {
                return i;
            }
        }
        return std::nullopt;
    }
};

TEST(RunnerTest, GripOnATrailRewindsTheStickStepsBackAndAResumesToTheEnd) {
    // After the grip (10.1 s) and after the stick (11.2 s); A resumes at 12.3 s.
    RecorderWatch watch;
    watch.moments = {11.0F, 12.0F};
    const RunReport report = watch.Run("rewind_resume.json");

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    ASSERT_EQ(report.characters.size(), 1U);
    ASSERT_GE(watch.snapshots.size(), 3U);
    ASSERT_EQ(watch.positions.size(), 2U);

    // The grip at the path near (0, 0, 4.5) puts the character onto a snapshot there.
    const std::optional<std::size_t> rewound = watch.SnapshotAt(watch.positions[0]);
    ASSERT_TRUE(rewound.has_value());
    EXPECT_LT(HorizontalDistance(watch.positions[0], {0.0F, 0.0F, 4.5F}), 0.75F);
    // The stick to the left goes one snapshot back.
    ASSERT_GT(*rewound, 0U);
    EXPECT_EQ(watch.SnapshotAt(watch.positions[1]), *rewound - 1);
    // Resumed, it runs along its path and arrives within stopping distance of the last snapshot.
    const RunReport::CharacterRecord& character = report.characters[0];
    EXPECT_TRUE(character.arrived);
    EXPECT_LT(HorizontalDistance(character.position, watch.snapshots.back()), 0.8F);
    EXPECT_GT(character.position.z, watch.positions[1].z + 1.0F);
}

TEST(RunnerTest, ObstaclesFromTheRoomKeepEveryoneOutOfWallsAndFurnitureAndLetThemOutThroughTheDoors) {
    RunOptions options;
    std::vector<std::filesystem::path> screenshots;
    options.screenshotter = [&screenshots](const platform::Scene&, const std::filesystem::path& file) {
        screenshots.push_back(file);
        return std::optional<std::string>();
    };
    const RunReport report = Runner::RunFile(SESSIONS / "room_obstacles.json", options);

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    EXPECT_EQ(report.obstacles.size(), 13U);  // made once: the second run found them standing
    EXPECT_EQ(report.destinations.size(), 2U);
    EXPECT_EQ(screenshots.size(), 1U);
    ASSERT_EQ(report.characters.size(), 4U);
    // The fire on the table sends the people on each side to their side's door.
    EXPECT_EQ(testing::StandInRoom().ExpectEveryoneLeavesThroughADoor(report), (std::array<int, 2>{2, 2}));
}

/// Where the session's start of the application puts its world origin in the room.
platform::TrackingOrigin TrackingOriginOf(const std::string& session) {
    const platform::SessionFile file = platform::SessionFileReader::Read(SESSIONS / session);
    return {file.trackingOrigin.position, file.trackingOrigin.yaw};
}

/// Expects two world positions of two starts of the application to be the same place in the room.
void ExpectSameRoomPlace(const platform::TrackingOrigin& firstStart, const Vec3& first,
                         const platform::TrackingOrigin& secondStart, const Vec3& second) {
    const Vec3 a = firstStart.WorldToRoom({first, platform::Quat::Identity()}).position;
    const Vec3 b = secondStart.WorldToRoom({second, platform::Quat::Identity()}).position;
    EXPECT_LT(Vec3::Distance(a, b), 1e-3F)
        << "(" << a.x << ", " << a.z << ") vs (" << b.x << ", " << b.z << ")";
    // Two different starts: the same room place has other world coordinates.
    EXPECT_GT(Vec3::Distance(first, second), 0.5F);
}

TEST(RunnerTest, EnvironmentSavedInOneStartComesBackAtItsRoomPlaceInTheNext) {
    const platform::TempDirectory dataDir;
    RunOptions options;
    options.dataDir = dataDir.Path();

    const RunReport saved = Runner::RunFile(SESSIONS / "save_environment.json", options);
    ASSERT_TRUE(saved.Succeeded()) << *saved.error;
    EXPECT_NE(std::find(saved.saveFiles.begin(), saved.saveFiles.end(), "environment0.json"),
              saved.saveFiles.end());
    const RunReport loaded = Runner::RunFile(SESSIONS / "load_environment.json", options);
    ASSERT_TRUE(loaded.Succeeded()) << *loaded.error;

    const platform::TrackingOrigin firstStart = TrackingOriginOf("save_environment.json");
    const platform::TrackingOrigin secondStart = TrackingOriginOf("load_environment.json");
    ASSERT_EQ(saved.obstacles.size(), 1U);
    ASSERT_EQ(loaded.obstacles.size(), 1U);
    ExpectSameRoomPlace(firstStart, saved.obstacles[0].position, secondStart, loaded.obstacles[0].position);
    // The same turn in the room: a direction of the obstacle points the same way there.
    const Vec3 side{1.0F, 0.0F, 0.0F};
    const Vec3 firstSide =
        firstStart.WorldToRoom({Vec3::Zero(), saved.obstacles[0].rotation}).rotation * side;
    const Vec3 secondSide =
        secondStart.WorldToRoom({Vec3::Zero(), loaded.obstacles[0].rotation}).rotation * side;
    EXPECT_LT(Vec3::Distance(firstSide, secondSide), 1e-4F);
    EXPECT_LT(Vec3::Distance(saved.obstacles[0].scale, loaded.obstacles[0].scale), 1e-4F);
    ASSERT_EQ(saved.characters.size(), 1U);
    ASSERT_EQ(loaded.characters.size(), 1U);
    ExpectSameRoomPlace(firstStart, saved.characters[0].position, secondStart, loaded.characters[0].position);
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
  "settings": { "Sprinkler.flowRate": 0.25 },
  "steps": [] })",
                    R"(inline.json:3: unknown setting "Sprinkler.flowRate")"},
        // A number setting given a text.
        FailureCase{
            "wrongSettingType", R"({
  "frameRate": 72,
  "settings": {
    "GameManager.interactionCooldown": "fast" },
  "steps": [] })",
            R"(inline.json:4: setting "GameManager.interactionCooldown" takes a number in [0, 60], not "fast")"},
        // A slider given on or off instead of a number.
        FailureCase{
            "sliderWithoutNumber", R"({
  "steps": [
    { "at": 0.1, "ui": "traceLengthSlider", "value": true } ] })",
            R"(step 1 (line 3): the menu control "traceLengthSlider" could not be operated: it takes a number)"},
        // Continue before there is anything to load: no save files, so the button stays greyed.
        FailureCase{
            "greyedButton", R"({
  "steps": [
    { "at": 0.1, "ui": "UIManager.SetSaveLoadVisibility", "value": true },
    { "at": 0.2, "ui": "UIManager.OnToggleSaveLoadMode", "value": false },
    { "at": 0.3, "ui": "saveLoadContinueButton" } ] })",
            R"(step 3 (line 5): the menu control "saveLoadContinueButton" could not be operated: it is not interactable now)"},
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

struct RangeCase {
    const char* setting;
    const char* value;  ///< JSON text.
    const char* takes;  ///< What the message says the setting takes.
};

void PrintTo(const RangeCase& row, std::ostream* out) {
    *out << row.setting << " = " << row.value;
}

class SettingOutOfRange : public ::testing::TestWithParam<RangeCase> {};

// Values that once were taken and then broke the run far from the setting (nobody moving, a time-out
// "waiting for all characters to arrive", a snapshot every frame) are refused before the first frame.
TEST_P(SettingOutOfRange, IsRefusedBeforeAnythingRunsNamingSettingValueAndRange) {
    const RangeCase& row = GetParam();
    const std::string session = std::string(R"({ "frameRate": 72,
  "settings": { ")") + row.setting +
                                "\": " + row.value + R"( },
  "steps": [ { "at": 1.0 } ] })";

    const RunReport report = RunText(session);

    ASSERT_FALSE(report.Succeeded());
    EXPECT_EQ(*report.error, std::string("inline.json:2: setting \"") + row.setting + "\" takes " +
                                 row.takes + ", not " + nlohmann::json::parse(row.value).dump());
    EXPECT_EQ(report.frames, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingOutOfRange,
    ::testing::Values(RangeCase{"GaitSpeed.runSpeedMean", "-3.0", "a number in (0, 10]"},
                      RangeCase{"NavMeshAgent.stoppingDistance", "-1", "a number in (0, 100]"},
                      RangeCase{"NavMeshAgent.acceleration", "0", "a number in (0, 1000]"},
                      RangeCase{"GameManager.interactionCooldown", "-5", "a number in [0, 60]"},
                      RangeCase{"Rewindable.saveInterval", "0", "a number in (0, 60]"},
                      RangeCase{"TrailRenderer.width", "-1", "a number in [0, 10]"},
                      RangeCase{"Quest2HMD.controllerTipOffset", "[0, 0, 1e30]",
                                "[x, y, z], each in [-1, 1]"},
                      RangeCase{"CharacterManager.infiniteLengthVal", "-1", "a whole number in [0, 86400]"}),
    [](const ::testing::TestParamInfo<RangeCase>& row) {
        std::string name = row.param.setting;
        std::erase(name, '.');
        return name;
    });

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

TEST(RunnerTest, QuitAsksFirstWhileTheRoomIsNotSavedAndQuitsAtOnceAfterASave) {
    const std::string build = R"(
    { "at": 0.5, "ui": "RoomObstacleMaker.CreateObstaclesFromRoom" },
    { "until": { "message": "Obstacles from the room: 13 new obstacles, 2 new exits" }, "timeout": 1 },)";
    const std::string save = R"(
    { "at": 1.5, "ui": "UIManager.SetSaveLoadVisibility", "value": true },
    { "at": 1.6, "ui": "UIManager.OnToggleSaveLoadMode", "value": false },
    { "at": 1.7, "tip": [0.0, 1.0, 0.0] }, { "at": 2.4, "hold": ["A"], "for": 0.1 },
    { "until": { "status": "Room anchor\nDone, use menu to continue" }, "timeout": 3 },
    { "at": 3.6, "ui": "fileNameDropdown", "value": 0 }, { "at": 3.7, "ui": "saveLoadContinueButton" },
    { "until": { "message": "Successfully created a save file!" }, "timeout": 1 },)";
    const auto run = [](const std::string& steps) {
        const platform::TempDirectory dataDir;
        RunOptions options;
        options.dataDir = dataDir.Path();
        return Runner(platform::SessionFileReader::Parse(R"({ "frameRate": 72,
          "settings": { "GameManager.useZeroAsFloorHeight": true }, "steps": [)" +
                                                             steps + R"(
          { "at": 6.0, "ui": "GameManager.Quit" }, { "at": 6.5, "hold": ["B"], "for": 0.1 } ] })",
                                                         "quit.json"),
                      options)
            .Run();
    };
    const RunReport unsaved = run(build);
    ASSERT_TRUE(unsaved.Succeeded()) << *unsaved.error;
    EXPECT_FALSE(unsaved.quit) << "one press while the room is not saved only asks";
    const RunReport saved = run(build + save);
    ASSERT_TRUE(saved.Succeeded()) << *saved.error;
    EXPECT_TRUE(saved.quit);
    EXPECT_LT(saved.gameTime, 6.1F);
}

TEST(RunnerTest, ScreenshotStepsAreDrawnOffscreenIntoTheScreenshotFolder) {
    // The folder does not exist yet: the run makes it.
    const std::filesystem::path top = std::filesystem::temp_directory_path() / "roomevac-e2e-screenshots";
    const std::filesystem::path folder = top / "new" / "pictures";
    std::filesystem::remove_all(top);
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
    std::filesystem::remove_all(top);
}

// A screenshot folder that cannot be made is told before anything plays, not at the first picture.
TEST(RunnerTest, ScreenshotFolderThatCannotBeMadeIsRefusedBeforeAnythingPlays) {
    const platform::TempDirectory dir;
    std::ofstream(dir.Path() / "taken") << "a file, not a folder";
    RunOptions options;
    options.screenshotDir = dir.Path() / "taken" / "pictures";
    options.screenshotter = [](const platform::Scene&, const std::filesystem::path&) {
        return std::optional<std::string>();
    };
    Runner runner(platform::SessionFileReader::Parse(
                      R"({ "steps": [ { "at": 0.5, "screenshot": "start.png" } ] })", "inline.json"),
                  options);

    const RunReport report = runner.Run();

    ASSERT_FALSE(report.Succeeded());
    EXPECT_EQ(report.error->rfind("Cannot create the folder " + options.screenshotDir->string() + ": ", 0),
              0U)
        << *report.error;
    EXPECT_EQ(report.frames, 0);
}

struct HostileFile {
    const char* name;
    std::string text;
    std::string error;  ///< After the file's path.
};

void PrintTo(const HostileFile& row, std::ostream* out) {
    *out << row.name;
}

/// Refused by its size, before it is read.
HostileFile HugeFile() {
    const std::string text = "{\"steps\": [], \"comment\": \"" +
                             std::string(platform::SessionFileReader::MAX_FILE_BYTES, 'x') + "\"}";
    return {"Huge", text,
            ": " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(platform::SessionFileReader::MAX_FILE_BYTES) + " a session file may be"};
}

class HostileSessionFile : public ::testing::TestWithParam<HostileFile> {};

// Files that once took gigabytes, overflowed the stack or played for ever are refused before the
// first frame, naming the file, the line and the member.
TEST_P(HostileSessionFile, IsRefusedBeforeAnythingRuns) {
    const platform::TempDirectory folder;
    const std::filesystem::path file = folder.Path() / "hostile.json";
    std::ofstream(file, std::ios::binary) << GetParam().text;

    const RunReport report = Runner::RunFile(file, {});

    ASSERT_FALSE(report.Succeeded());
    EXPECT_EQ(*report.error, file.string() + GetParam().error);
    EXPECT_EQ(report.frames, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileSessionFile,
    ::testing::Values(HostileFile{"Deep",
                                  "{\"steps\": [],\n \"comment\": " + std::string(50000, '[') +
                                      std::string(50000, ']') + "}",
                                  ":2: nested deeper than 8 levels"},
                      HugeFile(),
                      HostileFile{"FrameRateTiny", "{\"frameRate\": 1e-30, \"steps\": []}",
                                  R"(:1: expected a number from 1 to 1000 for "frameRate")"},
                      HostileFile{"AtNever", "{\"steps\": [\n{\"at\": 1e30}]}",
                                  R"(:2: expected a number from 0 to 86400 for "at")"},
                      HostileFile{"HoldForEver",
                                  "{\"steps\": [\n{\"at\": 1, \"hold\": [\"A\"], \"for\": 1e30}]}",
                                  R"(:2: expected a number > 0 and <= 3600 for "for")"},
                      HostileFile{"WaitForEver",
                                  "{\"steps\": [\n{\"until\": \"allArrived\", \"timeout\": 1e30}]}",
                                  R"(:2: expected a number > 0 and <= 86400 for "timeout")"}),
    [](const ::testing::TestParamInfo<HostileFile>& row) { return std::string(row.param.name); });

class DataDirOutsideTheSession : public ::testing::TestWithParam<std::string> {};

// Without --data-dir a session reaches only its own folder: a file from anyone cannot read or write
// saves elsewhere. With --data-dir the flag decides.
TEST_P(DataDirOutsideTheSession, IsRefusedNamingTheLineUnlessTheFlagGivesOne) {
    const platform::TempDirectory folder;
    std::ofstream(folder.Path() / "session.json")
        << "{\n  \"dataDir\": \"" << GetParam() << "\",\n  \"steps\": [ { \"at\": 0.1 } ] }";

    const RunReport refused = Runner::RunFile(folder.Path() / "session.json", {});
    RunOptions flagged;
    flagged.dataDir = folder.Path() / "flag";
    const RunReport run = Runner::RunFile(folder.Path() / "session.json", flagged);

    ASSERT_FALSE(refused.Succeeded());
    EXPECT_EQ(
        refused.error->rfind((folder.Path() / "session.json").string() +
                                 ":2: expected a folder inside the session file's folder for \"dataDir\"",
                             0),
        0U)
        << *refused.error;
    EXPECT_EQ(refused.frames, 0);
    EXPECT_TRUE(run.Succeeded()) << *run.error;
}

INSTANTIATE_TEST_SUITE_P(Paths, DataDirOutsideTheSession,
                         ::testing::Values("/tmp/roomevac-elsewhere", "../elsewhere", "room/../../elsewhere",
                                           ".."));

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

namespace roomevac {
namespace {

/// A wall standing on the floor in the anchored frame: its footprint's centre and size, metres.
nlohmann::json WallAt(float x, float z, float sizeX, float sizeZ) {
    // An obstacle's origin is its front right corner: the box spans -1..0 along x and 0..1 along z.
    return {{"localPos", {{"x", x + sizeX / 2.0F}, {"y", 0.0F}, {"z", z - sizeZ / 2.0F}}},
            {"localRot", {{"x", 0}, {"y", 0}, {"z", 0}, {"w", 1}}},
            {"localScale", {{"x", sizeX}, {"y", 2.0F}, {"z", sizeZ}}}};
}

/// Turns the file saved by save_environment.json into the verification suite's bottleneck: 30 people in
/// a 5 m wide room whose front wall has a `gap` m opening, an exit 3 m beyond it.
void MakeBottleneck(const std::filesystem::path& file, float gap) {
    nlohmann::json environment = nlohmann::json::parse(std::ifstream(file));
    const nlohmann::json origin{{"localPos", {{"x", 0}, {"y", 0}, {"z", 0}}},
                                {"localRot", {{"x", 0}, {"y", 0}, {"z", 0}, {"w", 1}}}};
    environment["obstacleParentData"] = origin;
    environment["characterParentData"] = origin;
    constexpr float WALL = 0.2F;
    const float side = (5.0F + 2.0F * WALL - gap) / 2.0F;
    const float sideX = (gap + side) / 2.0F;
    environment["obstacleData"] = {
        WallAt(-sideX, WALL / 2.0F, side, WALL), WallAt(sideX, WALL / 2.0F, side, WALL),
        WallAt(-2.5F - WALL / 2.0F, -3.5F, WALL, 7.0F), WallAt(2.5F + WALL / 2.0F, -3.5F, WALL, 7.0F),
        WallAt(0.0F, -7.0F - WALL / 2.0F, 5.0F + 2.0F * WALL, WALL)};
    environment["characterData"] = nlohmann::json::array();
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 6; ++c) {
            const float x = -1.75F + 0.7F * static_cast<float>(c);
            const float z = -1.5F - 0.7F * static_cast<float>(r);
            environment["characterData"].push_back({{"localPos", {{"x", x}, {"y", 0.0F}, {"z", z}}},
                                                    {"localRot", {{"x", 0}, {"y", 0}, {"z", 0}, {"w", 1}}},
                                                    {"localScale", {{"x", 1}, {"y", 1}, {"z", 1}}}});
        }
    }
    environment["destinations"] = {{{"x", 0.0F}, {"y", 0.0F}, {"z", 3.0F}}};
    std::ofstream(file) << environment.dump();
}

TEST(RunnerTest, EveryonePassesTheNarrowestBottleneckInASessionWalkingAndFleeing) {
    // The 0.8 m gap as a user meets it: the room loaded from its file, demo mode, the run started with
    // the primary button; walking speeds, then fleeing ones.
    for (const bool walking : {true, false}) {
        SCOPED_TRACE(walking ? "walking" : "fleeing");
        const platform::TempDirectory dataDir;
        RunOptions options;
        options.dataDir = dataDir.Path();
        const RunReport saved = Runner::RunFile(SESSIONS / "save_environment.json", options);
        ASSERT_TRUE(saved.Succeeded()) << *saved.error;
        MakeBottleneck(dataDir.Path() / "environment0.json", 0.8F);
        const std::string speeds =
            walking ? R"(, "GaitSpeed.runSpeedMean": 1.34, "GaitSpeed.runSpeedSpread": 0.26)" : "";
        const std::string session = R"({
          "frameRate": 72,
          "trackingOrigin": { "position": [0.4, 0.0, -0.2], "yaw": 30 },
          "settings": { "GameManager.useZeroAsFloorHeight": true)" +
                                    speeds + R"( },
          "steps": [
            { "at": 1.2, "ui": "UIManager.SetSaveLoadVisibility", "value": true },
            { "at": 1.3, "ui": "fileNameDropdown", "value": 0 },
            { "at": 1.4, "ui": "saveLoadContinueButton" },
            { "at": 2.5, "ui": "UIManager.SetSaveLoadVisibility", "value": false },
            { "at": 2.6, "ui": "GameManager.SetCreationMode", "value": false },
            { "at": 4.0, "hold": ["leftStickClick", "rightStickClick"], "for": 0.1 },
            { "at": 5.2, "hold": ["A"], "for": 0.1 },
            { "until": "allArrived", "timeout": 120 }
          ]
        })";
        Runner runner(platform::SessionFileReader::Parse(session, "bottleneck.json"), options);
        const RunReport run = runner.Run();
        ASSERT_TRUE(run.Succeeded()) << *run.error;
        ASSERT_EQ(run.characters.size(), 30U);
        ASSERT_EQ(run.destinations.size(), 1U);
        int crossed = 0;
        for (const RunReport::CharacterRecord& person : run.characters) {
            // Out at the exit, standing nearer to it than the gap is (3 m): through the gap.
            crossed +=
                person.arrived && HorizontalDistance(person.position, run.destinations[0]) < 2.9F ? 1 : 0;
        }
        std::cout << "figure: 0.8 m bottleneck in a session, " << (walking ? "walking" : "fleeing")
                  << ": people through: " << crossed << " (expected 30 of 30)" << std::endl;
        EXPECT_EQ(crossed, 30);
    }
}

}  // namespace
}  // namespace roomevac
