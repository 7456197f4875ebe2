// Whole frames of the default scene during a run, with many people fleeing in the room: what a headset
// frame costs (72 Hz leaves about 13.9 ms) without drawing.
#include <benchmark/benchmark.h>

#include <memory>

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "platform/scene/Scene.h"
#include "platform/xr/ScriptedXrInput.h"
#include "scene/DefaultScene.h"

namespace {

constexpr float FRAME = 1.0F / 72.0F;
// Restart the run before most people have left, so that frames stay busy.
constexpr int FRAMES_PER_RUN = 144;

struct RunningRoom {
    platform::Scene scene;
    roomevac::DefaultScene content;
    roomevac::CharacterManager* characters = nullptr;

    explicit RunningRoom(int people) {
        roomevac::DefaultScene::Options options;
        options.input = std::make_shared<platform::ScriptedXrInput>();
        options.dataDirectory = std::filesystem::temp_directory_path() / "roomevac-bench";
        content = roomevac::DefaultScene::Build(scene, options);
        content.settings.Apply("GameManager.useZeroAsFloorHeight", true);
        Tick(2);
        characters = content.characterManager;
        // People on a grid in the middle of a 6 m x 5 m room, exits at two walls.
        const int columns = 10;
        for (int i = 0; i < people; ++i) {
            const float x = -2.25F + 0.5F * static_cast<float>(i % columns);
            const float z = 0.5F + 0.5F * static_cast<float>(i / columns);
            characters->RecreateCharacter({x, 0.0F, z}, platform::Quat::Identity(), platform::Vec3::One());
        }
        characters->AddDestination({-3.0F, 0.0F, 2.5F}, false);
        characters->AddDestination({3.0F, 0.0F, 2.5F}, false);
        Tick(2);
    }

    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME);
        }
    }
};

void BM_FrameDuringRun(benchmark::State& state) {
    RunningRoom room(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        if (frame % FRAMES_PER_RUN == 0) {
            state.PauseTiming();
            room.characters->ResetCharacters();
            room.Tick(1);
            room.characters->StartFleeing();
            state.ResumeTiming();
        }
        room.scene.Tick(FRAME);
        ++frame;
    }
    // Shows that the people really ran: mean distance from where they started.
    double moved = 0.0;
    for (const platform::NodeHandle& person : room.characters->characters) {
        const auto* character = person->GetComponent<roomevac::Character>();
        moved += platform::Vec3::Distance(person->GetPosition(), character->startingPos);
    }
    state.counters["meanMetresFromStart"] = moved / static_cast<double>(state.range(0));
    state.SetLabel(std::to_string(state.range(0)) + " people");
}
BENCHMARK(BM_FrameDuringRun)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
