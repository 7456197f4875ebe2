#pragma once
// The default scene with a crowd on a square grid running to one exit, or inside a room with two doors,
// shared by the benchmarks.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "characters/EvacuationRecorder.h"
#include "content/DefaultScene.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "platform/scene/Scene.h"
#include "platform/xr/ScriptedXrInput.h"
#include "rewind/Rewindable.h"

namespace bench {

using platform::Vec3;

constexpr float FRAME = 1.0F / 72.0F;
// People stand on a square grid at one spacing whatever their number, the first row ahead of the rest
// and nearest the exit point at the floor's far edge; the floor grows with the grid.
constexpr float SPACING = 0.6F;
constexpr float SIDE_MARGIN = 1.0F;  // beside and behind the grid
constexpr float FRONT_ROW_TO_EXIT = 1.5F;
constexpr float EXIT_TO_EDGE = 1.0F;
// The floor as it was fixed before: people spread over most of it, closer as they get more.
constexpr float FIXED_FLOOR = roomevac::DefaultScene::WALKABLE_SIZE;
constexpr float FIXED_GRID_WIDTH = 18.0F;
constexpr float FIXED_GRID_DEPTH = 16.0F;
constexpr float FIXED_GRID_BACK_Z = -8.5F;
// The room around the grid: walls, furniture and the way out.
constexpr float WALL_THICKNESS = 0.2F;
constexpr float WALL_HEIGHT = 2.5F;
constexpr float ROOM_MARGIN = 1.0F;  // between the grid and the side and back walls
constexpr float AISLE = 2.5F;        // between the front row and the front wall
constexpr float MIN_ROOM_HALF_WIDTH = 4.0F;
constexpr float OUTSIDE = 2.5F;  // floor beyond the front wall
constexpr float EXIT_BEYOND_WALL = 1.5F;
constexpr float MIN_DOOR_WIDTH = 1.2F;
constexpr float TABLE_HEIGHT = 0.75F;

enum class Layout { grid, room };

/// An axis-aligned box on the floor from (x0, z0) to (x1, z1), `height` tall.
struct FloorBox {
    float x0, z0, x1, z1, height;
};

/// Where the people of one size stand: a grid of `columns` at `spacing` on a floor of `floorSize`.
struct Placement {
    float floorSize = 0.0F;
    float spacing = 0.0F;
    int columns = 0;
    bool fixedFloor = false;

