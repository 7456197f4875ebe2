/*
 * Loads the save file of a sweep and refuses it when there is nobody to evacuate or no exit. Read
 * hashes the raw bytes, parses them and builds the checked SaveData, keeping the results side by
 * side. Failures to read, parse or check the file leave as a SweepError that names it.
 */
#include "sweep/SweepEnvironment.h"

#include <array>
#include <cstdio>
#include <exception>

#include "platform/storage/FileStore.h"
#include "sweep/SweepError.h"

namespace roomevac {
namespace {

std::string Fnv1a(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        // Without the cast a negative char would be sign-extended, and the hash would differ
        // between platforms with signed and unsigned char.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    std::array<char, 17> text{};
    std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(hash));
    return text.data();
}

}  // namespace

SweepEnvironment SweepEnvironment::Read(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code unknown;
    // The overload with an error code does not throw; a path that cannot be examined simply counts
    // as not a file.
    if (!std::filesystem::is_regular_file(path, unknown)) {
        throw SweepError(name + " cannot be read: not a file");
    }
    SweepEnvironment environment;
    environment.path = path;
    try {
        const std::string text =
            platform::FileStore::ReadAll(path.parent_path().empty() ? "." : path.parent_path(),
                                         path.filename().string(), SaveData::MAX_FILE_BYTES);
        environment.hash = Fnv1a(text);
        environment.json = platform::ParseJson(text, name, SaveData::MAX_DEPTH);
        environment.data = SaveData::FromJson(environment.json, name);
        environment.data.CheckLimits(name);
    } catch (const std::exception& invalid) {
        throw SweepError(name + " is not a valid environment: " + invalid.what());
    }
    // Checked outside the try, so that this message is not wrapped in the one above.
    if (environment.data.characterData.empty()) {
        throw SweepError(name + " has no characters: there is nobody to evacuate");
    }
    if (environment.data.destinations.empty()) {
        throw SweepError(name + " has no destinations: there is no exit to run to");
    }
    return environment;
}

}  // namespace roomevac
