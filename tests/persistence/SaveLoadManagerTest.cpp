/*
 * Drives the save and load flow of a TestRoom whose data directory is a fresh temporary folder,
 * and checks the files, the anchor store, the log, the panels and the placed content.
 * SaveLoadManagerTest is the shared fixture; the parameterised fixtures add a parameter to it.
 * Saving tests build content, set an anchor at the controller tip and then write the file, in that
 * order, since a save without an anchor is refused. Loading tests use a file from such a save or a
 * hand-written one, and one replaces the room to act as a second start.
 */
#include "persistence/SaveLoadManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/anchors/AnchorPose.h"
#include "platform/scene/Log.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/Json.h"
#include "platform/storage/TempDirectory.h"
#include "support/TestRoom.h"

namespace roomevac::testing {
namespace {

using platform::TempDirectory;

constexpr float POSITION_TOLERANCE = 1e-4F;
constexpr float ANGLE_TOLERANCE = 0.01F;  // degrees
const platform::Vec3 ANCHOR_SPOT{1.0F, 0.0F, 2.0F};
const char* const FIRST_FILE = "/environment0.json";

// Binary mode keeps the bytes as they are on disk, so texts can be compared exactly. A file that
// cannot be opened reads as an empty string, not as a failure.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the caller goes on. An existing file is replaced.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

/// The files of the data directory but for the two lock files every start keeps there.
std::vector<std::string> ListFiles(const std::filesystem::path& directory) {
    std::vector<std::string> names = platform::FileStore::ListFiles(directory);
    std::erase_if(names, [](const std::string& name) {
        return name == platform::DataFolderLock::LOCK_FILE_NAME ||
               name == platform::DataFolderPresence::LOCK_FILE_NAME;
    });
    return names;
}

// Compares the distance between the points, so the tolerance bounds the whole offset and not each
// coordinate by itself.
void ExpectNear(const platform::Vec3& actual, const platform::Vec3& expected,
                float tolerance = POSITION_TOLERANCE) {
    EXPECT_LT(platform::Vec3::Distance(actual, expected), tolerance) << actual << " is not " << expected;
}

void ExpectNear(const platform::Quat& actual, const platform::Quat& expected) {
    EXPECT_LT(platform::Quat::Angle(actual, expected), ANGLE_TOLERANCE) << actual << " is not " << expected;
}

// Keeps the order of the handles, since callers pair the nodes by index with records, poses or
// scales collected in that order.
std::vector<platform::Node*> Nodes(const std::vector<platform::NodeHandle>& handles) {
    std::vector<platform::Node*> nodes;
    for (const platform::NodeHandle& handle : handles) {
        nodes.push_back(handle.Get());
    }
    return nodes;
}

// Holds one running room with its own data directory and a log sink that captures its messages.
// The order of the members matters: the directory and the log scope exist before the room is
// built, so that messages from its start are captured too, and on the way out the room is
// destroyed first, while its directory and log are still there.
class SaveLoadManagerTest : public ::testing::Test {
protected:
    TempDirectory dataDir;
    std::shared_ptr<platform::CaptureLogSink> log = std::make_shared<platform::CaptureLogSink>();
    platform::ScopedLogSink logScope{log};
    // The first start uses a default tracking origin; a test that needs another start resets this
    // pointer and builds a new room on the same directory.
    std::unique_ptr<TestRoom> start =
        std::make_unique<TestRoom>(TestRoomOptions::SaveLoad(dataDir.Path(), platform::TrackingOrigin{}));

    // Looks the room up through start at each call, so it follows a test that replaces the room.
    // It must not be called between start.reset() and the next make_unique, when the pointer is
    // null.
    TestRoom& S() { return *start; }

    /// Two obstacles, two characters and two destinations, placed as the load flow would place them.
    void BuildEnvironment() {
        // Everything lies at y = 0, and the positions, rotations and scales differ between entries
        // of a kind, so a swapped or dropped value shows in the comparisons.
        S().obstacles->RecreateObstacle({1.5F, 0.0F, 1.0F}, platform::Quat::Euler(0.0F, 20.0F, 0.0F),
                                        {2.0F, 0.8F, 1.0F});
        S().obstacles->RecreateObstacle({-1.0F, 0.0F, 3.0F}, platform::Quat::Euler(0.0F, -45.0F, 0.0F),
                                        {1.0F, 1.2F, 0.5F});
        S().characters->RecreateCharacter({-1.5F, 0.0F, 1.0F}, platform::Quat::Euler(0.0F, 90.0F, 0.0F),
                                          {1.0F, 1.0F, 1.0F});
        S().characters->RecreateCharacter({1.5F, 0.0F, 2.5F}, platform::Quat::Euler(0.0F, 180.0F, 0.0F),
                                          {1.1F, 1.1F, 1.1F});
        S().characters->AddDestination({3.0F, 0.0F, 2.0F}, false);
        S().characters->AddDestination({-2.0F, 0.0F, 4.0F}, false);
        S().Tick(2);
    }

    /// Builds the environment and saves it with an anchor at ANCHOR_SPOT into FIRST_FILE.
    void SaveEnvironment() {
        BuildEnvironment();
        // SaveData refuses to write without a saved anchor, so this has to come first.
        S().SaveAnchorAt(ANCHOR_SPOT);
        S().saveLoad->SaveData(SaveLoadManager::CREATE_NEW_FILE);
        // A failed ASSERT leaves this helper only; the calling test still goes on.
        ASSERT_TRUE(std::filesystem::is_regular_file(dataDir.Path() / "environment0.json"));
    }