    static Placement For(int people, bool fixedFloor, Layout layout = Layout::grid) {
        if (layout == Layout::room) {
            return ForRoom(people);
        }
        if (fixedFloor) {
            const float spacing = std::min(
                SPACING, std::sqrt(FIXED_GRID_WIDTH * FIXED_GRID_DEPTH / static_cast<float>(people)));
            return {FIXED_FLOOR, spacing, static_cast<int>(FIXED_GRID_WIDTH / spacing) + 1, true};
        }
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(people))));
        const int rows = (people + columns - 1) / columns;
        const float width = SPACING * static_cast<float>(columns - 1) + 2.0F * SIDE_MARGIN;
        const float depth =
            SPACING * static_cast<float>(rows - 1) + SIDE_MARGIN + FRONT_ROW_TO_EXIT + EXIT_TO_EDGE;
        return {std::max({FIXED_FLOOR, width, depth}), SPACING, columns, false};
    }

    [[nodiscard]] Vec3 Exit() const { return {0.0F, 0.0F, 0.5F * floorSize - EXIT_TO_EDGE}; }

    [[nodiscard]] Vec3 Spot(int i, int people) const {
        const auto column = static_cast<float>(i % columns);
        const auto row = static_cast<float>(i / columns);
        if (fixedFloor) {
            // From the back row at the far side towards the exit.
            return {-0.5F * FIXED_GRID_WIDTH + spacing * column, 0.0F, FIXED_GRID_BACK_Z + spacing * row};
        }
        // From the front row; each row centred on the exit's line.
        const int inRow = std::min(columns, people - (i / columns) * columns);
        const float frontRow = room ? FrontWallZ() - AISLE : Exit().z - FRONT_ROW_TO_EXIT;
        return {spacing * (column - 0.5F * static_cast<float>(inRow - 1)), 0.0F, frontRow - spacing * row};
    }

    [[nodiscard]] int Rows(int people) const { return (people + columns - 1) / columns; }

    /// The grid in a room whose front wall stands `AISLE` ahead of the front row.
    static Placement ForRoom(int people) {
        Placement at = For(people, false, Layout::grid);
        const int rows = at.Rows(people);
        const float halfWidth = RoomHalfWidth(at.columns);
        const float depth = ROOM_MARGIN + SPACING * static_cast<float>(rows - 1) + AISLE + OUTSIDE;
        at.floorSize = std::max({FIXED_FLOOR, 2.0F * halfWidth + 2.0F, depth + 2.0F});
        at.room = true;
        return at;
    }

    static float RoomHalfWidth(int columns) {
        return std::max(MIN_ROOM_HALF_WIDTH, 0.5F * SPACING * static_cast<float>(columns - 1) + ROOM_MARGIN);
    }

    bool room = false;

    [[nodiscard]] float FrontWallZ() const { return 0.5F * floorSize - OUTSIDE; }
    [[nodiscard]] float DoorX() const { return 0.5F * RoomHalfWidth(columns); }
    [[nodiscard]] float DoorWidth() const {
        return std::max(MIN_DOOR_WIDTH, 2.0F * RoomHalfWidth(columns) / 8.0F);
    }

    [[nodiscard]] std::vector<Vec3> Exits() const {
        if (!room) {
            return {Exit()};
        }
        const float z = FrontWallZ() + EXIT_BEYOND_WALL;
        return {{-DoorX(), 0.0F, z}, {DoorX(), 0.0F, z}};
    }

    /// Walls with two doors, and the furniture: a table between the doors, tables along the side walls
    /// and a cabinet at the back wall.
    [[nodiscard]] std::vector<FloorBox> RoomBoxes(int people) const {
        const float half = RoomHalfWidth(columns);
        const float front = FrontWallZ();
        const float back = front - AISLE - SPACING * static_cast<float>(Rows(people) - 1) - ROOM_MARGIN;
        const float t = WALL_THICKNESS;
        const float door = 0.5F * DoorWidth();
        std::vector<FloorBox> boxes{
            {-half - t, back - t, half + t, back, WALL_HEIGHT},           // back wall
            {-half - t, back, -half, front, WALL_HEIGHT},                 // left wall
            {half, back, half + t, front, WALL_HEIGHT},                   // right wall
            {-half - t, front, -DoorX() - door, front + t, WALL_HEIGHT},  // front wall, left of the doors
            {-DoorX() + door, front, DoorX() - door, front + t, WALL_HEIGHT},
            {DoorX() + door, front, half + t, front + t, WALL_HEIGHT},
            {-0.8F, front - 1.65F, 0.8F, front - 0.85F, TABLE_HEIGHT},  // table between the doors
            {-half + 0.05F, front - 2.3F, -half + 0.8F, front - 0.7F, TABLE_HEIGHT},
            {half - 0.8F, front - 2.3F, half - 0.05F, front - 0.7F, TABLE_HEIGHT},
            {-1.0F, back + 0.05F, 1.0F, back + 0.55F, 1.8F},  // cabinet at the back wall
        };
        return boxes;
    }

    [[nodiscard]] Vec3 FirePosition(int people) const {
        const float half = RoomHalfWidth(columns);
        const float back =
            FrontWallZ() - AISLE - SPACING * static_cast<float>(Rows(people) - 1) - ROOM_MARGIN;
        return {-half + 0.6F, 0.0F, back + 0.6F};
    }
};

