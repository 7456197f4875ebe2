#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/xr/SessionFile.h"
#include "platform/xr/SessionFileError.h"

namespace platform {

/// Reads session files. A file that is not valid JSON or not a valid session is refused with a
/// SessionFileError such as `session.json:7: expected a number for "at"`.
class SessionFileReader {
public:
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
    /// Reads the file; its path as given names it in errors.
    static SessionFile Read(const std::filesystem::path& path);
    /// Reads a session from `text`; `sourceName` names it in errors.
    static SessionFile Parse(std::string_view text, const std::string& sourceName);
};

}  // namespace platform
