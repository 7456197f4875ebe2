// How the save files and the anchor store of one data folder hold up over long use and when storage
// fails: the store stays as small as the files need and every file stays loadable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "persistence/SaveLoadManager.h"
#include "platform/anchors/AnchorStoreFile.h"
#include "platform/anchors/Uuid.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/Json.h"
#include "platform/storage/TempDirectory.h"
#include "support/TestRoom.h"

namespace roomevac::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

const platform::Vec3 ANCHOR_SPOT{1.0F, 0.0F, 2.0F};
const std::string ANCHOR_NOT_SAVED =
    "The spatial anchor with the following UUID could not be saved to local storage: ";

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<platform::StoredAnchor> ReadStore(const std::filesystem::path& dataDir) {
    const std::filesystem::path store = dataDir / platform::LocalAnchorService::STORE_FILE_NAME;
    return platform::AnchorStoreFile::Parse(ReadText(store), store.string());
}

std::vector<platform::StoredAnchor> MadeUpAnchors(std::size_t count) {
    std::vector<platform::StoredAnchor> anchors;
    for (std::size_t i = 0; i < count; ++i) {
        anchors.push_back(
            {platform::Uuid::Generate(), {{static_cast<float>(i), 0.0F, 0.0F}, platform::Quat::Identity()}});
    }
    return anchors;
}

void WriteStore(const std::filesystem::path& dataDir, const std::vector<platform::StoredAnchor>& anchors) {
    std::ofstream(dataDir / platform::LocalAnchorService::STORE_FILE_NAME, std::ios::binary)
        << platform::AnchorStoreFile::Write(anchors);
}

/// Memory-backed where there is such a folder: thousands of flushed saves then take no disk time.
std::filesystem::path FastTemporaryFolder() {
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                            : std::filesystem::temp_directory_path();
}

class SaveStorageTest : public ::testing::Test {
protected:
    platform::TempDirectory dataDir{FastTemporaryFolder()};
    std::unique_ptr<TestRoom> start = NewStart();

    [[nodiscard]] std::unique_ptr<TestRoom> NewStart() const {
        auto made =
            std::make_unique<TestRoom>(TestRoomOptions::SaveLoad(dataDir.Path(), platform::TrackingOrigin{}));
        made->saveLoad->spatialAnchorSaveDelay = 0.0F;
        return made;
    }
    TestRoom& S() { return *start; }

    /// `obstacles` obstacles in a row, saved with a new anchor into `file` (or a new file).
    void SaveRoom(int obstacles, const std::string& file) {
        S().obstacles->RemoveAllObstaclesAndArcades();
        S().Tick();
        for (int i = 0; i < obstacles; ++i) {
            S().obstacles->RecreateObstacle({static_cast<float>(i), 0.0F, 3.0F}, platform::Quat::Identity(),
                                            {0.5F, 0.5F, 0.5F});
        }
        S().SaveAnchorAt(ANCHOR_SPOT);
        S().successPanel->SetActive(false);
        S().saveLoad->SaveData(file);
    }

    /// Loads `file` in `into` and waits for its content; the number of obstacles rebuilt.
    static std::size_t LoadRoom(TestRoom& into, const std::string& file) {
        into.ui->SetSaveLoadVisibility(true);
        into.saveLoad->LoadData(file);
        into.Tick(4);
        return into.obstacles->GetObstacles().size();
    }
};

// Overwriting a file used to leave its old anchor behind, so that after 4096 saves the store was
// refused and every room with it. Far more saves than that leave one anchor per file.
TEST_F(SaveStorageTest, SavingPastTheStoreLimitKeepsOneAnchorPerFileAndEveryFileLoads) {
    constexpr int FILES = 3;
    // Past the old limit in the plain build; the sanitizers' build runs the same path, fewer times, as
    // each save costs it some thirty times as much.
    constexpr int SAVES = SANITIZED ? 300 : static_cast<int>(platform::AnchorStoreFile::MAX_ANCHORS) + 200;
    for (int i = 0; i < SAVES; ++i) {
        const std::string file = i < FILES ? SaveLoadManager::CREATE_NEW_FILE
                                           : "/environment" + std::to_string(i % FILES) + ".json";
        SaveRoom(1 + i % FILES, file);
        ASSERT_TRUE(S().SuccessShown()) << "save " << i << ": " << S().errorText->text;
    }

    const std::vector<platform::StoredAnchor> stored = ReadStore(dataDir.Path());
    EXPECT_EQ(stored.size(), static_cast<std::size_t>(FILES));
    EXPECT_EQ(S().saveLoad->GetExistingSaveFileNames().size(), static_cast<std::size_t>(FILES));
    start.reset();
    start = NewStart();
    for (int file = 0; file < FILES; ++file) {
        EXPECT_EQ(LoadRoom(S(), "/environment" + std::to_string(file) + ".json"),
                  static_cast<std::size_t>(1 + file))
            << S().errorText->text;
    }
}

