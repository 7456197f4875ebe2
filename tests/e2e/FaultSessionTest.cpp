#include "app/runner/Runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/storage/TempDirectory.h"

namespace roomevac {
namespace {

const std::filesystem::path SESSIONS = ROOMEVAC_E2E_SESSIONS;
const std::string ANCHOR_NOT_SAVED =
    "The spatial anchor with the following UUID could not be saved to local storage: ";
const std::string NOT_WRITTEN = "Couldn't write the save file: Cannot write ";

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FaultRow {
    const char* session;
    std::string message;        ///< The error message shown begins with this.
    std::string messageHas;     ///< ... and holds this.
    float notBefore = 0.0F;     ///< Game time before which it must not come (a time-out).
    std::size_t obstaclesLeft;  ///< Obstacles in the room at the end.
    bool orphanAnchor = false;  ///< The store keeps the new anchor (it could not be erased).
};

void PrintTo(const FaultRow& row, std::ostream* out) {
    *out << row.session;
}

class FaultSession : public ::testing::TestWithParam<FaultRow> {};

// Each row of the save/load failure table and each storage fault, played as a user meets it after a
// save made in an earlier start: the message, the room and the files.
TEST_P(FaultSession, IsToldAndLeavesTheSavedFilesAsTheyWere) {
    const FaultRow& row = GetParam();
    const platform::TempDirectory dataDir;
    RunOptions options;
    options.dataDir = dataDir.Path();
    const RunReport saved = Runner::RunFile(SESSIONS / "save_environment.json", options);
    ASSERT_FALSE(saved.error.has_value()) << *saved.error;
    const std::filesystem::path file = dataDir.Path() / "environment0.json";
    if (std::string(row.session) == "load_damaged_file.json") {
        std::string text = ReadText(file);
        const std::string unit = R"("localRot":{"x":0.0,"y":0.0,"z":0.0,"w":1.0})";
        ASSERT_NE(text.find(unit), std::string::npos);
        text.replace(text.find(unit), unit.size(), R"("localRot":{"x":0.0,"y":0.0,"z":0.0,"w":0.0})");
        std::ofstream(file, std::ios::binary) << text;
    }
    const std::string fileBefore = ReadText(file);
    const std::string storeBefore = ReadText(dataDir.Path() / "anchors.json");

    const RunReport report = Runner::RunFile(SESSIONS / "faults" / row.session, options);

    ASSERT_FALSE(report.error.has_value()) << *report.error;
    std::vector<RunReport::Message> errors;
    for (const RunReport::Message& message : report.messages) {
        EXPECT_NE(message.kind, "success") << message.text;
        if (message.kind == "error") {
            errors.push_back(message);
        }
    }
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0].text.rfind(row.message, 0), 0U) << errors[0].text;
    EXPECT_NE(errors[0].text.find(row.messageHas), std::string::npos) << errors[0].text;
    EXPECT_GE(errors[0].time, row.notBefore);
    // Saves start in an empty room; a failed load leaves the room cleared, a refused file leaves it.
    EXPECT_EQ(report.obstacles.size(), row.obstaclesLeft);

    EXPECT_EQ(ReadText(file), fileBefore);
    // No partial or temporary file, no new save file.
    EXPECT_EQ(report.saveFiles, (std::vector<std::string>{"anchors.json", "environment0.json"}));
    if (row.orphanAnchor) {
        EXPECT_NE(ReadText(dataDir.Path() / "anchors.json"), storeBefore);
        const bool told =
            std::any_of(report.log.begin(), report.log.end(), [](const RunReport::LogLine& line) {
                return line.level == "error" &&
                       line.text.find("could not be erased from local storage: ") != std::string::npos;
            });
        EXPECT_TRUE(told);
    } else {
        EXPECT_EQ(ReadText(dataDir.Path() / "anchors.json"), storeBefore);
    }
}

const std::string FILE_NAME = "/environment0.json";

INSTANTIATE_TEST_SUITE_P(
    Rows, FaultSession,
    ::testing::Values(
        // Each anchor failure says why after the UUID.
        FaultRow{"anchor_save_fails.json", ANCHOR_NOT_SAVED, ": the anchor service failed", 0.0F, 0},
        // Pressed at 2.1 s, saved after the 1 s delay, failing 2 s later.
        FaultRow{"anchor_save_times_out.json", ANCHOR_NOT_SAVED,
                 ": the anchor service did not answer in time", 5.0F, 0},
        FaultRow{"anchor_create_fails.json", ANCHOR_NOT_SAVED, ": the anchor was never made", 0.0F, 0},
        FaultRow{"storage_read_only.json", ANCHOR_NOT_SAVED,
                 "anchors.json: cannot create a temporary file: Read-only file system", 0.0F, 0},
        FaultRow{"storage_full.json", NOT_WRITTEN, FILE_NAME + ": No space left on device", 0.0F, 0},
        FaultRow{"storage_write_fails_half_way.json", NOT_WRITTEN, FILE_NAME + ": Input/output error", 0.0F,
                 0},
        // Erasing fails too: the anchor stays, and the log says which.
        FaultRow{"anchor_erase_fails.json", NOT_WRITTEN, FILE_NAME + ": No space left on device", 0.0F, 0,
                 true},
        FaultRow{"load_request_refused.json", "Couldn't load spatial anchor from the local storage!", "",
                 0.0F, 0},
        FaultRow{
            "load_anchor_not_found.json",
            "The spatial anchor with the UUID from the save file could not be found in the local storage!",
            "", 0.0F, 0},
        FaultRow{
            "load_times_out.json",
            "The spatial anchor with the UUID from the save file could not be found in the local storage!",
            "", 3.3F, 0},
        FaultRow{"localize_fails.json",
                 "The spatial anchor with the UUID from the save file could not be localized!", "", 0.0F, 0},
        FaultRow{"localize_times_out.json",
                 "The spatial anchor with the UUID from the save file could not be localized!", "", 3.3F, 0},
        // The obstacle built in this start stays: the damaged file is refused before the room is cleared.
        FaultRow{"load_damaged_file.json",
                 "Couldn't load the save file: ", "obstacleData[0].localRot: expected a rotation", 0.0F, 1}),
    [](const ::testing::TestParamInfo<FaultRow>& row) {
        std::string name = row.param.session;
        name = name.substr(0, name.find('.'));
        std::erase(name, '_');
        return name;
    });

}  // namespace
}  // namespace roomevac
