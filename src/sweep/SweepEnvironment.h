#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "persistence/SaveData.h"
#include "platform/storage/Json.h"

namespace roomevac {

/// The save file a sweep varies, kept as read so that members this program does not know (fires saved
/// with the room, say) reach every variant unchanged.
// NOLINTNEXTLINE(bugprone-exception-escape): its implicit move is as noexcept as its members' moves
struct SweepEnvironment {
    std::filesystem::path path;
    platform::Json json;  ///< The file's object as read.
    SaveData data;        ///< The same, checked.
    std::string hash;     ///< FNV-1a of the file's bytes, 16 hex digits: tells a changed file apart.

    /// Reads and checks the save file at `path` with the limits of loading. Throws SweepError naming
    /// the file and what is wrong, also for a file without characters or destinations.
    [[nodiscard]] static SweepEnvironment Read(const std::filesystem::path& path);
};

}  // namespace roomevac