/// The default scene with `people` characters and one exit.
struct RunningRoom {
    platform::Scene scene;
    roomevac::DefaultScene content;
    roomevac::CharacterManager* characters = nullptr;
    double buildMilliseconds = 0.0;
    Placement placement;

    RunningRoom(int people, bool fixedFloor, Layout layout = Layout::grid)
        : placement(Placement::For(people, fixedFloor, layout)) {
        roomevac::DefaultScene::Options options;
        options.input = std::make_shared<platform::ScriptedXrInput>();
        options.dataDirectory = std::filesystem::temp_directory_path() / "roomevac-bench";
        options.walkableSize = placement.floorSize;
        content = roomevac::DefaultScene::Build(scene, options);
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        Tick(2);
        characters = content.characterManager;
        if (placement.room) {
            BuildRoom(people);
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < people; ++i) {
            characters->RecreateCharacter(placement.Spot(i, people), platform::Quat::Identity(), Vec3::One());
        }
        Tick(1);
        buildMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        for (const Vec3& exit : placement.Exits()) {
            characters->AddDestination(exit, false);
        }
        Tick(2);
        // The walls and furniture are carved into the mesh before anyone runs.
        for (int i = 0; i < 1000 && !content.navigation->IsUpToDate(); ++i) {
            Tick(1);
        }
    }

    void BuildRoom(int people) {
        for (const FloorBox& box : placement.RoomBoxes(people)) {
            // The obstacle's node stands at its box's corner of largest x and smallest z.
            content.obstacleManager->AddObstacle({box.x1, 0.0F, box.z0}, platform::Quat::Identity(),
                                                 {box.x1 - box.x0, box.height, box.z1 - box.z0});
        }
        content.fireManager->PlaceFire(placement.FirePosition(people));
    }

    [[nodiscard]] bool EveryoneOut() const {
        return std::all_of(
            characters->characters.begin(), characters->characters.end(),
            [](const platform::NodeHandle& person) {
                return person->GetComponent<roomevac::Character>()->GetArrivalTime().has_value();
            });
    }

    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME);
        }
    }

    /// Everyone back at the start, then a new run begins (recording included) and its paths are asked for.
    void StartRun() {
        characters->ResetCharacters();
        Tick(1);
        characters->StartFleeing();
    }

    [[nodiscard]] std::size_t SnapshotCount() const {
        std::size_t count = 0;
        for (const platform::NodeHandle& person : characters->characters) {
            if (const auto* recorder = person->GetComponent<roomevac::Rewindable>()) {
                count += recorder->characterRewindStates.size();
            }
        }
        return count;
    }

    /// People whose run is still recorded: an arrival stops the recording and builds the trail tube.
    [[nodiscard]] std::size_t RecordingCount() const {
        std::size_t count = 0;
        for (const platform::NodeHandle& person : characters->characters) {
            if (const auto* recorder = person->GetComponent<roomevac::Rewindable>()) {
                count += recorder->GetRecording() ? 1U : 0U;
            }
        }
        return count;
    }

    /// Heap bytes the current run's evacuation record holds in its paths (a sample per frame and person).
    [[nodiscard]] std::int64_t EvacuationRecordBytes() const {
        const roomevac::EvacuationResults* run = content.evacuationRecorder->GetLastRun();
        std::int64_t bytes = 0;
        if (run != nullptr) {
            for (const roomevac::PersonResult& person : run->people) {
                bytes += static_cast<std::int64_t>(person.trajectory.capacity() *
                                                   sizeof(roomevac::TrajectorySample));
            }
        }
        return bytes;
    }

    [[nodiscard]] double MeanMetresFromStart() const {
        double moved = 0.0;
        for (const platform::NodeHandle& person : characters->characters) {
            const auto* character = person->GetComponent<roomevac::Character>();
            moved += Vec3::Distance(person->GetPosition(), character->startingPos);
        }
        return moved / static_cast<double>(std::max<std::size_t>(1, characters->characters.size()));
    }
};

}  // namespace bench
