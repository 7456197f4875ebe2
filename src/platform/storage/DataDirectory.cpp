/*
 * Picks the directory for persistent data and makes sure it exists. Choose decides from its
 * arguments alone, while Resolve feeds it the environment and then touches the disk. Failures are
 * reported as StorageError.
 */
#include "platform/storage/DataDirectory.h"

#include <cstdlib>
#include <system_error>

#include "platform/storage/StorageError.h"

namespace platform {
namespace {

// Keeps an unset variable (no value) apart from one set to an empty string.
std::optional<std::string> ReadEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// A relative path is taken from the working directory: in /w, "a/../b/" becomes "/w/b/" and then
// "/w/b". The root path keeps its slash.
std::filesystem::path Normalise(const std::filesystem::path& path) {
    std::filesystem::path result = std::filesystem::absolute(path).lexically_normal();
    // "a/b/" normalises to "a/b/"; callers append "/name" themselves.
    if (!result.has_filename() && result != result.root_path()) {
        result = result.parent_path();
    }
    return result;
}

}  // namespace

std::filesystem::path DataDirectory::Choose(const std::optional<std::string>& dataDirFlag,
                                            const std::optional<std::string>& xdgDataHome,
                                            const std::optional<std::string>& home) {
    // A given flag is final: an empty one is an error and does not fall back to the environment.
    if (dataDirFlag.has_value()) {
        if (dataDirFlag->empty()) {
            throw StorageError("The data directory given on the command line is empty");
        }
        return Normalise(*dataDirFlag);
    }
    // A relative $XDG_DATA_HOME is invalid and ignored, as the base-directory convention says.
    if (xdgDataHome.has_value() && !xdgDataHome->empty() &&
        std::filesystem::path(*xdgDataHome).is_absolute()) {
        // Normalise would make a relative path absolute, so the check above has to come first.
        return Normalise(std::filesystem::path(*xdgDataHome) / APPLICATION_FOLDER);
    }
    if (home.has_value() && !home->empty()) {
        return Normalise(std::filesystem::path(*home) / ".local" / "share" / APPLICATION_FOLDER);
    }
    throw StorageError(
        "Cannot find a data directory: neither XDG_DATA_HOME nor HOME is set; pass --data-dir");
}

std::filesystem::path DataDirectory::Resolve(const std::optional<std::string>& dataDirFlag) {
    std::filesystem::path directory =
        Choose(dataDirFlag, ReadEnvironment("XDG_DATA_HOME"), ReadEnvironment("HOME"));
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        throw StorageError("Cannot create the data directory " + directory.string() + ": " + error.message());
    }
    // A failed query also yields false, so it ends in the same exception.
    if (!std::filesystem::is_directory(directory, error)) {
        throw StorageError("The data directory " + directory.string() + " is not a directory");
    }
    return directory;
}

}  // namespace platform
