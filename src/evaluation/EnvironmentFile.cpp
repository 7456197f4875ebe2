/*
 * Turns a save file into SaveData an evaluation can play, or throws an EvaluationError that starts
 * with the file's name. Read takes the text to JSON to SaveData inside one try block, then tests
 * the result for reach, characters and destinations. CheckFire puts the same reach limit on fire
 * positions that were not read from the file.
 */
#include "evaluation/EnvironmentFile.h"

#include <cmath>
#include <string>

#include "evaluation/EvaluationError.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/Json.h"

namespace roomevac {
namespace {

// The sign is dropped and the rest rounded to whole metres: -1234.6 becomes "1235 m". The cap
// keeps huge values within what long long can hold.
std::string Metres(float value) {
    return std::to_string(static_cast<long long>(std::llround(std::min(std::fabs(value), 1e15F)))) + " m";
}

/// Throws when a part of `value` lies beyond EnvironmentFile::MAX_REACH; `member` names it.
void CheckReach(const platform::Vec3& value, const std::string& member) {
    // Each axis is tested alone, not the distance: (900, 0, 900) passes although it lies about
    // 1273 m away. Exactly MAX_REACH passes too.
    for (const float part : {value.x, value.y, value.z}) {
        if (std::fabs(part) > EnvironmentFile::MAX_REACH) {
            throw EvaluationError(member + ": " + Metres(part) +
                                  " from the file's origin, beyond the floor's reach (" +
                                  Metres(EnvironmentFile::MAX_REACH) + ")");
        }
    }
}

template <class Entry>
void CheckEntries(const std::vector<Entry>& entries, const std::string& where, const char* name) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Gives the path of the entry within the file, such as "room.json.obstacleData[2]", to
        // which the member is added.
        const std::string member = where + "." + name + "[" + std::to_string(i) + "]";
        CheckReach(entries[i].localPos, member + ".localPos");
        CheckReach(entries[i].localScale, member + ".localScale");
    }
}

void CheckReaches(const SaveData& data, const std::string& where) {
    CheckEntries(data.obstacleData, where, "obstacleData");
    CheckEntries(data.characterData, where, "characterData");
    CheckEntries(data.arcadeData, where, "arcadeData");
    CheckReach(data.obstacleParentData.localPos, where + ".obstacleParentData.localPos");
    CheckReach(data.characterParentData.localPos, where + ".characterParentData.localPos");
    for (std::size_t i = 0; i < data.destinations.size(); ++i) {
        CheckReach(data.destinations[i], where + ".destinations[" + std::to_string(i) + "]");
    }
    for (std::size_t i = 0; i < data.fires.size(); ++i) {
        CheckReach(data.fires[i], where + ".fires[" + std::to_string(i) + "]");
    }
}

}  // namespace

SaveData EnvironmentFile::Read(const std::filesystem::path& path) {
    const std::string name = path.string();
    SaveData data;
    try {
        // The load path's reader and limits: size before reading, regular files only.
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        const std::string text =
            platform::FileStore::ReadAll(folder, path.filename().string(), SaveData::MAX_FILE_BYTES);
        data = SaveData::FromJson(platform::ParseJson(text, name, SaveData::MAX_DEPTH), name);
    } catch (const std::exception& invalid) {
        // Whatever fails in reading, parsing or converting leaves here as the one type callers
        // have to catch.
        throw EvaluationError(name + " is not a valid environment: " + invalid.what());
    }
    // Outside the try block, so that these messages, which already carry the file's name, are not
    // wrapped a second time.
    CheckReaches(data, name);
    if (data.characterData.empty()) {
        throw EvaluationError(name + " has no characters: there is nobody to evacuate");
    }
    if (data.destinations.empty()) {
        throw EvaluationError(name + " has no destinations: there is no exit to run to");
    }
    return data;
}

void EnvironmentFile::CheckFire(const platform::Vec2& fire, const std::string& what) {
    // The floor's y is the world's z; the height of 0 always passes.
    CheckReach({fire.x, 0.0F, fire.y}, what);
}

}  // namespace roomevac
