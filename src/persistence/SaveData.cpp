/*
 * Converts the contents of a save to JSON and back. FromJson checks as it reads and throws at the
 * first bad member, so the lists it returns are within their limits. ToJson does no such checks;
 * CheckLimits applies the same count limits to an object built in memory. The members floorHeight,
 * fires and arcadeData are optional: ToJson leaves them out when unset or empty, and FromJson
 * accepts their absence.
 */
#include "persistence/SaveData.h"

#include <cmath>
#include <utility>

#include "persistence/SaveJson.h"

namespace roomevac {

namespace {

template <class T>
platform::Json ArrayOf(const std::vector<T>& entries) {
    platform::Json array = platform::Json::array();
    for (const T& entry : entries) {
        array.push_back(entry.ToJson());
    }
    return array;
}

// A count equal to the limit passes. With 12 fires, a limit of 10 and "save" as where, the text
// reads "save.fires: 12 entries, more than the 10 a save file may hold".
void CheckCount(std::size_t count, std::size_t most, const char* name, const std::string& where) {
    if (count > most) {
        throw platform::JsonError(where + "." + name + ": " + std::to_string(count) +
                                  " entries, more than the " + std::to_string(most) +
                                  " a save file may hold");
    }
}

template <class T>
std::vector<T> ReadArray(const platform::Json& json, const char* name, const std::string& where,
                         std::size_t most) {
    const platform::Json& array = SaveJson::ArrayMember(json, name, where);
    // Checked before reserve and before any entry is parsed, so an oversized array costs no memory
    // or time here.
    CheckCount(array.size(), most, name, where);
    std::vector<T> entries;
    entries.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        // The path carries the index, so the third obstacle is reported as, for example,
        // "save.obstacleData[2]".
        entries.push_back(T::FromJson(array[i], where + "." + name + "[" + std::to_string(i) + "]"));
    }
    return entries;
}

}  // namespace

// The parameters hide the members of the same name, so the initializers read the arguments.
// floorHeight, fires and arcadeData are not parameters and have to be set afterwards.
SaveData::SaveData(std::vector<ObstacleData> obstacleData, std::vector<CharacterData> characterData,
                   ParentData obstacleParentData, ParentData characterParentData,
                   std::vector<platform::Vec3> destinations, const platform::Uuid& anchorUUID)
    : obstacleData(std::move(obstacleData)),
      characterData(std::move(characterData)),
      obstacleParentData(obstacleParentData),
      characterParentData(characterParentData),
      destinations(std::move(destinations)),
      anchorUUID(anchorUUID.ToString()) {}

platform::Json SaveData::ToJson() const {
    platform::Json destinationArray = platform::Json::array();
    for (const platform::Vec3& destination : destinations) {
        destinationArray.push_back(SaveJson::FromVec3(destination));
    }
    platform::Json json = platform::Json::object();
    json["obstacleData"] = ArrayOf(obstacleData);
    json["characterData"] = ArrayOf(characterData);
    json["obstacleParentData"] = obstacleParentData.ToJson();
    json["characterParentData"] = characterParentData.ToJson();
    json["destinations"] = std::move(destinationArray);
    json["anchorUUID"] = anchorUUID;
    if (floorHeight.has_value()) {
        json["floorHeight"] = *floorHeight;
    }
    // An empty list leaves no member behind, unlike destinations, which is written even when empty
    // because FromJson reads it without a contains test.
    if (!fires.empty()) {
        platform::Json fireArray = platform::Json::array();
        for (const platform::Vec3& fire : fires) {
            fireArray.push_back(SaveJson::FromVec3(fire));
        }
        json["fires"] = std::move(fireArray);
    }
    if (!arcadeData.empty()) {
        json["arcadeData"] = ArrayOf(arcadeData);
    }
    return json;
}

