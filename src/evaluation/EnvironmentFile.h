#pragma once

#include <filesystem>
#include <string>

#include "persistence/SaveData.h"
#include "platform/math/Vec2.h"

namespace roomevac {

/// A saved environment read for an evaluation.
class EnvironmentFile {
public:
    /// Positions and scales further than this from the file's origin are no room: metres. The floor is
    /// tens of metres across; a person or exit a few hundred metres off it is trapped, not refused.
    static constexpr float MAX_REACH = 1000.0F;

    EnvironmentFile() = delete;

    /// Reads and checks the save file at `path` with the reader and limits of the load path (a regular
    /// file of at most SaveData::MAX_FILE_BYTES, nesting at most SaveData::MAX_DEPTH). Throws
    /// EvaluationError, naming the file and what is wrong, for a file that cannot be read, is not a save
    /// file, has a position or scale beyond MAX_REACH (naming the member), or has no characters or no
    /// destinations.
    [[nodiscard]] static SaveData Read(const std::filesystem::path& path);
    /// Throws EvaluationError, starting with `what`, for a fire position beyond MAX_REACH.
    static void CheckFire(const platform::Vec2& fire, const std::string& what);
};

}  // namespace roomevac