    [[nodiscard]] bool Logged(platform::Log::Level level, const std::string& text) const {
        return log->Contains(level, text);
    }
    [[nodiscard]] bool LoggedErrorContaining(const std::string& part) const {
        for (const auto& entry : log->Entries()) {
            if (entry.level == platform::Log::Level::error && entry.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Closed means that all three hold: the save/load page is hidden, the main settings page is
    // back, and the manager no longer reports work in progress.
    [[nodiscard]] bool PageClosed() const {
        return !start->saveLoadPage->IsActiveSelf() && start->mainSettingsPage->IsActiveSelf() &&
               !start->saveLoad->GetInProgress();
    }
    [[nodiscard]] bool EnvironmentEmpty() const {
        return start->obstacles->GetObstacles().empty() && start->characters->GetCharacters().empty() &&
               start->characters->GetCurrentDestinations().empty();
    }
};

// ---- Save file names --------------------------------------------------------------------------------

struct FileNamesCase {
    const char* name;
    std::vector<std::string> files;        ///< Files made in the data directory.
    std::vector<std::string> directories;  ///< Subdirectories made in it.
    // Expected names, each with a leading "/", in the order they are returned.
    std::vector<std::string> listed;
    std::string newName;
};

void PrintTo(const FileNamesCase& row, std::ostream* out) {
    *out << row.name;
}

// Uses WithParamInterface because the fixture already derives from ::testing::Test, which
// TestWithParam would bring in a second time.
class SaveFileNames : public SaveLoadManagerTest, public ::testing::WithParamInterface<FileNamesCase> {};

TEST_P(SaveFileNames, ListFilesBeginningWithEnvironmentAndNumberTheNextFreeOne) {
    // "{}" is no valid save file, yet such files are expected in the list: what counts there is
    // the name, whatever the content is.
    for (const std::string& file : GetParam().files) {
        WriteText(dataDir.Path() / file, "{}");
    }
    for (const std::string& directory : GetParam().directories) {
        std::filesystem::create_directory(dataDir.Path() / directory);
    }
    EXPECT_EQ(S().saveLoad->GetExistingSaveFileNames(), GetParam().listed);
    EXPECT_EQ(S().saveLoad->GetNewFileName(), GetParam().newName);
}

// The new number starts at the count of listed files and rises until it is free. In OnlyTheSecond
// one file is listed, so the search starts at 1, finds it taken and ends at 2, although 0 is free.
// In OtherNames one name is listed and environment1.json is free, so 1 is used at once.
INSTANTIATE_TEST_SUITE_P(
    Directory, SaveFileNames,
    ::testing::Values(
        FileNamesCase{"Empty", {}, {}, {}, "/environment0.json"},
        FileNamesCase{"ThreeNumbered",
                      {"environment0.json", "environment1.json", "environment2.json"},
                      {},
                      {"/environment0.json", "/environment1.json", "/environment2.json"},
                      "/environment3.json"},
        FileNamesCase{
            "OnlyTheSecond", {"environment1.json"}, {}, {"/environment1.json"}, "/environment2.json"},
        // Any name beginning with "environment" counts, case-sensitively; directories do not.
        FileNamesCase{"OtherNames",
                      {"environment_old.txt", "Environment5.json", "anchors.json"},
                      {"environment9.json"},
                      {"/environment_old.txt"},
                      "/environment1.json"},
        // The count is only where the search starts: taken numbers are skipped.
        FileNamesCase{"TakenStartNumber",
                      {"environment0.json", "environment2.json"},
                      {},
                      {"/environment0.json", "/environment2.json"},
                      "/environment3.json"}),
    [](const ::testing::TestParamInfo<FileNamesCase>& row) { return std::string(row.param.name); });

// ---- Saving -----------------------------------------------------------------------------------------

TEST_F(SaveLoadManagerTest, SavingAnchorsTheContentAtTheTipAndWritesItRelativeToTheAnchoredNode) {
    EXPECT_EQ(S().saveLoad->persistentPath, dataDir.Path().string());
    // A turned and scaled anchored node: destinations go through its whole transform.
    S().saveLoadParent->SetRotation(platform::Quat::Euler(0.0F, 90.0F, 0.0F));
    S().saveLoadParent->SetLocalScale({2.0F, 2.0F, 2.0F});
    BuildEnvironment();
    // Taken before the anchor is set, in the order in which the records are later compared with
    // them.
    const std::vector<platform::Node*> obstacles = S().obstacles->GetObstacles();
    const std::vector<platform::Node*> characters = Nodes(S().characters->GetCharacters());
    // World positions before the anchoring, which moves the anchored node and must leave its
    // content in place.
    const platform::Vec3 obstacleWorld = obstacles[1]->GetPosition();
    const platform::Vec3 characterWorld = characters[0]->GetPosition();

    S().ui->SetSaveLoadVisibility(true);
    S().ui->OnToggleSaveLoadMode(false);
    // Continuing stays blocked until the anchor has been saved; the same button is checked again
    // after the wait.
    EXPECT_FALSE(S().continueButton->interactable);
    // Emptied so that the text checked after the press can only come from the press.
    S().statusText->text.clear();
    S().hmd->PlaceTip(HMD::RIGHT_CONTROLLER, ANCHOR_SPOT);
    S().saveLoad->HandleAlignmentInput(HMD::RIGHT_CONTROLLER);

    ExpectNear(S().saveLoadParent->GetPosition(), ANCHOR_SPOT);
    for (platform::Node* parent : {S().obstacleParent, S().characterParent, S().ghostParent}) {
        EXPECT_EQ(parent->GetParent(), S().saveLoadParent);
    }
    ExpectNear(obstacles[1]->GetPosition(), obstacleWorld);
    ExpectNear(characters[0]->GetPosition(), characterWorld);
    EXPECT_TRUE(S().anchorMarker->IsActiveSelf());
    ExpectNear(S().anchorMarker->GetPosition(), ANCHOR_SPOT);
    EXPECT_EQ(S().statusText->text, "Set room anchor position");
    EXPECT_EQ(S().game->lastInteraction, S().scene.GetTime());

    // The press creates the anchor, but it is saved only after this delay; the two further frames
    // let the request and its answer through.
    S().TickSeconds(S().saveLoad->spatialAnchorSaveDelay);
    S().Tick(2);
    ASSERT_NE(S().saveLoad->spatialAnchor.Get(), nullptr);
    const std::string uuid = S().saveLoad->spatialAnchor->GetUuid().ToString();
    EXPECT_TRUE(
        Logged(platform::Log::Level::warning,
               "Successfully saved spatial anchor with the following UUID to local storage: " + uuid));
    EXPECT_EQ(S().statusText->text, "Room anchor\nDone, use menu to continue");
    EXPECT_TRUE(S().continueButton->interactable);

    S().saveLoad->SaveData(SaveLoadManager::CREATE_NEW_FILE);
    EXPECT_TRUE(Logged(platform::Log::Level::warning,
                       "Wrote save-data to file: " + dataDir.Path().string() + "/environment0.json"));
    EXPECT_TRUE(S().SuccessShown());
    EXPECT_EQ(S().successText->text, "Successfully created a save file!");
    EXPECT_FALSE(S().saveLoad->GetInProgress());
    EXPECT_FALSE(S().anchorMarker->IsActiveSelf());

    const SaveData read = S().saveLoad->ReadSaveFile(FIRST_FILE);
    EXPECT_EQ(read.anchorUUID, uuid);
    ASSERT_EQ(read.obstacleData.size(), 2U);
    ASSERT_EQ(read.characterData.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        // A record built from the live node equals the one read, so no digit is lost on the way
        // through the file.
        EXPECT_EQ(read.obstacleData[i], ObstacleData(*obstacles[i]));
        EXPECT_EQ(read.characterData[i], CharacterData(*characters[i]));
    }
    EXPECT_EQ(read.obstacleParentData, ParentData(*S().obstacleParent));
    EXPECT_EQ(read.characterParentData, ParentData(*S().characterParent));
    // (3, 0, 2) is 2 m along world +x from the spot: along the node's +z, halved by its scale.
    ASSERT_EQ(read.destinations.size(), 2U);
    ExpectNear(read.destinations[0], {0.0F, 0.0F, 1.0F});
    // Checked the other way round: the stored point taken through the anchored node's transform
    // gives the world point that was added.
    ExpectNear(S().saveLoadParent->TransformPoint(read.destinations[1]), {-2.0F, 0.0F, 4.0F});
}

// The first press of an alignment fixes the spot and creates the anchor. Until
// RestartAnchorAlignment is called, a further press updates the interaction time and nothing else
// that is checked here. After a restart the next press takes a new spot and makes another anchor.
TEST_F(SaveLoadManagerTest, APressTakesTheSpotOnceUntilTheAlignmentRestarts) {
    BuildEnvironment();
    S().ui->SetSaveLoadVisibility(true);
    S().ui->OnToggleSaveLoadMode(false);

    // An untracked tip changes nothing, not even the interaction time.
    S().hmd->Side(HMD::RIGHT_CONTROLLER).active = false;
    // A value the scene clock would not give, so any update of the interaction time is seen.
    S().game->lastInteraction = -100.0F;
    S().saveLoad->HandleAlignmentInput(HMD::RIGHT_CONTROLLER);
    EXPECT_EQ(S().game->lastInteraction, -100.0F);
    EXPECT_FALSE(S().saveLoad->alignmentPositionSet);
    EXPECT_EQ(S().saveLoad->spatialAnchor.Get(), nullptr);

    S().hmd->Side(HMD::RIGHT_CONTROLLER).active = true;
    S().hmd->PlaceTip(HMD::RIGHT_CONTROLLER, ANCHOR_SPOT);
    S().saveLoad->HandleAlignmentInput(HMD::RIGHT_CONTROLLER);
    // Kept to tell by its address whether a later press has replaced the anchor.
    const platform::SpatialAnchor* anchor = S().saveLoad->spatialAnchor.Get();
    ASSERT_NE(anchor, nullptr);
    S().Tick(3);

    // A second press only restarts the cooldown.
    S().game->lastInteraction = -100.0F;
    S().hmd->PlaceTip(HMD::RIGHT_CONTROLLER, {-2.0F, 0.0F, 3.0F});
    S().saveLoad->HandleAlignmentInput(HMD::RIGHT_CONTROLLER);
    EXPECT_EQ(S().game->lastInteraction, S().scene.GetTime());
    ExpectNear(S().saveLoadParent->GetPosition(), ANCHOR_SPOT);
    ExpectNear(S().saveLoad->alignmentPosition, ANCHOR_SPOT);
    EXPECT_EQ(S().saveLoad->spatialAnchor.Get(), anchor);

    // Aligning again detaches the content first: moving the anchored node never moves it.
    platform::Node* obstacle = S().obstacles->GetObstacles()[0];
    const platform::Vec3 obstacleWorld = obstacle->GetPosition();
    S().saveLoad->RestartAnchorAlignment();
    // The tip still lies at (-2, 0, 3) from the press that was not taken, so this one takes that
    // spot.
    S().saveLoad->HandleAlignmentInput(HMD::RIGHT_CONTROLLER);
    ExpectNear(S().saveLoadParent->GetPosition(), {-2.0F, 0.0F, 3.0F});
    ExpectNear(obstacle->GetPosition(), obstacleWorld);
    EXPECT_EQ(S().obstacleParent->GetParent(), S().saveLoadParent);
    EXPECT_NE(S().saveLoad->spatialAnchor.Get(), anchor);
}

TEST_F(SaveLoadManagerTest, SavingToAnExistingNameReplacesItsWholeText) {
    SaveEnvironment();
    S().obstacles->RecreateObstacle({0.0F, 0.0F, -2.0F}, {}, {0.5F, 0.5F, 0.5F});
    // The first save has shown this panel; hiding it makes the later check speak for the second
    // save alone.
    S().successPanel->SetActive(false);

    S().saveLoad->SaveData(FIRST_FILE);

    // Collects the three obstacles of the room as they are now; the file must equal this text byte
    // for byte, with nothing left of the shorter one before.
    const std::optional<SaveData> current = S().saveLoad->CollectSaveData();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->obstacleData.size(), 3U);
    EXPECT_EQ(ReadText(dataDir.Path() / "environment0.json"), platform::DumpCompact(current->ToJson()));
    EXPECT_EQ(S().saveLoad->GetExistingSaveFileNames(), std::vector<std::string>{FIRST_FILE});
    EXPECT_TRUE(S().SuccessShown());
    EXPECT_EQ(S().successText->text, "Successfully created a save file!");

    // environment0.json is taken by now, so a new file gets number 1.
    S().saveLoad->SaveData(SaveLoadManager::CREATE_NEW_FILE);
    EXPECT_TRUE(std::filesystem::is_regular_file(dataDir.Path() / "environment1.json"));
}

struct FailedWriteCase {
    const char* name;
    bool withAnchor;
    std::string fileName;
    // Runs just before the save; null when the case needs no preparation.
    std::function<void(const std::filesystem::path&)> prepare;
    std::string loggedPart;
    std::string mustNotExist;  ///< Relative to the data directory's parent, or empty.
};

void PrintTo(const FailedWriteCase& row, std::ostream* out) {
    *out << row.name;
}

class FailedWrite : public SaveLoadManagerTest, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, IsLoggedAndShowsNoSuccess) {
    BuildEnvironment();
    if (GetParam().withAnchor) {
        S().SaveAnchorAt(ANCHOR_SPOT);
    } else {
        // Opens the page without setting an anchor, so that the save has none to refer to.
        S().ui->SetSaveLoadVisibility(true);
    }
    if (GetParam().prepare) {
        GetParam().prepare(dataDir.Path());
    }

