#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "characters/EvacuationResults.h"
#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/storage/Json.h"

namespace roomevac {

/// What a scripted run showed and how it ended, written as JSON.
struct RunReport {
    struct TimedText {
        float time = 0.0F;  ///< Game time the text appeared, seconds.
        std::string text;
    };
    struct Message {
        float time = 0.0F;  ///< Game time the message appeared, seconds.
        std::string kind;   ///< "error" or "success".
        std::string text;
    };
    struct LogLine {
        float time = 0.0F;  ///< Game time of the frame that wrote the line, seconds (0 before the first).
        std::string level;  ///< "info", "warning" or "error".
        std::string text;
    };
    struct TrajectoryPoint {
        float time = 0.0F;        ///< Game time of the sample, seconds.
        platform::Vec3 position;  ///< World, metres.
    };
    /// A character as it was at the end.
    struct CharacterRecord {
        platform::Vec3 position;  ///< World, metres.
        platform::Quat rotation;  ///< World.
        platform::Vec3 scale;     ///< Local.
        bool arrived = false;
        std::string look;                         ///< "humanoid" or "sphere".
        platform::Rgba color;                     ///< Body colour; a is its opacity.
        std::string traceMode;                    ///< "none", "trail", "ghostHumanoid" or "ghostSphere".
        bool recording = false;                   ///< Its recorder was still taking snapshots.
        std::int32_t snapshots = 0;               ///< Recorded snapshots.
        std::int32_t humanoidGhosts = 0;          ///< Live ghosts of its humanoid ghost trace.
        std::int32_t sphereGhosts = 0;            ///< Live ghosts of its sphere ghost trace.
        std::vector<TrajectoryPoint> trajectory;  ///< World positions every 0.1 s of game time.
    };
    /// An obstacle or an arcade at the end.
    struct ObstacleRecord {
        platform::Vec3 position;  ///< World, metres.
        platform::Quat rotation;  ///< World.
        platform::Vec3 scale;     ///< Local: front edge, height, side edge, metres.
    };
    /// A panel appeared or went away.
    struct VisibilityChange {
        float time = 0.0F;  ///< Game time of the frame after which it changed, seconds.
        std::string panel;  ///< "status", "menu" or "timer".
        bool shown = false;
    };
    /// The selected rewind trail changed.
    struct TrailSelection {
        float time = 0.0F;
        std::optional<int> character;  ///< Index into `characters` of the trail's owner; none: no trail.
    };

    std::string session;  ///< The session file as named.
    float frameRate = 0.0F;
    std::vector<TimedText> statusTexts;  ///< Every change of the status text.
    std::vector<Message> messages;       ///< Every error or success message shown.
    std::vector<TimedText> timerTexts;   ///< Every elapsed-time text shown.
    std::vector<TimedText> captions;     ///< The session's captions as they appeared.
    std::vector<LogLine> log;
    std::vector<CharacterRecord> characters;
    std::vector<ObstacleRecord> obstacles;
    std::vector<ObstacleRecord> arcades;
    std::vector<VisibilityChange> visibility;     ///< The start state of each panel, then every change.
    std::vector<TrailSelection> trailSelections;  ///< Every change of the selected trail.
    std::vector<EvacuationResults> runs;  ///< Every run of the characters, with each person's results.
    std::vector<platform::Vec3> destinations;
    std::vector<platform::Vec3> fires;
    std::vector<std::string> saveFiles;  ///< Files in the data directory at the end.
    std::int64_t frames = 0;
    float gameTime = 0.0F;             ///< Seconds of game time played.
    double wallClockSeconds = 0.0;     ///< Real time the run took.
    bool quit = false;                 ///< The application asked to quit, which ended the run.
    std::optional<std::string> error;  ///< Why the run failed; none for a run that played to its end.

    [[nodiscard]] bool Succeeded() const { return !error.has_value(); }
    [[nodiscard]] platform::Json ToJson() const;
    /// Writes the report, replacing `path` in one step. Throws platform::StorageError when it cannot.
    void Write(const std::filesystem::path& path) const;
    /// Writes any report: indented, each point on one line, replacing `path` in one step.
    static void WriteJson(const platform::Json& report, const std::filesystem::path& path);
};

}  // namespace roomevac