SaveData SaveData::FromJson(const platform::Json& json, const std::string& where) {
    SaveData data;
    data.obstacleData = ReadArray<ObstacleData>(json, "obstacleData", where, MAX_OBSTACLES);
    data.characterData = ReadArray<CharacterData>(json, "characterData", where, MAX_CHARACTERS);
    data.obstacleParentData = ParentData::FromJson(SaveJson::Member(json, "obstacleParentData", where),
                                                   where + ".obstacleParentData");
    data.characterParentData = ParentData::FromJson(SaveJson::Member(json, "characterParentData", where),
                                                    where + ".characterParentData");
    const platform::Json& destinationArray = SaveJson::ArrayMember(json, "destinations", where);
    CheckCount(destinationArray.size(), MAX_DESTINATIONS, "destinations", where);
    for (std::size_t i = 0; i < destinationArray.size(); ++i) {
        data.destinations.push_back(
            SaveJson::ToVec3(destinationArray[i], where + ".destinations[" + std::to_string(i) + "]"));
    }
    const platform::Json& uuid = SaveJson::Member(json, "anchorUUID", where);
    // The type test comes first, so get runs only on a string. The text is stored as the file
    // spells it, not as ToString would write it.
    if (!uuid.is_string() || !platform::Uuid::Parse(uuid.get<std::string>()).has_value()) {
        throw platform::JsonError(where + ".anchorUUID: expected a UUID text");
    }
    data.anchorUUID = uuid.get<std::string>();
    if (json.contains("floorHeight")) {
        const platform::Json& floor = json["floorHeight"];
        // A null floorHeight counts as present and fails is_number. The range is tested on the
        // float that gets stored, so what was checked is what is kept.
        if (!floor.is_number() || !std::isfinite(floor.get<float>()) ||
            std::abs(floor.get<float>()) > MAX_FLOOR_OFFSET) {
            throw platform::JsonError(where + ".floorHeight: expected a number of metres within " +
                                      std::to_string(static_cast<int>(MAX_FLOOR_OFFSET)) + " of the anchor");
        }
        data.floorHeight = floor.get<float>();
    }
    if (json.contains("fires")) {
        const platform::Json& fireArray = SaveJson::ArrayMember(json, "fires", where);
        CheckCount(fireArray.size(), MAX_FIRES, "fires", where);
        for (std::size_t i = 0; i < fireArray.size(); ++i) {
            data.fires.push_back(SaveJson::ToVec3(fireArray[i], where + ".fires[" + std::to_string(i) + "]"));
        }
    }
    if (json.contains("arcadeData")) {
        data.arcadeData = ReadArray<ObstacleData>(json, "arcadeData", where, MAX_ARCADES);
    }
    return data;
}

// Keeps the order of fires and drops the height: (1, 0.2, 3) becomes (1, 3), so the result's
// second coordinate is the scene's z.
std::vector<platform::Vec2> SaveData::FloorFires() const {
    std::vector<platform::Vec2> floor;
    floor.reserve(fires.size());
    for (const platform::Vec3& fire : fires) {
        floor.push_back({fire.x, fire.z});
    }
    return floor;
}

// A stored height wins, even 0, since presence decides and not the value. Otherwise the y of the
// first destination stands in, and with neither the result is empty.
std::optional<float> SaveData::FloorHeight() const {
    if (floorHeight.has_value()) {
        return floorHeight;
    }
    if (!destinations.empty()) {
        return destinations.front().y;
    }
    return std::nullopt;
}

// Throws for the first list over its limit, in this order. A new limited list needs its check both
// here and in FromJson.
void SaveData::CheckLimits(const std::string& where) const {
    CheckCount(obstacleData.size(), MAX_OBSTACLES, "obstacleData", where);
    CheckCount(characterData.size(), MAX_CHARACTERS, "characterData", where);
    CheckCount(destinations.size(), MAX_DESTINATIONS, "destinations", where);
    CheckCount(fires.size(), MAX_FIRES, "fires", where);
    CheckCount(arcadeData.size(), MAX_ARCADES, "arcadeData", where);
}

}  // namespace roomevac