    S().saveLoad->SaveData(GetParam().fileName);

    EXPECT_FALSE(S().SuccessShown());
    EXPECT_TRUE(LoggedErrorContaining(GetParam().loggedPart));
    // In TargetIsADirectory the name does exist, but as a directory, which is not listed as a save
    // file.
    EXPECT_TRUE(S().saveLoad->GetExistingSaveFileNames().empty());
    EXPECT_FALSE(S().saveLoad->GetInProgress());
    if (!GetParam().mustNotExist.empty()) {
        // A name that climbed out with "/../" would have put its file next to the data directory,
        // so that is where the test looks.
        EXPECT_FALSE(std::filesystem::exists(dataDir.Path().parent_path() / GetParam().mustNotExist));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SaveData, FailedWrite,
    ::testing::Values(FailedWriteCase{"WithoutAnchor", false, SaveLoadManager::CREATE_NEW_FILE, nullptr,
                                      "there is no saved spatial anchor", ""},
                      FailedWriteCase{"TargetIsADirectory", true, FIRST_FILE,
                                      [](const std::filesystem::path& dir) {
                                          std::filesystem::create_directory(dir / "environment0.json");
                                      },
                                      "Cannot write", ""},
                      // Names come from outside; only "/" and a plain name stay inside the data directory.
                      FailedWriteCase{"IntoTheParentDirectory", true, "/../environment0.json", nullptr,
                                      "Refused save file name", "environment0.json"},
                      FailedWriteCase{"WithoutLeadingSeparator", true, "environment0.json", nullptr,
                                      "Refused save file name", ""}),
    [](const ::testing::TestParamInfo<FailedWriteCase>& row) { return std::string(row.param.name); });

struct StorageFaultCase {
    platform::FileStore::WriteFault fault;
    const char* reason;
};

void PrintTo(const StorageFaultCase& row, std::ostream* out) {
    *out << row.reason;
}

class StorageFault : public SaveLoadManagerTest, public ::testing::WithParamInterface<StorageFaultCase> {
protected:
    // The fault is set for a directory path and not on the room, so it is cleared here, which also
    // runs when an ASSERT ends the test early. The members still exist at this point, so dataDir
    // can be used.
    ~StorageFault() override {
        platform::FileStore::SetWriteFault(dataDir.Path(), platform::FileStore::WriteFault::none);
    }
};

// Saves once, then sets a new anchor for a changed room and lets the overwrite fail. Both the save
// file and the anchor store must end up with their earlier text: the old file still refers to the
// old anchor, and the new anchor has no file that would refer to it.
TEST_P(StorageFault, OverwriteIsToldAndLeavesTheOldFileAndNoNewAnchor) {
    SaveEnvironment();
    const std::string oldFile = ReadText(dataDir.Path() / "environment0.json");
    const std::string oldStore = ReadText(dataDir.Path() / platform::LocalAnchorService::STORE_FILE_NAME);
    // Set after the first save, which has to succeed, and given the start of the save file's name,
    // so that the new anchor can still be stored.
    platform::FileStore::SetWriteFault(dataDir.Path(), GetParam().fault, "environment");
    S().obstacles->RemoveAllObstaclesAndArcades();
    S().Tick(1);
    S().SaveAnchorAt({0.0F, 0.0F, 1.0F});
    // Proves that the new anchor did reach the store; without this, the equality at the end would
    // also hold if it had never been saved.
    ASSERT_NE(ReadText(dataDir.Path() / platform::LocalAnchorService::STORE_FILE_NAME), oldStore);

    S().successPanel->SetActive(false);
    S().saveLoad->SaveData(FIRST_FILE);
    S().Tick(3);

    EXPECT_TRUE(S().ErrorShown("Couldn't write the save file: Cannot write " + S().DataPath() +
                               "/environment0.json: " + GetParam().reason))
        << S().errorText->text;
    EXPECT_FALSE(S().SuccessShown());
    EXPECT_TRUE(PageClosed());
    EXPECT_EQ(ReadText(dataDir.Path() / "environment0.json"), oldFile);
    // The new anchor is gone again: the store holds only the old file's anchor.
    EXPECT_EQ(ReadText(dataDir.Path() / platform::LocalAnchorService::STORE_FILE_NAME), oldStore);
    // The exact list also shows that the failed write left no temporary file behind.
    EXPECT_EQ(ListFiles(dataDir.Path()), (std::vector<std::string>{"anchors.json", "environment0.json"}));
    EXPECT_EQ(S().saveLoad->spatialAnchor.Get(), nullptr);
}

// Each row's reason is the tail of the complete message. For halfWay it comes from strerror, so it
// agrees with the system's own wording for EIO.
INSTANTIATE_TEST_SUITE_P(
    Faults, StorageFault,
    ::testing::Values(StorageFaultCase{platform::FileStore::WriteFault::readOnly,
                                       "cannot create a temporary file: Read-only file system"},
                      StorageFaultCase{platform::FileStore::WriteFault::full, "No space left on device"},
                      StorageFaultCase{platform::FileStore::WriteFault::halfWay, std::strerror(EIO)}));

// A file that could not be loaded again is not written: the user is told and the room stays.
TEST_F(SaveLoadManagerTest, RoomPastTheLimitsOfAFileIsToldAndNotWritten) {
    BuildEnvironment();
    // BuildEnvironment has placed two, and i runs from 2 to 256, which adds 255: 257 obstacles in
    // all, one more than the limit.
    for (std::size_t i = 2; i <= SaveData::MAX_OBSTACLES; ++i) {
        S().obstacles->RecreateObstacle({0.0F, 0.0F, -3.0F}, platform::Quat::Identity(), {0.2F, 0.2F, 0.2F});
    }
    S().SaveAnchorAt(ANCHOR_SPOT);

    S().saveLoad->SaveData(SaveLoadManager::CREATE_NEW_FILE);
    S().Tick(3);

    EXPECT_TRUE(S().ErrorShown(
        "Couldn't write the save file: " + S().DataPath() +
        "/environment0.json.obstacleData: 257 entries, more than the 256 a save file may hold"))
        << S().errorText->text;
    EXPECT_TRUE(S().saveLoad->GetExistingSaveFileNames().empty());
    EXPECT_EQ(S().obstacles->GetObstacles().size(), SaveData::MAX_OBSTACLES + 1);
    // The anchor saved for this attempt has been erased again, so the store is back to an empty
    // list.
    EXPECT_EQ(ReadText(dataDir.Path() / platform::LocalAnchorService::STORE_FILE_NAME), R"({"anchors":[]})");
}

TEST_F(SaveLoadManagerTest, StartRemovesTheTemporaryFilesAnInterruptedSaveLeft) {
    // Both names end in sixteen hexadecimal digits and are removed. The names in the next list, of
    // which the first differs in its ending alone, must stay.
    const std::vector<std::string> left{".environment0.json.tmp-0123456789abcdef",
                                        ".anchors.json.tmp-fedcba9876543210"};
    const std::vector<std::string> others{".environment0.json.tmp-XYZ", "environment1.json", "notes.tmp"};
    for (const std::string& name : left) {
        WriteText(dataDir.Path() / name, "{\"obstacleData\":[");
    }
    for (const std::string& name : others) {
        WriteText(dataDir.Path() / name, "x");
    }

    // The old room has to end first; make_unique alone would build the new one on the same
    // directory while the old one still runs.
    start.reset();
    start = std::make_unique<TestRoom>(TestRoomOptions::SaveLoad(dataDir.Path(), platform::TrackingOrigin{}));

    std::vector<std::string> expected = others;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListFiles(dataDir.Path()), expected);
    EXPECT_TRUE(Logged(platform::Log::Level::info,
                       "Removed 2 temporary file(s) left by an interrupted save from " + S().DataPath()));
}

// ---- Loading ----------------------------------------------------------------------------------------

TEST_F(SaveLoadManagerTest, ASavedEnvironmentComesBackAtTheSameRoomPlaceInAnotherStart) {
    const platform::TrackingOrigin firstOrigin{};
    SaveEnvironment();
    // Places are kept as room poses, because the second start has another world origin and the
    // world coordinates of the same place differ there.
    std::vector<platform::AnchorPose> obstacleRoom;
    for (const platform::Node* obstacle : S().obstacles->GetObstacles()) {
        obstacleRoom.push_back(firstOrigin.WorldToRoom({obstacle->GetPosition(), obstacle->GetRotation()}));
    }
    std::vector<platform::AnchorPose> characterRoom;
    std::vector<platform::Vec3> characterScale;
    for (const platform::Node* character : Nodes(S().characters->GetCharacters())) {
        characterRoom.push_back(
            firstOrigin.WorldToRoom({character->GetPosition(), character->GetRotation()}));
        characterScale.push_back(character->GetLossyScale());
    }
    std::vector<platform::Vec3> destinationRoom;
    for (const platform::Vec3& destination : S().characters->GetCurrentDestinations()) {
        // A destination is a point; the empty rotation only fills the pose, and the position alone
        // is used.
        destinationRoom.push_back(firstOrigin.WorldToRoom({destination, {}}).position);
    }
    const platform::Vec3 firstWorld = S().obstacles->GetObstacles()[0]->GetPosition();

    // The second start: same room and data, the world origin elsewhere in the room.
    const platform::TrackingOrigin secondOrigin{{0.4F, 0.0F, -0.2F}, 30.0F};
    start.reset();
    start = std::make_unique<TestRoom>(TestRoomOptions::SaveLoad(dataDir.Path(), secondOrigin));
    EXPECT_EQ(S().ui->fileNameDropdown->GetOptions(), std::vector<std::string>{FIRST_FILE});
    S().obstacles->RecreateObstacle({0.0F, 0.0F, -2.0F}, {}, {0.5F, 0.5F, 0.5F});  // cleared by the load
    S().Tick();

    S().saveLoad->LoadData(FIRST_FILE);
    // The load needs several frames, and the limit of 10 keeps a load that never finishes from
    // hanging the test. LoadData has to clear the extra obstacle at once; if it stayed, the loop
    // would not run and the count would be 0 instead of 2.
    int frames = 0;
    while (EnvironmentEmpty() && frames < 10) {
        S().Tick();
        ++frames;
    }
    // Found in the next frame, localised in the one after: only then is the content rebuilt.
    EXPECT_EQ(frames, 2);
    S().Tick(2);

    const std::vector<platform::Node*> obstacles = S().obstacles->GetObstacles();
    const std::vector<platform::Node*> characters = Nodes(S().characters->GetCharacters());
    const std::vector<platform::Vec3> destinations = S().characters->GetCurrentDestinations();
    ASSERT_EQ(obstacles.size(), obstacleRoom.size());
    ASSERT_EQ(characters.size(), characterRoom.size());
    ASSERT_EQ(destinations.size(), destinationRoom.size());
    // Shows that the world coordinates did change, so the equal room poses below are not just the
    // old numbers read back.
    EXPECT_GT(platform::Vec3::Distance(obstacles[0]->GetPosition(), firstWorld), 0.1F);
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        const platform::AnchorPose room =
            secondOrigin.WorldToRoom({obstacles[i]->GetPosition(), obstacles[i]->GetRotation()});
        ExpectNear(room.position, obstacleRoom[i].position);
        ExpectNear(room.rotation, obstacleRoom[i].rotation);
    }
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const platform::AnchorPose room =
            secondOrigin.WorldToRoom({characters[i]->GetPosition(), characters[i]->GetRotation()});
        ExpectNear(room.position, characterRoom[i].position, 1e-3F);
        ExpectNear(room.rotation, characterRoom[i].rotation);
        ExpectNear(characters[i]->GetLossyScale(), characterScale[i]);
    }
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        ExpectNear(secondOrigin.WorldToRoom({destinations[i], {}}).position, destinationRoom[i]);
    }
    // The ghost parent must end with the same local pose as the character parent, below the same
    // anchored node, so that the two line up.
    EXPECT_EQ(S().ghostParent->GetLocalPosition(), S().characterParent->GetLocalPosition());
    EXPECT_EQ(S().ghostParent->GetLocalRotation(), S().characterParent->GetLocalRotation());
    EXPECT_EQ(S().ghostParent->GetParent(), S().saveLoadParent);
    ASSERT_NE(S().saveLoad->spatialAnchor.Get(), nullptr);
    // The anchor was found by the UUID in the file and bound, not newly created.
    EXPECT_EQ(S().saveLoad->spatialAnchor->GetState(), platform::SpatialAnchor::State::bound);
    EXPECT_EQ(S().saveLoad->spatialAnchor->GetUuid().ToString(), S().saveLoad->saveData.anchorUUID);
    EXPECT_FALSE(S().saveLoad->GetInProgress());
}

