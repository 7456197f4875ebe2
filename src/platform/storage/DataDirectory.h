#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

/// The application's persistent data directory.
class DataDirectory {
public:
    /// Name of the application's folder below the user's data home.
    static constexpr const char* APPLICATION_FOLDER = "roomevac";

    /// The directory to use: `dataDirFlag` if given, else `xdgDataHome`/roomevac when that is an
    /// absolute path, else `home`/.local/share/roomevac. The result is absolute, normalised and has no
    /// trailing separator. Throws StorageError when none of them gives a usable path.
    static std::filesystem::path Choose(const std::optional<std::string>& dataDirFlag,
                                        const std::optional<std::string>& xdgDataHome,
                                        const std::optional<std::string>& home);

    /// Choose() with $XDG_DATA_HOME and $HOME, then creates the directory if it is missing.
    /// Throws StorageError naming the path when it cannot be created or is not a directory.
    static std::filesystem::path Resolve(const std::optional<std::string>& dataDirFlag);
};

}  // namespace platform
