/*
 * Reads a whole save file into memory, parses it and returns the data only if it holds at least
 * one character and one destination. Failures to open, parse or pass these checks come out as
 * EvaluationError with the path in front.
 */
#include "evaluation/EnvironmentFile.h"

#include <fstream>
#include <sstream>

#include "evaluation/EvaluationError.h"
#include "platform/storage/Json.h"

namespace roomevac {

SaveData EnvironmentFile::Read(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::ifstream in(path, std::ios::binary);
    std::error_code ignored;
    // Opening a directory as a stream succeeds on some platforms, so it is ruled out separately;
    // the error-code overload reports trouble without throwing.
    if (!in || std::filesystem::is_directory(path, ignored)) {
        throw EvaluationError(name + " cannot be read: no such file");
    }
    std::ostringstream text;
    text << in.rdbuf();
    SaveData data;
    try {
        data = SaveData::FromJson(platform::ParseJson(text.str(), name), name);
    } catch (const std::exception& invalid) {
        throw EvaluationError(name + " is not a valid environment: " + invalid.what());
    }
    if (data.characterData.empty()) {
        throw EvaluationError(name + " has no characters: there is nobody to evacuate");
    }
    if (data.destinations.empty()) {
        throw EvaluationError(name + " has no destinations: there is no exit to run to");
    }
    return data;
}

}  // namespace roomevac