struct AnchorFailureCase {
    const char* name;
    platform::AnchorFailure failure;
    int framesUntilMessage;  ///< After the request to the anchor service.
    std::string message;     ///< The UUID of a failed save follows it.
};

void PrintTo(const AnchorFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class AnchorFailures : public SaveLoadManagerTest, public ::testing::WithParamInterface<AnchorFailureCase> {};

// A failed save is reached through a press and the delay, a failed load through LoadData on a file
// that was saved without faults. Either way the frames are counted from the request to the anchor
// service, and the text must appear in the panel and in the log.
TEST_P(AnchorFailures, ReachTheirMessageAndCloseThePage) {
    const AnchorFailureCase& row = GetParam();
    const bool saving = row.failure == platform::AnchorFailure::save;
    std::string message = row.message;
    if (saving) {
        BuildEnvironment();
        S().ui->SetSaveLoadVisibility(true);
        S().ui->OnToggleSaveLoadMode(false);
        S().localAnchors->FailNext(row.failure);
        S().hmd->PlaceTip(HMD::RIGHT_CONTROLLER, ANCHOR_SPOT);
        S().saveLoad->HandleAlignmentInput(HMD::RIGHT_CONTROLLER);
        // Waits until the delayed save has been requested, so that the frame count below starts
        // there.
        while (S().saveLoad->IsInvoking("SaveSpatialAnchor")) {
            S().Tick();
        }
        // The UUID belongs to an anchor made by the press, so the message can be completed only
        // now.
        message += S().saveLoad->spatialAnchor->GetUuid().ToString() + ": the anchor service failed";
    } else {
        SaveEnvironment();
        S().ui->SetSaveLoadVisibility(true);
        // Armed after SaveEnvironment, which needs a working service to write the file.
        S().localAnchors->FailNext(row.failure);
        S().saveLoad->LoadData(FIRST_FILE);
    }

    int frames = 0;
    while (!S().ErrorShown(message) && frames < 10) {
        S().Tick();
        ++frames;
    }
    EXPECT_EQ(frames, row.framesUntilMessage);
    EXPECT_TRUE(Logged(platform::Log::Level::error, message));
    EXPECT_TRUE(PageClosed());
    S().Tick(5);
    if (saving) {
        // The content stays below the moved anchored node; the unsaved anchor stays current.
        EXPECT_EQ(S().obstacleParent->GetParent(), S().saveLoadParent);
        ExpectNear(S().saveLoadParent->GetPosition(), ANCHOR_SPOT);
        EXPECT_NE(S().saveLoad->spatialAnchor.Get(), nullptr);
        EXPECT_FALSE(S().continueButton->interactable);
    } else {
        // The load had already cleared the room when the anchor failed, and nothing is rebuilt
        // without an anchor.
        EXPECT_TRUE(EnvironmentEmpty());
    }
}

// The frame counts follow the steps of a load: a refused request is told within the call (0), an
// anchor not found one frame later (1), a failed localisation one frame after that (2).
INSTANTIATE_TEST_SUITE_P(
    Service, AnchorFailures,
    ::testing::Values(
        AnchorFailureCase{"SaveFails", platform::AnchorFailure::save, 1,
                          "The spatial anchor with the following UUID could not be saved to local storage: "},
        AnchorFailureCase{"RequestRefused", platform::AnchorFailure::requestRefused, 0,
                          "Couldn't load spatial anchor from the local storage!"},
        AnchorFailureCase{
            "NotFound", platform::AnchorFailure::notFound, 1,
            "The spatial anchor with the UUID from the save file could not be found in the local storage!"},
        AnchorFailureCase{"NotLocalized", platform::AnchorFailure::localization, 2,
                          "The spatial anchor with the UUID from the save file could not be localized!"}),
    [](const ::testing::TestParamInfo<AnchorFailureCase>& row) { return std::string(row.param.name); });

class MissingFile : public SaveLoadManagerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MissingFile, IsReportedAndLeavesTheEnvironment) {
    SaveEnvironment();
    // A real save file in a subfolder, so that "/old/environment0.json" is refused for its form
    // and not because there is no such file.
    std::filesystem::create_directory(dataDir.Path() / "old");
    WriteText(dataDir.Path() / "old" / "environment0.json", ReadText(dataDir.Path() / "environment0.json"));
    S().ui->SetSaveLoadVisibility(true);

