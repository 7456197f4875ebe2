#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Whole-file access to the files directly inside one directory. Every name is a plain file name (no
/// separator, not "." or ".."); any other name is refused, so outside input cannot reach other paths.
/// Failures throw StorageError with the path and the reason.
class FileStore {
public:
    /// Whether `name` is a plain file name that the other operations accept.
    [[nodiscard]] static bool IsPlainFileName(std::string_view name);

    /// Names of the regular files directly in `directory` (no subdirectories), sorted by byte value.
    [[nodiscard]] static std::vector<std::string> ListFiles(const std::filesystem::path& directory);
    /// Whether `directory`/`name` is a regular file (or a link to one).
    [[nodiscard]] static bool Exists(const std::filesystem::path& directory, std::string_view name);
    /// The whole content of `directory`/`name`.
    [[nodiscard]] static std::string ReadAll(const std::filesystem::path& directory, std::string_view name);
    /// Replaces the whole content of `directory`/`name` (creating it if needed) in one step: the text
    /// goes to a hidden temporary file in the same directory, is flushed to the disk and then renamed
    /// over the old file. On any failure the temporary file is removed and the old file is unchanged.
    static void WriteAtomic(const std::filesystem::path& directory, std::string_view name,
                            std::string_view content);

private:
    static std::filesystem::path PathOf(const std::filesystem::path& directory, std::string_view name);
};

}  // namespace platform
