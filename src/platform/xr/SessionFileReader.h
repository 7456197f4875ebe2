#pragma once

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
    /// Reads the file; its path as given names it in errors.
    static SessionFile Read(const std::filesystem::path& path);
    /// Reads a session from `text`; `sourceName` names it in errors.
    static SessionFile Parse(std::string_view text, const std::string& sourceName);
};

}  // namespace platform
