#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/session/SessionFile.h"
#include "platform/session/SessionFileError.h"

namespace platform {

/// Reads session files. A file that is not valid JSON or not a valid session is refused with a
/// SessionFileError such as `session.json:7: expected a number for "at"`.
///
/// Every input is bounded: the file's size and nesting, and each number to the range below, so that a
/// session always ends and its reading costs memory in proportion to its size.
class SessionFileReader {
public:
    /// A day-long soak session is a few megabytes; reading costs about 50 bytes per byte of text.
    static constexpr std::size_t MAX_FILE_BYTES = 16 * 1024 * 1024;
    /// A session nests five deep ("steps", a step, "controllerPose", "position", its numbers).
    static constexpr std::size_t MAX_DEPTH = 8;
    /// "frameRate", frames per second. [Limit: 1..1000]
    static constexpr float MIN_FRAME_RATE = 1.0F;
    static constexpr float MAX_FRAME_RATE = 1000.0F;
    /// Latest "at" and longest "timeout", seconds of game time: one day. [Limit: 0..86400]
    static constexpr float MAX_SESSION_SECONDS = 86400.0F;
    /// Longest "for", seconds. [Limit: > 0 and <= 3600]
    static constexpr float MAX_HOLD_SECONDS = 3600.0F;
    /// Largest coordinate of a point or direction, metres from the origin along each axis. [Limit: 1000]
    static constexpr float MAX_COORDINATE = 1000.0F;
    /// Largest "yaw" of "trackingOrigin", degrees either way. [Limit: 360]
    static constexpr float MAX_YAW = 360.0F;
    /// Largest number for a menu control's "value" either way (a slider value, a list entry).
    static constexpr float MAX_CONTROL_VALUE = 1000000.0F;

    /// The members a session file, a step and a waiting condition may have: the reader refuses any
    /// other, and docs/sessions.md is checked against these.
    static constexpr std::array<std::string_view, 6> SESSION_MEMBERS{"frameRate", "dataDir", "trackingOrigin",
                                                                     "settings",  "steps",   "comment"};
    static constexpr std::array<std::string_view, 20> STEP_MEMBERS{
        "at",    "until", "timeout",        "hold",       "release", "trigger", "grip",
        "stick", "head",  "controllerPose", "inUse",      "aim",     "tip",     "controller",
        "for",   "ui",    "value",          "screenshot", "caption", "comment"};
    static constexpr std::array<std::string_view, 4> CONDITION_MEMBERS{"status", "timer", "egress",
                                                                       "message"};

    /// Reads the file; its path as given names it in errors.
    static SessionFile Read(const std::filesystem::path& path);
    /// Reads a session from `text`; `sourceName` names it in errors.
    static SessionFile Parse(std::string_view text, const std::string& sourceName);
};

}  // namespace platform
