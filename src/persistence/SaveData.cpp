#include "persistence/SaveData.h"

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

template <class T>
std::vector<T> ReadArray(const platform::Json& json, const char* name, const std::string& where) {
    const platform::Json& array = SaveJson::ArrayMember(json, name, where);
    std::vector<T> entries;
    entries.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        entries.push_back(T::FromJson(array[i], where + "." + name + "[" + std::to_string(i) + "]"));
    }
    return entries;
}

}  // namespace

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
    return json;
}

SaveData SaveData::FromJson(const platform::Json& json, const std::string& where) {
    SaveData data;
    data.obstacleData = ReadArray<ObstacleData>(json, "obstacleData", where);
    data.characterData = ReadArray<CharacterData>(json, "characterData", where);
    data.obstacleParentData = ParentData::FromJson(SaveJson::Member(json, "obstacleParentData", where),
                                                   where + ".obstacleParentData");
    data.characterParentData = ParentData::FromJson(SaveJson::Member(json, "characterParentData", where),
                                                    where + ".characterParentData");
    const platform::Json& destinationArray = SaveJson::ArrayMember(json, "destinations", where);
    for (std::size_t i = 0; i < destinationArray.size(); ++i) {
        data.destinations.push_back(
            SaveJson::ToVec3(destinationArray[i], where + ".destinations[" + std::to_string(i) + "]"));
    }
    const platform::Json& uuid = SaveJson::Member(json, "anchorUUID", where);
    if (!uuid.is_string() || !platform::Uuid::Parse(uuid.get<std::string>()).has_value()) {
        throw platform::JsonError(where + ".anchorUUID: expected a UUID text");
    }
    data.anchorUUID = uuid.get<std::string>();
    return data;
}

}  // namespace roomevac
