#pragma once
// The default scene with a crowd on a square grid running to one exit, shared by the benchmarks.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "platform/scene/Scene.h"
#include "platform/xr/ScriptedXrInput.h"
#include "rewind/Rewindable.h"
#include "scene/DefaultScene.h"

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

/// Where the people of one size stand: a grid of `columns` at `spacing` on a floor of `floorSize`.
struct Placement {
    float floorSize = 0.0F;
    float spacing = 0.0F;
    int columns = 0;
    bool fixedFloor = false;

    static Placement For(int people, bool fixedFloor) {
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
        return {spacing * (column - 0.5F * static_cast<float>(inRow - 1)), 0.0F,
                Exit().z - FRONT_ROW_TO_EXIT - spacing * row};
    }

    [[nodiscard]] int Rows(int people) const { return (people + columns - 1) / columns; }
};

/// The default scene with `people` characters and one exit.
struct RunningRoom {
    platform::Scene scene;
    roomevac::DefaultScene content;
    roomevac::CharacterManager* characters = nullptr;
    double buildMilliseconds = 0.0;
    Placement placement;

    RunningRoom(int people, bool fixedFloor) : placement(Placement::For(people, fixedFloor)) {
        roomevac::DefaultScene::Options options;
        options.input = std::make_shared<platform::ScriptedXrInput>();
        options.dataDirectory = std::filesystem::temp_directory_path() / "roomevac-bench";
        options.walkableSize = placement.floorSize;
        content = roomevac::DefaultScene::Build(scene, options);
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        Tick(2);
        characters = content.characterManager;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < people; ++i) {
            characters->RecreateCharacter(placement.Spot(i, people), platform::Quat::Identity(), Vec3::One());
        }
        Tick(1);
        buildMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        characters->AddDestination(placement.Exit(), false);
        Tick(2);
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
