/*
 * Copies a character node's local pose into a plain record and carries that record to and from
 * JSON. SaveJson does the checking on the way in, so a record that FromJson returns has three
 * finite positions, a usable rotation and a scale above zero.
 */
#include "persistence/CharacterData.h"

#include "persistence/SaveJson.h"

namespace roomevac {

CharacterData::CharacterData(const platform::Node& node)
    : localPos(node.GetLocalPosition()),
      localRot(node.GetLocalRotation()),
      localScale(node.GetLocalScale()) {}

platform::Json CharacterData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["localPos"] = SaveJson::FromVec3(localPos);
    json["localRot"] = SaveJson::FromQuat(localRot);
    json["localScale"] = SaveJson::FromVec3(localScale);
    return json;
}

// The first bad member throws, so a half-filled record does not reach the caller.
CharacterData CharacterData::FromJson(const platform::Json& json, const std::string& where) {
    CharacterData data;
    data.localPos = SaveJson::ToVec3(SaveJson::Member(json, "localPos", where), where + ".localPos");
    data.localRot = SaveJson::ToQuat(SaveJson::Member(json, "localRot", where), where + ".localRot");
    // A person of no or negative size cannot stand or walk.
    data.localScale =
        SaveJson::ToScale(SaveJson::Member(json, "localScale", where), where + ".localScale", false);
    return data;
}

}  // namespace roomevac