    S().saveLoad->LoadData(GetParam());

    const std::string message = "Save-file not found: " + dataDir.Path().string() + GetParam();
    EXPECT_TRUE(S().ErrorShown(message));
    EXPECT_TRUE(Logged(platform::Log::Level::error, message));
    EXPECT_TRUE(PageClosed());
    S().Tick(3);
    // Unlike a failed anchor, a missing file is noticed before the room is cleared.
    EXPECT_EQ(S().obstacles->GetObstacles().size(), 2U);
    EXPECT_EQ(S().characters->GetCharacters().size(), 2U);
    EXPECT_EQ(S().characters->GetCurrentDestinations().size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Names, MissingFile,
                         ::testing::Values("/environment7.json",
                                           // Only plain names inside the data directory are save files.
                                           "/old/environment0.json", "environment0.json"));

struct UnreadableCase {
    const char* name;
    std::string text;
    std::string reason;  ///< Part of the message after the file name.
};

void PrintTo(const UnreadableCase& row, std::ostream* out) {
    *out << row.name;
}

class UnreadableFile : public SaveLoadManagerTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFile, IsReportedNamingTheFileAndLeavesTheEnvironment) {
    BuildEnvironment();
    S().ui->SetSaveLoadVisibility(true);
    WriteText(dataDir.Path() / "environment3.json", GetParam().text);

