#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/runner/Runner.h"
#include "evaluation/EnvironmentFile.h"
#include "evaluation/Evaluation.h"
#include "platform/session/SessionFileReader.h"
#include "platform/storage/TempDirectory.h"

namespace roomevac {
namespace {

/// Plays a session in `dataDir`, given as `--data-dir` is: a session's own "dataDir" stays in its folder.
RunReport Play(const std::string& text, const std::string& dataDir) {
    RunOptions options;
    options.dataDir = dataDir;
    Runner runner(platform::SessionFileReader::Parse(text, "inline.json"), options);
    return runner.Run();
}

/// The stand-in room's obstacles, two people and a fire on the table, saved with the room anchor touched
/// 1 m above the floor (as a user holding the controller does), so that the file's floor is not at its
/// origin's height.
std::string SaveSession() {
    return R"({"frameRate": 72,
      "settings": {"GameManager.useZeroAsFloorHeight": true},
      "steps": [
        {"at": 0.5, "ui": "RoomObstacleMaker.CreateObstaclesFromRoom"},
        {"until": {"message": "Obstacles from the room: 13 new obstacles, 2 new exits"}, "timeout": 1},
        {"at": 1.2, "ui": "CharacterManager.EnterCharacterCreationMode"},
        {"at": 1.3, "aim": [-1.0, 0.0, 0.4]}, {"at": 2.3, "hold": ["A"], "for": 0.1},
        {"at": 2.4, "aim": [-1.0, 1.75, 0.4]}, {"at": 3.4, "hold": ["A"], "for": 0.1},
        {"at": 3.5, "aim": [1.5, 0.0, 2.8]}, {"at": 4.5, "hold": ["A"], "for": 0.1},
        {"at": 4.6, "aim": [1.5, 1.75, 2.8]}, {"at": 5.6, "hold": ["A"], "for": 0.1},
        {"at": 5.7, "ui": "GameManager.SetCreationMode", "value": false},
        {"at": 6.9, "hold": ["leftStickClick", "rightStickClick"], "for": 0.1},
        {"at": 7.0, "aim": [0.0, 0.76, 1.6]}, {"at": 8.1, "trigger": {"right": 0.8}, "for": 0.1},
        {"at": 9.2, "hold": ["leftStickClick", "rightStickClick"], "for": 0.1},
        {"at": 10.4, "ui": "UIManager.SetSaveLoadVisibility", "value": true},
        {"at": 10.5, "ui": "UIManager.OnToggleSaveLoadMode", "value": false},
        {"at": 10.6, "tip": [0.0, 1.0, 0.0]}, {"at": 11.3, "hold": ["A"], "for": 0.1},
        {"until": {"status": "Room anchor\nDone, use menu to continue"}, "timeout": 3},
        {"at": 12.5, "ui": "fileNameDropdown", "value": 0}, {"at": 12.6, "ui": "saveLoadContinueButton"},
        {"until": {"message": "Successfully created a save file!"}, "timeout": 1}]})";
}

/// A later start loads the file before the floor is set, lights a fire on the table and runs.
std::string RunSession() {
    return R"({"frameRate": 72,
      "settings": {"GaitSpeed.seed": 1},
      "steps": [
        {"at": 1.2, "ui": "UIManager.SetSaveLoadVisibility", "value": true},
        {"at": 1.3, "ui": "fileNameDropdown", "value": 0}, {"at": 1.4, "ui": "saveLoadContinueButton"},
        {"at": 2.0, "ui": "GameManager.SetCreationMode", "value": false},
        {"at": 3.1, "hold": ["leftStickClick", "rightStickClick"], "for": 0.1},
        {"at": 3.2, "aim": [0.0, 0.76, 1.6]}, {"at": 4.2, "trigger": {"right": 0.8}, "for": 0.1},
        {"at": 5.3, "hold": ["A"], "for": 0.1},
        {"until": "allArrived", "timeout": 30}]})";
}

bool InsideAny(const std::vector<EvaluatedRun::Footprint>& footprints, float x, float z) {
    for (const EvaluatedRun::Footprint& f : footprints) {
        bool inside = false;
        for (std::size_t i = 0, j = f.size() - 1; i < f.size(); j = i++) {
            if ((f[i].y > z) != (f[j].y > z) &&
                x < (f[j].x - f[i].x) * (z - f[i].y) / (f[j].y - f[i].y) + f[i].x) {
                inside = !inside;
            }
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

// The window and `roomevac evaluate` see one room: the same saved room, seed and fire give the same
// exit times, and nobody walks through the furniture in either.
TEST(WindowEvaluateAgreement, SameSavedRoomSameSeedSameExitTimes) {
    const platform::TempDirectory folder;
    const std::string data = (folder.Path() / "data").string();
    (void)Play(SaveSession(), data);
    const RunReport session = Play(RunSession(), data);
    ASSERT_FALSE(session.runs.empty());
    ASSERT_EQ(session.fires.size(), 1U);
    // Loaded before the floor was set, the room stands on its own floor, not on the controller's height.
    for (const platform::Vec3& exit : session.destinations) {
        EXPECT_NEAR(exit.y, 0.0F, 1e-3F);
    }
    // The fire burning at the save is in the file, in its frame: where the session lit its own.
    const SaveData saved = EnvironmentFile::Read(folder.Path() / "data" / "environment0.json");
    ASSERT_EQ(saved.FloorFires().size(), 1U);
    EXPECT_NEAR(saved.FloorFires()[0].x, session.fires[0].x, 0.01F);
    EXPECT_NEAR(saved.FloorFires()[0].y, session.fires[0].z, 0.01F);

    Evaluation::Options options;
    options.environment = folder.Path() / "data" / "environment0.json";
    options.outputDir = folder.Path() / "out";
    options.seed = 1;  // and no --fire: the file's own
    const std::vector<EvaluatedRun> runs = Evaluation::Run(options);
    const EvaluatedRun& evaluated = runs.front();

    const EvacuationResults& shown = session.runs.back();
    ASSERT_EQ(evaluated.results.people.size(), shown.people.size());
    ASSERT_EQ(evaluated.obstacles.size(), 13U);
    for (std::size_t i = 0; i < shown.people.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(shown.people[i].exitTime.has_value());
        ASSERT_TRUE(evaluated.results.people[i].exitTime.has_value());
        EXPECT_NEAR(*evaluated.results.people[i].exitTime, *shown.people[i].exitTime, 1.0F / 72.0F + 1e-4F);
        EXPECT_EQ(evaluated.results.people[i].exit, shown.people[i].exit);
    }
    int inside = 0;
    for (const EvacuationResults* results : {&evaluated.results, &shown}) {
        for (const PersonResult& person : results->people) {
            for (const TrajectorySample& sample : person.trajectory) {
                inside += InsideAny(evaluated.obstacles, sample.position.x, sample.position.z) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(inside, 0);
}

}  // namespace
}  // namespace roomevac