// Anchors of saves that never got their file (a crash, a cancelled page) go at the next start, unless
// another start that may still write its file uses the folder; an anchor any save file names stays,
// even in a file that no longer reads.
TEST_F(SaveStorageTest, StartAloneRemovesTheAnchorsNoSaveFileRefersTo) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build runs as one page: its file locks (flock) hold no other start off";
#endif
    SaveRoom(1, SaveLoadManager::CREATE_NEW_FILE);
    SaveRoom(2, SaveLoadManager::CREATE_NEW_FILE);
    std::string damaged = ReadText(dataDir.Path() / "environment1.json");
    damaged.resize(damaged.size() - 2);
    std::ofstream(dataDir.Path() / "environment1.json", std::ios::binary) << damaged;
    std::vector<platform::StoredAnchor> stored = ReadStore(dataDir.Path());
    ASSERT_EQ(stored.size(), 2U);
    const std::vector<platform::StoredAnchor> orphans = MadeUpAnchors(5);
    stored.insert(stored.end(), orphans.begin(), orphans.end());
    WriteStore(dataDir.Path(), stored);

    // Other starts are using the folder: nothing goes.
    std::unique_ptr<TestRoom> second = NewStart();
    EXPECT_EQ(ReadStore(dataDir.Path()).size(), 7U);
    start.reset();
    std::unique_ptr<TestRoom> third = NewStart();
    EXPECT_EQ(ReadStore(dataDir.Path()).size(), 7U) << "the second start is still there";

    second.reset();
    third.reset();
    start = NewStart();
    EXPECT_EQ(ReadStore(dataDir.Path()), (std::vector<platform::StoredAnchor>{stored[0], stored[1]}));
    EXPECT_EQ(LoadRoom(S(), "/environment0.json"), 1U) << S().errorText->text;
}

// When a save file cannot be read at all, which anchors it needs is unknown: every anchor stays.
TEST_F(SaveStorageTest, StartKeepsEveryAnchorWhenASaveFileCannotBeRead) {
    SaveRoom(1, SaveLoadManager::CREATE_NEW_FILE);
    std::vector<platform::StoredAnchor> stored = ReadStore(dataDir.Path());
    const std::vector<platform::StoredAnchor> unknown = MadeUpAnchors(2);
    stored.insert(stored.end(), unknown.begin(), unknown.end());
    WriteStore(dataDir.Path(), stored);
    std::ofstream(dataDir.Path() / "environment_backup.json", std::ios::binary)
        << std::string(SaveData::MAX_FILE_BYTES + 1, ' ');

    start.reset();
    start = NewStart();

    EXPECT_EQ(ReadStore(dataDir.Path()), stored);
}

// Taking a new anchor spot gives up the anchor of the last one unless a file refers to it.
TEST_F(SaveStorageTest, AnchorOfASpotGivenUpGoesUnlessAFileRefersToIt) {
    SaveRoom(1, SaveLoadManager::CREATE_NEW_FILE);
    const platform::Uuid saved = S().saveLoad->spatialAnchor->GetUuid();
    S().SaveAnchorAt(ANCHOR_SPOT);
    const platform::Uuid abandoned = S().saveLoad->spatialAnchor->GetUuid();
    S().SaveAnchorAt({0.0F, 0.0F, 1.0F});
    const platform::Uuid current = S().saveLoad->spatialAnchor->GetUuid();

    std::vector<platform::Uuid> stored;
    for (const platform::StoredAnchor& anchor : ReadStore(dataDir.Path())) {
        stored.push_back(anchor.uuid);
    }
    EXPECT_EQ(stored, (std::vector<platform::Uuid>{saved, current}));
    EXPECT_NE(abandoned, current);
}