    S().saveLoad->LoadData("/environment3.json");
    S().Tick(3);

    const std::string shown = S().errorText->text;
    EXPECT_TRUE(S().errorPanel->IsActiveSelf());
    // rfind with position 0 can match at the start alone, so this tests the prefix.
    EXPECT_EQ(shown.rfind("Couldn't load the save file: ", 0), 0U) << shown;
    EXPECT_NE(shown.find(S().DataPath() + "/environment3.json"), std::string::npos) << shown;
    EXPECT_NE(shown.find(GetParam().reason), std::string::npos) << shown;
    EXPECT_TRUE(LoggedErrorContaining(shown));
    EXPECT_TRUE(PageClosed());
    // The file is checked as a whole before the room is touched, so a bad entry costs no content.
    EXPECT_EQ(S().obstacles->GetObstacles().size(), 2U);
    EXPECT_EQ(S().characters->GetCharacters().size(), 2U);
    EXPECT_EQ(S().characters->GetCurrentDestinations().size(), 2U);
}

/// A valid file with one obstacle entry in place of `obstacle` and `count` copies of it.
std::string FileWithObstacles(const std::string& obstacle, std::size_t count) {
    std::string entries;
    for (std::size_t i = 0; i < count; ++i) {
        // A comma goes before each entry but the first, so no count gives a trailing one.
        entries += (i == 0 ? "" : ",") + obstacle;
    }
    return R"({"obstacleData":[)" + entries +
           R"(],"characterData":[],"obstacleParentData":{"localPos":)"
           R"({"x":0,"y":0,"z":0},"localRot":{"x":0,"y":0,"z":0,"w":1}},)"
           R"("characterParentData":{"localPos":{"x":0,"y":0,"z":0},"localRot":)"
           R"({"x":0,"y":0,"z":0,"w":1}},"destinations":[],"anchorUUID":"0123abcd-4567-89ef-0123-456789abcdef"})";
}

