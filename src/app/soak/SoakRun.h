#pragma once

#include <string>
#include <vector>

#include "app/runner/RunReport.h"
#include "app/soak/MemoryUsage.h"

namespace roomevac {

/// The long-use run: 30 people are placed and saved once, then for the given game time the same
/// cycle repeats: load the saved room, build an obstacle, run, rewind a trail, reset, save into a
/// second file. Loading the first file each cycle keeps the room the same size, so any growth of
/// memory over the cycles is a leak.
class SoakRun {
public:
    /// People placed before the cycles start.
    static constexpr int PEOPLE = 30;
    /// Game seconds of one cycle.
    static constexpr float CYCLE_SECONDS = 45.0F;
    /// Frame rate of the soak; lower than a headset's, so that an hour stays affordable.
    static constexpr float FRAME_RATE = 30.0F;

    /// Memory at one minute of game time.
    struct Checkpoint {
        int minute = 0;
        MemoryUsage memory;
    };

    /// The first start: the people and exits placed and saved into the two files the cycles use.
    [[nodiscard]] static std::string SetUpText();
    /// The second start's session text, for about `minutes` of game time (at least one cycle).
    [[nodiscard]] static std::string Text(float minutes);
    /// Plays both starts headless in a fresh data directory, taking the memory of the second start
    /// after its first frame and at each whole minute of game time.
    [[nodiscard]] static RunReport Run(float minutes, std::vector<Checkpoint>& checkpoints);
};

}  // namespace roomevac
