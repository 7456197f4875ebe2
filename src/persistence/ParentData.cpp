/*
 * Does for a content parent what the other pose records do for their nodes, with position and
 * rotation but no scale.
 */
#include "persistence/ParentData.h"

#include "persistence/SaveJson.h"

namespace roomevac {

ParentData::ParentData(const platform::Node& parent)
    : localPos(parent.GetLocalPosition()), localRot(parent.GetLocalRotation()) {}

platform::Json ParentData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["localPos"] = SaveJson::FromVec3(localPos);
    json["localRot"] = SaveJson::FromQuat(localRot);
    return json;
}

// Both members are required: a missing one throws from Member instead of leaving the default pose
// in place.
ParentData ParentData::FromJson(const platform::Json& json, const std::string& where) {
    ParentData data;
    data.localPos = SaveJson::ToVec3(SaveJson::Member(json, "localPos", where), where + ".localPos");
    data.localRot = SaveJson::ToQuat(SaveJson::Member(json, "localRot", where), where + ".localRot");
    return data;
}

}  // namespace roomevac
