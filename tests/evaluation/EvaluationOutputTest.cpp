#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "evaluation/Evaluation.h"
#include "evaluation/EvaluationError.h"
#include "evaluation/EvaluationPlots.h"
#include "persistence/SaveData.h"
#include "platform/storage/Json.h"
#include "platform/storage/TempDirectory.h"

namespace roomevac {
namespace {

const std::filesystem::path OPEN_ROOM =
    std::filesystem::path(ROOMEVAC_EVALUATION_FIXTURES) / "open_room.json";

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

int Rows(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM trajectory_data", -1, &statement, nullptr);
    const int rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

Evaluation::Options Options(const std::filesystem::path& out) {
    Evaluation::Options options;
    options.environment = OPEN_ROOM;
    options.fires = {{0.0F, 3.0F}};
    options.outputDir = out;
    return options;
}

// Every run gets its own trajectory file; a later evaluation with fewer runs leaves none of the
// earlier one's behind, and nothing of its staging folder.
TEST(EvaluationOutput, OneTrajectoryFilePerRunAndNothingOfAnEarlierEvaluationMixedIn) {
    const platform::TempDirectory folder;
    const std::filesystem::path out = folder.Path() / "out";
    Evaluation::Options options = Options(out);
    options.runs = 3;
    options.seed = 4;
    const std::vector<EvaluatedRun> runs = Evaluation::Run(options);
    EXPECT_EQ(Names(out), (std::set<std::string>{"summary.json", "people.csv", "trajectories.sqlite",
                                                 "trajectories-seed5.sqlite", "trajectories-seed6.sqlite",
                                                 "egress.png", "paths.png"}));
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::size_t samples = 0;
        for (const PersonResult& person : runs[r].results.people) {
            samples += person.trajectory.size();
        }
        EXPECT_EQ(Rows(out / Evaluation::RunTrajectoryFile(r, runs[r].seed)), static_cast<int>(samples)) << r;
    }

    options.runs = 1;
    (void)Evaluation::Run(options);
    EXPECT_EQ(Names(out), (std::set<std::string>{"summary.json", "people.csv", "trajectories.sqlite",
                                                 "egress.png", "paths.png"}));
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"out"});
}

/// Files may grow to `bytes` at most while this lives: a write beyond fails as on a full disk.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) : previousHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit lowered = previous;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int);
};

// A write that fails part way (the disk is full) leaves the previous evaluation as it was, whole.
TEST(EvaluationOutput, FailedWriteLeavesThePreviousEvaluationWhole) {
    const platform::TempDirectory folder;
    const std::filesystem::path out = folder.Path() / "out";
    Evaluation::Options options = Options(out);
    options.runs = 2;
    (void)Evaluation::Run(options);
    std::map<std::string, std::string> before;
    for (const std::string& name : Names(out)) {
        before[name] = ReadText(out / name);
    }

    options.seed = 7;
    options.runs = 1;
    {
        const ScopedFileSizeLimit full(4096);
        EXPECT_THROW((void)Evaluation::Run(options), EvaluationError);
    }
    std::map<std::string, std::string> after;
    for (const std::string& name : Names(out)) {
        after[name] = ReadText(out / name);
    }
    EXPECT_TRUE(after == before) << "the output folder changed";
}

// Links planted under the names a writer might use are replaced, never written through.
TEST(EvaluationOutput, LinksInTheOutputFolderAreNotWrittenThrough) {
    const platform::TempDirectory folder;
    const std::filesystem::path out = folder.Path() / "out";
    const std::filesystem::path victim = folder.Path() / "victim";
    std::filesystem::create_directories(out);
    std::ofstream(victim) << "keep";
    for (const char* name :
         {"egress.png.part", "paths.png.part", "trajectories.sqlite.part", "summary.json"}) {
        std::filesystem::create_symlink(victim, out / name);
    }
    (void)Evaluation::Run(Options(out));
    EXPECT_EQ(ReadText(victim), "keep");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out / "summary.json")));
}

// An output folder that cannot be made is found before the first run, and nothing is left.
TEST(EvaluationOutput, FolderThatCannotBeMadeIsFoundBeforeAnyRun) {
    const platform::TempDirectory folder;
    std::ofstream(folder.Path() / "file") << "x";
    Evaluation::Options options = Options(folder.Path() / "file" / "out");
    int progress = 0;
    options.progress = [&progress](const Evaluation::Progress&) { ++progress; };
    EXPECT_THROW((void)Evaluation::Run(options), EvaluationError);
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"file"});
}

// The fires and arcades saved with the environment are its scenario: without --fire they are used.
TEST(EvaluationOutput, FiresSavedWithTheEnvironmentAreUsedUnlessOthersAreGiven) {
    const platform::TempDirectory folder;
    SaveData data = SaveData::FromJson(platform::ParseJson(ReadText(OPEN_ROOM)), "open_room");
    data.fires = {{0.0F, 0.0F, 3.0F}};
    ObstacleData arcade;
    arcade.localPos = {0.0F, 0.0F, -3.0F};
    data.arcadeData = {arcade};
    const std::filesystem::path file = folder.Path() / "environment0.json";
    std::ofstream(file) << platform::DumpCompact(data.ToJson());
    // Older readers skip the new members; this one reads them back.
    EXPECT_EQ(SaveData::FromJson(platform::ParseJson(ReadText(file)), "again"), data);

    Evaluation::Options options = Options(folder.Path() / "out");
    options.environment = file;
    options.fires.clear();
    const EvaluatedRun saved = Evaluation::Run(options).front();
    ASSERT_EQ(saved.fires.size(), 1U);
    EXPECT_EQ(saved.fires[0], (platform::Vec2{0.0F, 3.0F}));
    EXPECT_EQ(saved.obstacles.size(), 2U);  // the box and the arcade

    options.fires = {{5.0F, 5.0F}};
    EXPECT_EQ(Evaluation::Run(options).front().fires, options.fires);
}

// The paths picture's grid has a bounded number of lines however far apart what it shows lies.
TEST(EvaluationOutput, PathsPictureOfAHugeExtentIsDrawn) {
    const platform::TempDirectory folder;
    EvaluatedRun run;
    run.walkableMin = {-10.0F, -10.0F};
    run.walkableMax = {10.0F, 10.0F};
    run.fires = {{1e30F, 1e30F}, {-1e30F, 0.0F}};
    EvaluationPlots::WritePaths(run, folder.Path() / "paths.png");
    EXPECT_GT(std::filesystem::file_size(folder.Path() / "paths.png"), 0U);
}

}  // namespace
}  // namespace roomevac
