// Several starts of the real program saving into one data folder at the same time: every save that
// was reported done is on disk, reads back and has its anchor in the store.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "persistence/SaveData.h"
#include "platform/anchors/AnchorStoreFile.h"
#include "platform/storage/Json.h"
#include "platform/storage/TempDirectory.h"

extern char** environ;

namespace roomevac {
namespace {

const std::filesystem::path PROGRAM = ROOMEVAC_PROGRAM;
const std::string WROTE = "Wrote save-data to file: ";

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A session that saves the empty room `saves` times, each into a new file with a new anchor.
nlohmann::json SavingSession(int saves) {
    nlohmann::json steps = nlohmann::json::array();
    const auto at = [&](double time, nlohmann::json step) {
        step["at"] = std::round(time * 100.0) / 100.0;
        steps.push_back(std::move(step));
    };
    for (int i = 0; i < saves; ++i) {
        const double t = 1.0 + 2.6 * i;
        at(t, {{"ui", "UIManager.SetSaveLoadVisibility"}, {"value", true}});
        at(t + 0.1, {{"ui", "UIManager.OnToggleSaveLoadMode"}, {"value", false}});
        at(t + 0.2, {{"tip", {0.1 * (i % 5), 0.0, 1.0}}});
        at(t + 0.8, {{"hold", {"A"}}, {"for", 0.1}});
        // The anchor is saved a second after the press.
        at(t + 2.2, {{"ui", "fileNameDropdown"}, {"value", 0}});
        at(t + 2.3, {{"ui", "saveLoadContinueButton"}});
    }
    at(1.0 + 2.6 * saves, nlohmann::json::object());
    return {{"frameRate", 72}, {"settings", {{"GameManager.useZeroAsFloorHeight", true}}}, {"steps", steps}};
}

/// Starts `roomevac run` with these arguments; the process id.
pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::vector<std::string> owned{PROGRAM.string()};
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    for (std::string& each : owned) {
        argv.push_back(each.data());
    }
    argv.push_back(nullptr);
    // What the starts print is in their reports.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, PROGRAM.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    return spawned == 0 ? pid : -1;
}

struct Outcome {
    std::size_t reportedSaved = 0;  ///< Saves logged as written, over all starts.
    std::size_t told = 0;           ///< Error messages, over all starts.
};

/// Runs `starts` programs at once, each saving `saves` times into `dataDir`.
Outcome SaveAtOnce(const std::filesystem::path& dataDir, int starts, int saves) {
    const std::filesystem::path session =
        dataDir.parent_path() / (dataDir.filename().string() + "-session.json");
    std::ofstream(session) << SavingSession(saves).dump();
    std::vector<pid_t> running;
    std::vector<std::filesystem::path> reports;
    for (int i = 0; i < starts; ++i) {
        reports.push_back(session.string() + "-report" + std::to_string(i) + ".json");
        running.push_back(Spawn(
            {"run", session.string(), "--data-dir", dataDir.string(), "--report", reports.back().string()}));
        EXPECT_GT(running.back(), 0);
    }
    Outcome outcome;
    for (std::size_t i = 0; i < running.size(); ++i) {
        int status = 0;
        EXPECT_EQ(waitpid(running[i], &status, 0), running[i]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "start " << i << " ended with " << status;
        const nlohmann::json report = nlohmann::json::parse(ReadText(reports[i]));
        // A message shown again while it is still up is one message; the log has every save.
        for (const nlohmann::json& line : report.at("log")) {
            if (line.at("level") == "warning" && line.at("text").get<std::string>().starts_with(WROTE)) {
                ++outcome.reportedSaved;
            }
        }
        for (const nlohmann::json& message : report.at("messages")) {
            if (message.at("kind") == "error") {
                ++outcome.told;
                ADD_FAILURE() << "start " << i << " was told: " << message.at("text");
            }
        }
        std::filesystem::remove(reports[i]);
    }
    std::filesystem::remove(session);
    return outcome;
}

struct FolderContent {
    std::set<std::string> stored;      ///< UUIDs in the anchor store.
    std::set<std::string> referenced;  ///< UUIDs the save files refer to.
    std::size_t files = 0;
};

/// Reads the folder as the program would: every save file must parse and have its own anchor stored.
FolderContent ReadFolder(const std::filesystem::path& dataDir) {
    FolderContent content;
    const std::filesystem::path storePath = dataDir / "anchors.json";
    for (const platform::StoredAnchor& anchor :
         platform::AnchorStoreFile::Parse(ReadText(storePath), storePath.string())) {
        content.stored.insert(anchor.uuid.ToString());
    }
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        if (!name.starts_with("environment")) {
            continue;
        }
        ++content.files;
        const SaveData data =
            SaveData::FromJson(platform::ParseJson(ReadText(entry.path()), name, SaveData::MAX_DEPTH), name);
        EXPECT_TRUE(content.stored.contains(data.anchorUUID))
            << name << " lost its anchor " << data.anchorUUID;
        EXPECT_TRUE(content.referenced.insert(data.anchorUUID).second) << name << " shares its anchor";
    }
    return content;
}

class ConcurrentSaves : public ::testing::TestWithParam<int> {};

TEST_P(ConcurrentSaves, EverySaveReportedDoneIsOnDiskWithItsAnchor) {
    const int starts = GetParam();
    const int saves = 80 / starts;
    const platform::TempDirectory dataDir;

    const Outcome outcome = SaveAtOnce(dataDir.Path(), starts, saves);

    const FolderContent content = ReadFolder(dataDir.Path());
    EXPECT_EQ(outcome.told, 0U);
    EXPECT_EQ(outcome.reportedSaved, static_cast<std::size_t>(starts * saves));
    EXPECT_EQ(content.files, outcome.reportedSaved);
    // No anchor is left that no file needs.
    EXPECT_EQ(content.stored, content.referenced);
}

// Starts killed at any moment of their saving leave no damaged file, and the next start finds every
// file with its anchor and removes what the killed ones left behind.
TEST(InterruptedSaves, LeaveEveryFileLoadableAndTheNextStartTidiesTheRest) {
    const platform::TempDirectory dataDir;
    const std::filesystem::path session = dataDir.Path().string() + "-session.json";
    std::ofstream(session) << SavingSession(200).dump();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> milliseconds(20, 250);
    for (int kill = 0; kill < 12; ++kill) {
        const pid_t pid = Spawn({"run", session.string(), "--data-dir", dataDir.Path().string()});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    std::ofstream(session) << R"({ "steps": [ { "at": 0.1 } ] })";
    const pid_t next = Spawn({"run", session.string(), "--data-dir", dataDir.Path().string()});
    int status = 0;
    ASSERT_EQ(::waitpid(next, &status, 0), next);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::filesystem::remove(session);

    const FolderContent content = ReadFolder(dataDir.Path());
    EXPECT_GT(content.files, 0U);
    EXPECT_EQ(content.stored, content.referenced);
}

INSTANTIATE_TEST_SUITE_P(Starts, ConcurrentSaves, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& row) { return std::to_string(row.param); });

}  // namespace
}  // namespace roomevac
