/*
 * Plays a saved environment through the application's default scene without a display loop and
 * collects what happened. Run builds the scene on a scratch directory, applies the settings, lets
 * the scene start, recreates the environment, lights the fires, fits the floor and lets the mesh
 * settle before anyone flees. It then ticks frame by frame while the recorder fills in the
 * results, and copies results and geometry into an EvaluatedRun before the scene is destroyed. The
 * order matters: the floor is computed from objects that must already be placed, and the mesh must
 * be carved before people choose their ways.
 */
#include "evaluation/HeadlessEvacuation.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "characters/CharacterManager.h"
#include "characters/EvacuationRecorder.h"
#include "content/DefaultScene.h"
#include "content/SettingError.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "evaluation/EvaluationError.h"
#include "persistence/SaveLoadManager.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/StorageError.h"
#include "platform/xr/ScriptedXrInput.h"

namespace roomevac {
namespace {

// Game seconds for the scene to start and set its floor, and then for the loaded obstacles to carve
// the navigation mesh, before anyone runs.
constexpr float START_UP_SECONDS = 0.5F;
constexpr float SETTLE_SECONDS = 1.0F;

/// A directory for the scene's save files and anchors, removed with this object.
class ScratchDirectory {
public:
    // mkdtemp replaces the X characters inside the buffer it is given, so the path is taken from
    // the pattern after the call. When it fails the constructor throws, and no destructor runs for
    // a directory that was never made.
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "roomevac-evaluate-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw platform::StorageError("cannot create a temporary directory in " +
                                         std::filesystem::temp_directory_path().string());
        }
        path = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would name the same directory and remove it while the other object still uses it.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::filesystem::path path;
};

// Ticks until the scene clock has advanced by `seconds`. The tolerance of a microsecond keeps
// rounding in the summed frame times from adding a frame: half a second at 72 frames per second
// takes 36 ticks, not 37. The loop ends only if ticks move the clock forward, so frameTime must be
// positive.
void Play(platform::Scene& scene, float seconds, float frameTime) {
    const double until = scene.GetTimePrecise() + seconds;
    while (scene.GetTimePrecise() < until - 1e-6) {
        scene.Tick(frameTime);
    }
}

