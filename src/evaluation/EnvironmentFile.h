#pragma once

#include <filesystem>

#include "persistence/SaveData.h"

namespace roomevac {

/// A saved environment read for an evaluation.
class EnvironmentFile {
public:
    EnvironmentFile() = delete;

    /// Reads and checks the save file at `path`. Throws EvaluationError, naming the file and what is
    /// wrong, for a file that cannot be read, is not a save file, or has no characters or no destinations.
    [[nodiscard]] static SaveData Read(const std::filesystem::path& path);
};

}  // namespace roomevac
