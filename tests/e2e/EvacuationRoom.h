#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "content/GaitSpeed.h"
#include "content/Templates.h"
#include "environment/FireManager.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/storage/TempDirectory.h"
#include "platform/ui/TextLabel.h"
#include "platform/xr/ScriptedXrInput.h"
#include "ui/StatusTextManager.h"

namespace roomevac::testing {

/// A wall or block, standing on the floor: its footprint's centre (x, z) and size (x, z), metres.
struct Wall {
    float x;
    float z;
    float sizeX;
    float sizeZ;

    [[nodiscard]] bool Contains(const platform::Vec3& p) const {
        return std::abs(p.x - x) < sizeX / 2.0F && std::abs(p.z - z) < sizeZ / 2.0F;
    }
};

/// One evacuation of the default scene, played frame by frame as the headset would, with every person's
/// position taken each frame: the people (spheres, so no skeleton is animated), their exits, walls carved
/// into the navigation mesh and, optionally, fires. Measures what the verification cases need.
class EvacuationRoom {
public:
    static constexpr float FRAME = 1.0F / 30.0F;
    static constexpr float STOPPING_DISTANCE = Templates::CharacterSettings{}.stoppingDistance;
    static constexpr float RADIUS = Templates::CharacterSettings{}.radius;

    platform::Scene scene;
    platform::TempDirectory dataDir;
    DefaultScene content;
    std::vector<Wall> walls;

    /// `settings`: scene settings by "Class.field", applied before the scene starts.
    /// `floorSize`: edge of the square walkable floor, metres.
    explicit EvacuationRoom(const nlohmann::json& settings = nlohmann::json::object(),
                            float floorSize = DefaultScene::WALKABLE_SIZE) {
        DefaultScene::Options options;
        options.walkableSize = floorSize;
        options.input = std::make_shared<platform::ScriptedXrInput>();
        options.dataDirectory = dataDir.Path();
        content = DefaultScene::Build(scene, options);
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        // Other draws of people's speeds, for figures over several seeds.
        if (const char* seed = std::getenv("ROOMEVAC_CROWD_SEED"); seed != nullptr) {
            content.settings.Apply("GaitSpeed.seed", std::stoi(seed));
        }
        for (const auto& [name, value] : settings.items()) {
            content.settings.Apply(name, value);
        }
        Tick(2);
        content.characterManager->SetVisualizationMode(Character::VisualizationMode::sphere);
    }