/// The floor under the box with which an obstacle or arcade carves the navigation mesh, corner by
/// corner around it.
EvaluatedRun::Footprint FootprintOf(const platform::Node& obstacle) {
    EvaluatedRun::Footprint corners{};
    const auto* carve = obstacle.GetComponent<platform::NavMeshObstacle>();
    // A node without a carving box returns the corners as they were initialised.
    if (carve == nullptr) {
        return corners;
    }
    const platform::Vec3 c = carve->center;
    const platform::Vec3 h = carve->size * 0.5F;
    // The signs run around the box without crossing it, so the corners form a proper outline. A
    // box centred on 0 with size 2 by 4 (x, z) gives (-1,-2), (1,-2), (1,2), (-1,2) in the node's
    // own frame.
    const std::array<platform::Vec2, 4> signs{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    for (std::size_t i = 0; i < signs.size(); ++i) {
        // Transforming each corner on its own keeps the rotation of the node, which an
        // axis-aligned box would lose. The y of a Vec2 holds world z from here on.
        const platform::Vec3 world =
            obstacle.TransformPoint({c.x + signs[i].x * h.x, c.y, c.z + signs[i].y * h.z});
        corners[i] = {world.x, world.z};
    }
    return corners;
}

/// Lower and upper corner of a floor rectangle (x, z).
struct FloorArea {
    platform::Vec2 low;
    platform::Vec2 high;

    // Points on the edge count as inside, so something standing exactly on the border does not
    // grow the floor.
    [[nodiscard]] bool Holds(platform::Vec2 p) const {
        return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
    }
    // Can widen the rectangle but never shrink it, so the order in which points are included does
    // not matter.
    void Include(platform::Vec2 p, float margin) {
        low = {std::min(low.x, p.x - margin), std::min(low.y, p.y - margin)};
        high = {std::max(high.x, p.x + margin), std::max(high.y, p.y + margin)};
    }
};

FloorArea DefaultFloor() {
    constexpr float HALF = DefaultScene::WALKABLE_SIZE * 0.5F;
    const platform::Vec2 centre{DefaultScene::HEAD_START.x, DefaultScene::HEAD_START.z};
    return {{centre.x - HALF, centre.y - HALF}, {centre.x + HALF, centre.y + HALF}};
}

/// The default floor, grown with a margin to what the environment put beyond it: a room that fits is
/// played on the floor the application gives it (its rim closing what the walls leave open), a larger
/// one on a floor that holds it. Fires do not grow it: people only flee from them.
FloorArea FloorFor(const DefaultScene& content) {
    const FloorArea defaults = DefaultFloor();
    FloorArea area = defaults;
    const auto include = [&](platform::Vec2 p) {
        // Tested against the default floor, not the grown one, so that each point outside it gets
        // its full margin. With the default edge at 5 and a margin of 2, a point at 5.5 moves the
        // edge to 7.5; a point at 7 lies within that but still moves it to 9.
        if (!defaults.Holds(p)) {
            area.Include(p, HeadlessEvacuation::FLOOR_MARGIN);
        }
    };
    for (const platform::Node* obstacle : content.obstacleManager->GetObstacles()) {
        for (const platform::Vec2& corner : FootprintOf(*obstacle)) {
            include(corner);
        }
    }
    for (const platform::NodeHandle& person : content.characterManager->characters) {
        if (const platform::Node* node = person.Get()) {
            include({node->GetPosition().x, node->GetPosition().z});
        }
    }
    for (const platform::Vec3& exit : content.characterManager->currentDestinations) {
        include({exit.x, exit.z});
    }
    return area;
}

/// Gives the navigation mesh the floor `area`, rebuilt only when it grew; returns the floor in use. A floor
/// larger than the mesh takes keeps the default one: what lies beyond it is then off the floor.
FloorArea UseFloor(platform::NavigationWorld& navigation, const FloorArea& area) {
    platform::NavigationWorld::Settings walkable = navigation.GetSettings();
    const platform::Vec2 size{area.high.x - area.low.x, area.high.y - area.low.y};
    // FloorFor only ever widens the default floor, so while the mesh has its default size an equal
    // size means that nothing grew and the rebuild can be spared.
    if (size == walkable.areaSize) {
        return area;
    }
    // Growth can be one-sided, so the centre moves too: from -5 to 7 the size is 12 and the centre
    // 1.
    walkable.areaCenter = {(area.low.x + area.high.x) / 2.0F, (area.low.y + area.high.y) / 2.0F};
    walkable.areaSize = size;
    try {
        navigation.SetSettings(walkable);
    } catch (const std::invalid_argument& tooLarge) {
        platform::Log::Warning("Evaluation: the environment would need a floor of " + std::to_string(size.x) +
                               " m x " + std::to_string(size.y) + " m (" + tooLarge.what() +
                               "); it is played on the default floor");
        // Returns the floor really played on, not the one asked for, because Run reports this
        // rectangle as the walkable area.
        return DefaultFloor();
    }
    return area;
}

// Stops at the first setting that is refused and rethrows it as the EvaluationError that callers
// of Run expect.
void ApplySettings(SceneSettings& scene, const HeadlessEvacuation::Setup& setup) {
    for (const auto& [name, value] : setup.settings) {
        try {
            scene.Apply(name, value);
        } catch (const SettingError& refused) {
            throw EvaluationError(std::string("--set: ") + refused.what());
        }
    }
}

int PeopleOut(const EvacuationResults& results) {
    int out = 0;
    for (const PersonResult& person : results.people) {
        out += person.exitTime.has_value() ? 1 : 0;
    }
    return out;
}

}  // namespace

