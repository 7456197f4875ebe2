#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Quat.h"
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
    struct CharacterRecord {
        platform::Vec3 position;  ///< World, metres, at the end.
        bool arrived = false;
        std::vector<platform::Vec3> trajectory;  ///< World positions every 0.1 s of game time.
    };
    struct ObstacleRecord {
        platform::Vec3 position;  ///< World, metres.
        platform::Quat rotation;  ///< World.
        platform::Vec3 scale;     ///< Local: front edge, height, side edge, metres.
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
};

}  // namespace roomevac