// The store may hold MAX_ANCHORS anchors. A save that would pass it is refused and told, and the
// store, with every room it places, stays readable.
TEST_F(SaveStorageTest, AnchorThatWouldOverfillTheStoreIsRefusedAndOtherRoomsStillLoad) {
    SaveRoom(2, SaveLoadManager::CREATE_NEW_FILE);
    std::vector<platform::StoredAnchor> stored = ReadStore(dataDir.Path());
    const std::vector<platform::StoredAnchor> others =
        MadeUpAnchors(platform::AnchorStoreFile::MAX_ANCHORS - 1);
    stored.insert(stored.end(), others.begin(), others.end());
    WriteStore(dataDir.Path(), stored);
    const std::string storeBefore = ReadText(dataDir.Path() / platform::LocalAnchorService::STORE_FILE_NAME);

    S().SaveAnchorAt(ANCHOR_SPOT);

    const std::string uuid = S().saveLoad->spatialAnchor->GetUuid().ToString();
    EXPECT_EQ(S().errorText->text,
              ANCHOR_NOT_SAVED + uuid + ": Cannot write " + S().DataPath() +
                  "/anchors.json: it would hold 4097 anchors, more than the 4096 it may hold");
    EXPECT_FALSE(S().continueButton->interactable);
    EXPECT_EQ(ReadText(dataDir.Path() / platform::LocalAnchorService::STORE_FILE_NAME), storeBefore);
    start.reset();
    start = NewStart();
    EXPECT_EQ(LoadRoom(S(), "/environment0.json"), 2U) << S().errorText->text;
}

struct StoreFaultCase {
    const char* name;
    std::function<void(const std::filesystem::path& dataDir)> fail;
    std::string reason;  ///< What the message says after the UUID.
};

void PrintTo(const StoreFaultCase& row, std::ostream* out) {
    *out << row.name;
}

class StoreFault : public SaveStorageTest, public ::testing::WithParamInterface<StoreFaultCase> {
protected:
    ~StoreFault() override {
        platform::FileStore::SetWriteFault(dataDir.Path(), platform::FileStore::WriteFault::none);
    }
};

// The anchor store cannot be written: the message gives the system's reason after its own text, and
// the files already saved are left as they were.
TEST_P(StoreFault, AnchorSaveTellsWhy) {
    SaveRoom(1, SaveLoadManager::CREATE_NEW_FILE);
    const std::string file = ReadText(dataDir.Path() / "environment0.json");
    GetParam().fail(dataDir.Path());

    S().SaveAnchorAt(ANCHOR_SPOT);

    const std::string uuid = S().saveLoad->spatialAnchor->GetUuid().ToString();
    const std::string shown = S().errorText->text;
    EXPECT_TRUE(S().errorPanel->IsActiveSelf());
    EXPECT_EQ(shown.rfind(ANCHOR_NOT_SAVED + uuid + ": ", 0), 0U) << shown;
    EXPECT_NE(shown.find(S().DataPath()), std::string::npos) << shown;
    EXPECT_NE(shown.find(GetParam().reason, ANCHOR_NOT_SAVED.size()), std::string::npos) << shown;
    EXPECT_FALSE(S().continueButton->interactable);
    if (std::filesystem::exists(dataDir.Path() / "environment0.json")) {
        EXPECT_EQ(ReadText(dataDir.Path() / "environment0.json"), file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Storage, StoreFault,
    ::testing::Values(
        StoreFaultCase{"Full",
                       [](const std::filesystem::path& dir) {
                           platform::FileStore::SetWriteFault(dir, platform::FileStore::WriteFault::full,
                                                              "anchors");
                       },
                       "No space left on device"},
        StoreFaultCase{"ReadOnly",
                       [](const std::filesystem::path& dir) {
                           platform::FileStore::SetWriteFault(dir, platform::FileStore::WriteFault::readOnly,
                                                              "anchors");
                       },
                       "Read-only file system"},
        // The folder is removed while the application runs (an unmounted card, a cleaned folder).
        StoreFaultCase{"FolderGone",
                       [](const std::filesystem::path& dir) { std::filesystem::remove_all(dir); },
                       "No such file or directory"},
        // A store damaged by hand is left alone rather than replaced.
        StoreFaultCase{"StoreUnreadable",
                       [](const std::filesystem::path& dir) {
                           std::ofstream(dir / platform::LocalAnchorService::STORE_FILE_NAME)
                               << "{\"anchors\":[";
                       },
                       "anchors.json: parse error at line 1, column 13"}),
    [](const ::testing::TestParamInfo<StoreFaultCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace roomevac::testing