// The parts are inserted unchecked, so a row can spoil one and keep the others valid.
std::string Obstacle(const std::string& pos, const std::string& rot, const std::string& scale) {
    return R"({"localPos":)" + pos + R"(,"localRot":)" + rot + R"(,"localScale":)" + scale + "}";
}

const std::string POS = R"({"x":1,"y":0,"z":2})";
const std::string ROT = R"({"x":0,"y":0,"z":0,"w":1})";
const std::string SCALE = R"({"x":1,"y":1,"z":1})";

// In RotationTooShortToNormalise the square of 1e-30 is 1e-60, which a float holds only as 0, so
// the length is lost. TooLarge consists of nested brackets like TooDeep, but its size is reported
// and not its nesting, so the size has to be checked before parsing.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnreadableFile,
    ::testing::Values(
        UnreadableCase{"NotJson", "{\"obstacleData\": [", "parse error"},
        UnreadableCase{"NoUuid",
                       R"({"obstacleData":[],"characterData":[],"obstacleParentData":{"localPos":)"
                       R"({"x":0,"y":0,"z":0},"localRot":{"x":0,"y":0,"z":0,"w":1}},)"
                       R"("characterParentData":{"localPos":{"x":0,"y":0,"z":0},"localRot":)"
                       R"({"x":0,"y":0,"z":0,"w":1}},"destinations":[],"anchorUUID":"none"})",
                       "anchorUUID: expected a UUID text"},
        // Too large for a float: refused by the reader, not escaping as the library's exception.
        UnreadableCase{"NumberOverflow",
                       FileWithObstacles(Obstacle(R"({"x":1,"y":1.1e380,"z":2})", ROT, SCALE), 1),
                       "number overflow parsing '1.1e380' (in obstacleData[0].localPos.y)"},
        // The zero quaternion would put the content at NaN.
        UnreadableCase{"ZeroRotation",
                       FileWithObstacles(Obstacle(POS, R"({"x":0,"y":0,"z":0,"w":0})", SCALE), 1),
                       "obstacleData[0].localRot: expected a rotation"},
        UnreadableCase{"RotationTooShortToNormalise",
                       FileWithObstacles(Obstacle(POS, R"({"x":1e-30,"y":0,"z":0,"w":0})", SCALE), 1),
                       "obstacleData[0].localRot: expected a rotation"},
        UnreadableCase{"NegativeScale", FileWithObstacles(Obstacle(POS, ROT, R"({"x":1,"y":-0.5,"z":1})"), 1),
                       "obstacleData[0].localScale.y: expected a scale >= 0"},
        UnreadableCase{
            "DuplicateMember",
            FileWithObstacles(
                R"({"localPos":{"x":1,"y":0,"z":2,"x":5},"localRot":{"x":0,"y":0,"z":0,"w":1},"localScale":{"x":1,"y":1,"z":1}})",
                1),
            "obstacleData[0].localPos.x: member \"x\" appears more than once"},
        UnreadableCase{"WrongType", FileWithObstacles(Obstacle(POS, ROT, R"({"x":1,"y":true,"z":1})"), 1),
                       "obstacleData[0].localScale.y: expected a finite number"},
        // The navigation mesh could carve no more: refused before anything is built.
        UnreadableCase{"TooManyObstacles",
                       FileWithObstacles(Obstacle(POS, ROT, SCALE), SaveData::MAX_OBSTACLES + 1),
                       "obstacleData: 257 entries, more than the 256 a save file may hold"},
        UnreadableCase{"TooDeep", std::string(100, '['), "nested deeper than 8 levels"},
        UnreadableCase{
            "TooLarge", std::string(SaveData::MAX_FILE_BYTES + 1, '['),
            "more than the largest allowed (" + std::to_string(SaveData::MAX_FILE_BYTES) + " bytes)"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& row) { return std::string(row.param.name); });

