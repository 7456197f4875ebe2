#include "persistence/ObstacleData.h"

#include "persistence/SaveJson.h"

namespace roomevac {

ObstacleData::ObstacleData(const platform::Node& node)
    : localPos(node.GetLocalPosition()),
      localRot(node.GetLocalRotation()),
      localScale(node.GetLocalScale()) {}

platform::Json ObstacleData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["localPos"] = SaveJson::FromVec3(localPos);
    json["localRot"] = SaveJson::FromQuat(localRot);
    json["localScale"] = SaveJson::FromVec3(localScale);
    return json;
}

ObstacleData ObstacleData::FromJson(const platform::Json& json, const std::string& where) {
    ObstacleData data;
    data.localPos = SaveJson::ToVec3(SaveJson::Member(json, "localPos", where), where + ".localPos");
    data.localRot = SaveJson::ToQuat(SaveJson::Member(json, "localRot", where), where + ".localRot");
    // Edge lengths and height: a zero edge (two corners in one spot) is a flat box, a negative one
    // is no box.
    data.localScale =
        SaveJson::ToScale(SaveJson::Member(json, "localScale", where), where + ".localScale", true);
    return data;
}

}  // namespace roomevac
