#include "app/soak/SoakRun.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/runner/Runner.h"
#include "platform/session/SessionFileReader.h"

namespace roomevac {
namespace {

using Json = nlohmann::json;

/// Where the controller is held when it points: as at the start of the application.
const Json HELD = {{"side", "right"}, {"position", {0.2, 1.3, 0.35}}};

class Timeline {
public:
    Json steps = Json::array();

    void At(double time, Json step) {
        step["at"] = std::round(time * 1000.0) / 1000.0;
        steps.push_back(std::move(step));
    }
    void Press(double time, const char* button) { At(time, {{"hold", {button}}, {"for", 0.1}}); }
    void Aim(double time, double x, double y, double z) { At(time, {{"aim", {x, y, z}}}); }
    void Ui(double time, const char* control) { At(time, {{"ui", control}}); }
    void Ui(double time, const char* control, const Json& value) {
        At(time, {{"ui", control}, {"value", value}});
    }
    /// Points at `point` and presses A a moment later; returns the time after.
    double AimAndPress(double time, double x, double y, double z) {
        Aim(time, x, y, z);
        Press(time + 0.35, "A");
        return time + 0.45;
    }
    /// Saves the room into the entry `fileEntry` of the save list (0: a new file).
    void Save(double time, int fileEntry) {
        Ui(time, "UIManager.SetSaveLoadVisibility", true);
        Ui(time + 0.1, "UIManager.OnToggleSaveLoadMode", false);
        At(time + 0.2, {{"tip", {0.0, 0.0, 1.0}}});
        Press(time + 0.8, "A");
        Ui(time + 3.5, "fileNameDropdown", fileEntry);
        Ui(time + 3.6, "saveLoadContinueButton");
        At(time + 4.5, {{"controllerPose", HELD}});
    }
};

/// 30 people in six columns and five rows in front of the user, two exits beyond them, saved twice:
/// the file every cycle loads and the one it saves into. Returns the time it ends.
double BuildRoom(Timeline& line) {
    double t = 1.0;
    line.Ui(t, "CharacterManager.EnterCharacterCreationMode");
    t += 0.2;
    for (int i = 0; i < SoakRun::PEOPLE; ++i) {
        const double x = -2.5 + (i % 6);
        const double z = 2.0 + 0.8 * (i / 6);
        t = line.AimAndPress(t, x, 0.0, z);
        t = line.AimAndPress(t, x, 1.75, z);
    }
    line.Ui(t + 0.2, "GameManager.SetCreationMode", false);
    t = line.AimAndPress(t + 0.5, -4.0, 0.0, 7.0);
    t = line.AimAndPress(t, 4.0, 0.0, 7.0);
    line.Save(t + 0.5, 0);
    line.Save(t + 6.0, 0);
    return t + 11.0;
}

/// One cycle from `t`: load the first file, build, run, rewind, reset, save into the second file.
void Cycle(Timeline& line, double t, bool first) {
    // The page opens in the mode it was left in: load mode at start, save mode after a save.
    line.Ui(t, "UIManager.SetSaveLoadVisibility", true);
    if (!first) {
        line.Ui(t + 0.05, "UIManager.OnToggleSaveLoadMode", true);
    }
    line.Ui(t + 0.1, "fileNameDropdown", 0);
    line.Ui(t + 0.2, "saveLoadContinueButton");
    // Build: an obstacle behind the user, out of everyone's way.
    double b = t + 1.5;
    for (const auto& [x, y, z] :
         {std::tuple{-0.5, 0.0, -2.0}, {0.5, 0.0, -2.0}, {0.5, 0.0, -3.0}, {0.0, 0.8, -2.0}}) {
        b = line.AimAndPress(b, x, y, z);
    }
    line.Ui(b + 0.2, "GameManager.SetCreationMode", false);
    // Run.
    line.At(t + 5.5, {{"hold", {"leftStickClick", "rightStickClick"}}, {"for", 0.1}});
    line.Press(t + 6.5, "A");
    // Rewind: the grip on a trail where many paths meet, a step back, resume.
    line.Aim(t + 26.0, -3.0, 0.02, 5.8);
    line.At(t + 26.1, {{"grip", {{"right", 0.8}}}, {"for", 0.1}});
    line.At(t + 27.0, {{"stick", {{"left", {-0.8, 0.0}}}}, {"for", 0.05}});
    line.Press(t + 27.8, "A");
    // Reset, leave demo mode, save.
    line.Press(t + 34.0, "B");
    line.At(t + 35.0, {{"hold", {"leftStickClick", "rightStickClick"}}, {"for", 0.1}});
    // A file saved in this start is not listed: both files were made by the set-up start.
    line.Save(t + 36.5, 2);
}

Json Session(const char* comment, const Json& steps) {
    return {{"comment", comment},
            {"frameRate", SoakRun::FRAME_RATE},
            {"settings",
             {{"GameManager.useZeroAsFloorHeight", true},
              {"GameManager.interactionCooldown", 0.25},
              {"Rewindable.saveInterval", 0.25}}},
            {"steps", steps}};
}

}  // namespace

std::string SoakRun::SetUpText() {
    Timeline line;
    line.At(BuildRoom(line), Json::object());
    return Session("Long use, first start: 30 people and two exits, saved into two files.", line.steps)
        .dump(1);
}

std::string SoakRun::Text(float minutes) {
    Timeline line;
    double t = 1.0;
    const double end = std::max(static_cast<double>(minutes) * 60.0, t + CYCLE_SECONDS);
    for (int cycle = 0; t + CYCLE_SECONDS <= end + 1e-6; ++cycle, t += CYCLE_SECONDS) {
        Cycle(line, t, cycle == 0);
    }
    line.At(std::max(t, end), Json::object());
    return Session("Long use, second start: load / build / run / rewind / reset / save cycles.", line.steps)
        .dump(1);
}

RunReport SoakRun::Run(float minutes, std::vector<Checkpoint>& checkpoints) {
    std::string folder = (std::filesystem::temp_directory_path() / "roomevac-soak-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        RunReport refused;
        refused.error =
            "cannot create a data directory in " + std::filesystem::temp_directory_path().string();
        return refused;
    }
    RunOptions options;
    options.dataDir = folder;
    RunReport setUp =
        Runner(platform::SessionFileReader::Parse(SetUpText(), "soak-setup.json"), options).Run();
    if (!setUp.Succeeded()) {
        std::filesystem::remove_all(folder);
        return setUp;
    }
    int nextMinute = 0;
    options.frameObserver = [&](const platform::Scene& scene) {
        if (scene.GetTimePrecise() >= nextMinute * 60.0) {
            checkpoints.push_back({nextMinute, MemoryUsage::Now()});
            ++nextMinute;
        }
        return true;
    };
    Runner runner(platform::SessionFileReader::Parse(Text(minutes), "soak.json"), options);
    RunReport report = runner.Run();
    checkpoints.push_back({static_cast<int>(report.gameTime / 60.0F), MemoryUsage::Now()});
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return report;
}

}  // namespace roomevac
