#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Whole-file access to the files directly inside one directory. Every name is a plain file name (no
/// separator, not "." or ".."); any other name is refused, so outside input cannot reach other paths.
/// Failures throw StorageError with the path and the reason.
class FileStore {
public:
    /// A failure that every write into one directory can be told to meet, for tests and scripted
    /// sessions: the storage faults a device shows, made on purpose.
    enum class WriteFault {
        none,
        readOnly,  ///< The temporary file cannot be created (EROFS).
        full,      ///< Half the text is written, then the disk is full (ENOSPC).
        halfWay,   ///< Half the text is written, then the device fails (EIO).
    };

    /// Creates `folder` and its missing parents. Throws StorageError naming it and the reason when it
    /// cannot be created or is something other than a folder.
    static void EnsureFolder(const std::filesystem::path& folder);
    /// Whether `name` is a plain file name that the other operations accept.
    [[nodiscard]] static bool IsPlainFileName(std::string_view name);

    /// Names of the regular files directly in `directory` (no subdirectories), sorted by byte value.
    [[nodiscard]] static std::vector<std::string> ListFiles(const std::filesystem::path& directory);
    /// Whether `directory`/`name` is a regular file (or a link to one).
    [[nodiscard]] static bool Exists(const std::filesystem::path& directory, std::string_view name);
    /// The whole content of `directory`/`name`. A file larger than `maxBytes` is refused before it is
    /// read, so a huge file costs no memory.
    [[nodiscard]] static std::string ReadAll(const std::filesystem::path& directory, std::string_view name,
                                             std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
    /// Replaces the whole content of `directory`/`name` (creating it if needed) in one step: the text
    /// goes to a hidden temporary file in the same directory, is flushed to the disk and then renamed
    /// over the old file. On any failure the temporary file is removed and the old file is unchanged.
    static void WriteAtomic(const std::filesystem::path& directory, std::string_view name,
                            std::string_view content);
    /// Creates `directory`/`name` with `content` only if no file has that name, in one step: the text is
    /// flushed to a hidden temporary file first and then linked to the name, which fails on an existing
    /// name as an exclusive (O_EXCL) creation does, so another writer's file is never replaced and no
    /// half-written file is ever seen. Returns false when the name is taken; throws StorageError on
    /// any other failure, leaving nothing behind.
    [[nodiscard]] static bool CreateExclusive(const std::filesystem::path& directory, std::string_view name,
                                              std::string_view content);
    /// Whether `name` is one of the hidden temporary files WriteAtomic makes.
    [[nodiscard]] static bool IsTemporaryFileName(std::string_view name);
    /// Removes the temporary files a crash during WriteAtomic left in `directory`; returns their names.
    /// Call it at start, before anything writes there. Never throws.
    static std::vector<std::string> RemoveStaleTemporaryFiles(const std::filesystem::path& directory);

    /// From now on every write of a file whose name begins with `namePrefix` (empty: every file) into
    /// `directory` meets `fault`; WriteFault::none ends it.
    static void SetWriteFault(const std::filesystem::path& directory, WriteFault fault,
                              const std::string& namePrefix = "");

private:
    static std::filesystem::path PathOf(const std::filesystem::path& directory, std::string_view name);
};

}  // namespace platform