// ---- Erasing the anchor -----------------------------------------------------------------------------

class EraseAnchor : public SaveLoadManagerTest, public ::testing::WithParamInterface<bool> {};

// The parameter says whether the service fails to erase. Either way a new anchor is made at the
// same spot and saved after the delay; a failure is only logged, and the old anchor then stays in
// the store.
TEST_P(EraseAnchor, MakesANewAnchorAtTheSpotAndSavesIt) {
    const bool fails = GetParam();
    S().SaveAnchorAt(ANCHOR_SPOT);
    const platform::SpatialAnchor* first = S().saveLoad->spatialAnchor.Get();
    // Copied now, since the anchor object may not outlive the call to DestroySpatialAnchor.
    const platform::Uuid firstUuid = first->GetUuid();
    if (fails) {
        S().localAnchors->FailNext(platform::AnchorFailure::erase);
    }

    S().saveLoad->DestroySpatialAnchor();
    S().Tick();

    const std::string erased =
        "The spatial anchor with the following UUID could not be erased from local storage: " +
        firstUuid.ToString();
    // The message must be there exactly when the erase fails.
    EXPECT_EQ(Logged(platform::Log::Level::error, erased), fails);
    EXPECT_FALSE(S().errorPanel->IsActiveSelf());
    EXPECT_EQ(S().localAnchors->GetStoredRoomPose(firstUuid).has_value(), fails);
    EXPECT_NE(S().saveLoad->spatialAnchor.Get(), first);
    ExpectNear(S().saveLoadParent->GetPosition(), ANCHOR_SPOT);

    S().TickSeconds(S().saveLoad->spatialAnchorSaveDelay);
    S().Tick(2);
    const platform::Uuid secondUuid = S().saveLoad->spatialAnchor->GetUuid();
    EXPECT_NE(secondUuid, firstUuid);
    EXPECT_TRUE(Logged(platform::Log::Level::warning,
                       "Successfully saved spatial anchor with the following UUID to local storage: " +
                           secondUuid.ToString()));
}

INSTANTIATE_TEST_SUITE_P(Service, EraseAnchor, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? "Fails" : "Succeeds";
                         });

}  // namespace
}  // namespace roomevac::testing