    void AddWall(const Wall& wall) {
        walls.push_back(wall);
        platform::Node& node = scene.CreateNode("Wall");
        node.SetPosition({wall.x, 0.0F, wall.z});
        node.SetLocalScale({wall.sizeX, 2.0F, wall.sizeZ});
        node.AddComponent<platform::NavMeshObstacle>();
    }
    void AddPerson(const platform::Vec3& at) {
        content.characterManager->RecreateCharacter(at, platform::Quat::Identity(), platform::Vec3::One());
    }
    /// `columns` x `rows` people `spacing` apart, the first at `corner`, rows going along -z.
    void AddBlock(const platform::Vec3& corner, int columns, int rows, float spacing) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                AddPerson(corner + platform::Vec3{spacing * static_cast<float>(c), 0.0F,
                                                  -spacing * static_cast<float>(r)});
            }
        }
    }
    /// Exits go to the people there are: add the people first.
    void AddExit(const platform::Vec3& at) { content.characterManager->AddDestination(at, false); }
    void AddFire(const platform::Vec3& at) { content.fireManager->firePositions.push_back(at); }

    /// Lets the mesh take the walls, starts the run and plays until everyone has arrived or `timeout`
    /// seconds have passed; true when everyone arrived.
    bool Evacuate(float timeout) {
        for (int i = 0; i < 300 && !content.navigation->IsUpToDate(); ++i) {
            Tick(1);
        }
        people = Characters();
        track.assign(people.size(), {});
        exitOf.clear();
        content.characterManager->StartFleeing();
        start = scene.GetTime();
        for (Character* person : people) {
            exitOf.push_back(person->navMeshAgent->GetDestination());
        }
        while (scene.GetTime() - start < timeout) {
            Tick(1);
            TakeSample();
            if (std::all_of(people.begin(), people.end(),
                            [](const Character* c) { return c->GetArrivalTime().has_value(); })) {
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] std::size_t Arrived() const {
        return static_cast<std::size_t>(std::count_if(people.begin(), people.end(), [](const Character* c) {
            return c->GetArrivalTime().has_value();
        }));
    }
    /// The elapsed time on the panel, seconds; none while hidden.
    [[nodiscard]] std::optional<float> ShownElapsedTime() const {
        const platform::Node* panel = content.statusTextManager->timerParent.Get();
        if (panel == nullptr || !panel->IsActiveInHierarchy()) {
            return std::nullopt;
        }
        const std::string text = panel->GetComponentInChildren<platform::TextLabel>(true)->text;
        return std::stof(text.substr(text.find('\n') + 1));
    }
    /// Seconds from the start until the last person first stood within the stopping distance of its exit,
    /// as the samples show (independent of the characters' own arrival reports).
    [[nodiscard]] float LastReachedExit() const {
        float last = 0.0F;
        for (std::size_t i = 0; i < people.size(); ++i) {
            last = std::max(last, FirstWithin(i, STOPPING_DISTANCE));
        }
        return last;
    }
    /// Seconds from the start until person `i` first stood within `distance` of its exit; +inf if never.
    [[nodiscard]] float FirstWithin(std::size_t i, float distance) const {
        for (const Point& s : track[i]) {
            if (Flat(s.position - exitOf[i]) <= distance) {
                return s.time;
            }
        }
        return std::numeric_limits<float>::infinity();
    }
    /// Greatest overlap of two bodies on their way (neither arrived), as a share of a diameter.
    [[nodiscard]] float WorstOverlap() const { return worstOverlap / (2.0F * RADIUS); }
    /// Samples whose position lies inside a wall.
    [[nodiscard]] int PointsInsideWalls() const {
        int inside = 0;
        for (const auto& samples : track) {
            for (const Point& s : samples) {
                inside += static_cast<int>(std::any_of(
                    walls.begin(), walls.end(), [&](const Wall& w) { return w.Contains(s.position); }));
            }
        }
        return inside;
    }
    /// Times (from the start) at which people first crossed the line z = `lineZ` going towards +z, sorted.
    [[nodiscard]] std::vector<float> CrossingTimes(float lineZ) const {
        std::vector<float> times;
        for (const auto& samples : track) {
            for (std::size_t k = 1; k < samples.size(); ++k) {
                if (samples[k - 1].position.z < lineZ && samples[k].position.z >= lineZ) {
                    times.push_back(samples[k].time);
                    break;
                }
            }
        }
        std::sort(times.begin(), times.end());
        return times;
    }
    /// Density (persons/m²) and mean speed (m/s) in a measuring area from `from` to `to` seconds after the
    /// start, over the samples in that window: people counted in the area, speeds from their motion.
    struct AreaMeasure {
        float density = 0.0F;
        float speed = 0.0F;
    };
    [[nodiscard]] AreaMeasure MeasureArea(const Wall& area, float from, float to) const {
        double people = 0.0;
        double speeds = 0.0;
        int frames = 0;
        const std::size_t samples = track.empty() ? 0 : track.front().size();
        for (std::size_t k = 1; k < samples; ++k) {
            const float time = track.front()[k].time;
            if (time < from || time > to) {
                continue;
            }
            ++frames;
            for (const auto& samplesOfOne : track) {
                if (k < samplesOfOne.size() && area.Contains(samplesOfOne[k].position)) {
                    people += 1.0;
                    const float dt = samplesOfOne[k].time - samplesOfOne[k - 1].time;
                    speeds += Flat(samplesOfOne[k].position - samplesOfOne[k - 1].position) / dt;
                }
            }
        }
        if (frames == 0 || people == 0.0) {
            return {};
        }
        return {static_cast<float>(people / frames / (area.sizeX * area.sizeZ)),
                static_cast<float>(speeds / people)};
    }
    [[nodiscard]] const std::vector<Character*>& People() const { return people; }
    [[nodiscard]] float DesiredRunSpeed(std::size_t i) const {
        return people[i]->GetNode().GetComponent<GaitSpeed>()->runSpeed;
    }

    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME);
        }
    }

private:
    struct Point {
        float time;
        platform::Vec3 position;
        bool arrived;
    };

    std::vector<Character*> people;
    std::vector<std::vector<Point>> track;
    std::vector<platform::Vec3> exitOf;
    float start = 0.0F;
    float worstOverlap = 0.0F;
    std::vector<std::size_t> order;

    static float Flat(const platform::Vec3& v) { return std::hypot(v.x, v.z); }

    [[nodiscard]] std::vector<Character*> Characters() const {
        std::vector<Character*> found;
        for (const platform::NodeHandle& handle : content.characterManager->characters) {
            found.push_back(handle->GetComponent<Character>());
        }
        return found;
    }

    void TakeSample() {
        const float now = scene.GetTime() - start;
        for (std::size_t i = 0; i < people.size(); ++i) {
            track[i].push_back(
                {now, people[i]->GetNode().GetPosition(), people[i]->GetArrivalTime().has_value()});
        }
        // Pairs closer than a diameter, found along x: large crowds are sampled every frame.
        order.resize(people.size());
        for (std::size_t i = 0; i < people.size(); ++i) {
            order[i] = i;
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return track[a].back().position.x < track[b].back().position.x;
        });
        for (std::size_t a = 0; a < order.size(); ++a) {
            const Point& p = track[order[a]].back();
            if (p.arrived) {
                continue;
            }
            for (std::size_t b = a + 1; b < order.size(); ++b) {
                const Point& q = track[order[b]].back();
                if (q.position.x - p.position.x >= 2.0F * RADIUS) {
                    break;
                }
                if (!q.arrived) {
                    worstOverlap = std::max(worstOverlap, 2.0F * RADIUS - Flat(p.position - q.position));
                }
            }
        }
    }
};

}  // namespace roomevac::testing
