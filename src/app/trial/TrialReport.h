#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/RunReport.h"
#include "platform/math/Vec3.h"
#include "platform/storage/Json.h"

namespace roomevac {

/// What a headless play of the developer trial scene showed, written as JSON like a run's report.
struct TrialReport {
    struct TrajectoryPoint {
        float time = 0.0F;        ///< Game time, seconds.
        platform::Vec3 position;  ///< World, metres.
    };

    float frameRate = 0.0F;
    platform::Vec3 start;   ///< Where the figure stood, world metres.
    platform::Vec3 target;  ///< Where it walked to, world metres.
    /// The figure's positions with their game times: the first frame at or after each 0.1 s of game time.
    std::vector<TrajectoryPoint> trajectory;
    std::optional<float> walkStartTime;  ///< Game time the walk started, seconds.
    std::optional<float> arrivalTime;    ///< Game time the arrival was handled, seconds.
    float walkTimeScale = 0.0F;          ///< Game seconds per real second while walking (last walking frame).
    float walkFixedStep = 0.0F;          ///< Fixed-step length while walking, seconds.
    float fixedStep = 0.0F;    ///< Fixed-step length before the walk and after the arrival, seconds.
    std::size_t arrivals = 0;  ///< "reached" log lines: how often the arrival was handled.
    bool recordingAtEnd = false;
    std::int32_t snapshots = 0;     ///< Snapshots the recorder took.
    std::size_t tubeVertices = 0;   ///< Of the trail tube built on arrival.
    std::size_t tubeTriangles = 0;  ///< Of the trail tube built on arrival.
    std::vector<RunReport::LogLine> log;
    std::vector<std::string> screenshots;  ///< Files written, in order.
    std::int64_t frames = 0;
    float gameTime = 0.0F;             ///< Seconds of game time played.
    double wallClockSeconds = 0.0;     ///< Real time the play took.
    std::optional<std::string> error;  ///< Why the trial failed; none when the figure arrived.

    [[nodiscard]] bool Succeeded() const { return !error.has_value(); }
    [[nodiscard]] platform::Json ToJson() const;
    /// Writes the report, replacing `path` in one step. Throws platform::StorageError when it cannot.
    void Write(const std::filesystem::path& path) const;
};

}  // namespace roomevac