EvaluatedRun HeadlessEvacuation::Run(const SaveData& environment, const Setup& setup) {
    // Declared before the scene and therefore destroyed after it, so the directory exists as long
    // as the scene may use its files.
    const ScratchDirectory scratch;
    platform::Scene scene;
    auto input = std::make_shared<platform::ScriptedXrInput>();
    DefaultScene content = DefaultScene::Build(scene, {input, {}, scratch.path, setup.seed});
    // Comes before the setup's settings, so an entry for the same name is applied after this one.
    content.settings.Apply("GameManager.useZeroAsFloorHeight", nlohmann::json(true));
    ApplySettings(content.settings, setup);
    // Set after the settings so that the time limit of the setup has the last word on how long the
    // recorder runs.
    content.evacuationRecorder->maxRunSeconds = setup.timeLimit;
    const float frameTime = 1.0F / setup.frameRate;

    Play(scene, START_UP_SECONDS, frameTime);
    content.saveLoadManager->RecreateInFileFrame(environment);
    for (const platform::Vec2& fire : setup.fires) {
        content.fireManager->PlaceFire({fire.x, 0.0F, fire.y});
    }
    // Needs the recreated obstacles, people and exits in place, and must precede the settling time
    // in which the mesh is carved.
    const FloorArea floor = UseFloor(*content.navigation, FloorFor(content));
    Play(scene, SETTLE_SECONDS, frameTime);

    content.characterManager->StartFleeing();
    const EvacuationRecorder& recorder = *content.evacuationRecorder;
    // Fetched after StartFleeing, so that it refers to the run just begun. The loop reads it while
    // the recorder is still filling it; when it is null the loop is skipped and the run keeps
    // empty results.
    const EvacuationResults* results = recorder.GetLastRun();
    const double start = scene.GetTimePrecise();
    double nextProgress = 0.0;
    while (results != nullptr && recorder.IsRecording() && scene.GetTimePrecise() - start < setup.timeLimit) {
        scene.Tick(frameTime);
        const double elapsed = scene.GetTimePrecise() - start;
        // The first report comes after the first frame because nextProgress starts at 0, then
        // follows about every second: at 72 frames per second near 0.014, 1 and 2 s.
        if (setup.progress && elapsed >= nextProgress) {
            nextProgress += 1.0;
            setup.progress(static_cast<float>(elapsed), PeopleOut(*results),
                           static_cast<int>(results->people.size()));
        }
    }

    EvaluatedRun run;
    run.seed = setup.seed;
    run.frameRate = setup.frameRate;
    run.timeLimit = setup.timeLimit;
    if (results != nullptr) {
        // Copied by value, since the scene and the recorder end with this function.
        run.results = *results;
    }
    // The first character that has an agent supplies the radius for the whole run; without one the
    // field keeps its default.
    for (const platform::NodeHandle& character : content.characterManager->GetCharacters()) {
        if (const platform::Node* node = character.Get()) {
            if (const auto* agent = node->GetComponent<platform::NavMeshAgent>()) {
                run.arrivalRadius = agent->stoppingDistance;
                break;
            }
        }
    }
    for (const platform::Node* obstacle : content.obstacleManager->GetObstacles()) {
        run.obstacles.push_back(FootprintOf(*obstacle));
    }
    // Arcades are kept in a list of their own but block the floor like obstacles, so their
    // footprints join the same list.
    for (const platform::NodeHandle& arcade : content.obstacleManager->arcades) {
        if (const platform::Node* node = arcade.Get()) {
            run.obstacles.push_back(FootprintOf(*node));
        }
    }
    run.fires = setup.fires;
    run.floorHeight = content.navigation != nullptr ? content.navigation->GetFloorHeight() : 0.0F;
    run.walkableMin = floor.low;
    run.walkableMax = floor.high;
    // The loop can end between two reports, so a last one passes on the final time and count.
    if (setup.progress && results != nullptr) {
        setup.progress(static_cast<float>(scene.GetTimePrecise() - start), PeopleOut(*results),
                       static_cast<int>(results->people.size()));
    }
    return run;
}

}  // namespace roomevac
