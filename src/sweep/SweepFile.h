#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/storage/Json.h"
#include "sweep/RoomLayout.h"
#include "sweep/SweepAxes.h"

namespace roomevac {

/// Reads a sweep file: {"environment": SAVE FILE, "fires": [...], "closedExits": [...], "people": [...],
/// "seeds": [...]}, every axis but the environment optional (docs/sweeps.md).
class SweepFile {
public:
    /// The largest sweep planned: each variant is a folder of results.
    static constexpr std::size_t MAX_VARIANTS = 100000;
    /// Points of a fire grid along one side.
    static constexpr int MAX_GRID_SIDE = 1000;
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t{1024} * 1024;

    SweepFile() = delete;

    /// The environment named by the sweep file at `path`, relative to the file's folder.
    /// Throws SweepError naming the file (and member) when it cannot be read or names no environment.
    [[nodiscard]] static std::filesystem::path EnvironmentOf(const std::filesystem::path& path);

    /// The axes of the sweep file at `path` for the environment laid out as `room`. Throws SweepError
    /// naming the file, the member and what is wrong.
    [[nodiscard]] static SweepDefinition Read(const std::filesystem::path& path, const RoomLayout& room);
    /// The same for the file's object `json`; `where` starts every message.
    [[nodiscard]] static SweepDefinition Parse(const platform::Json& json, const std::string& where,
                                               const std::filesystem::path& folder, const RoomLayout& room);

private:
    [[nodiscard]] static platform::Json Load(const std::filesystem::path& path);
};

}  // namespace roomevac
