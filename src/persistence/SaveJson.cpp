#include "persistence/SaveJson.h"

#include <cmath>

namespace roomevac {

platform::Json SaveJson::FromVec3(const platform::Vec3& value) {
    platform::Json json = platform::Json::object();
    json["x"] = value.x;
    json["y"] = value.y;
    json["z"] = value.z;
    return json;
}

platform::Json SaveJson::FromQuat(const platform::Quat& value) {
    platform::Json json = platform::Json::object();
    json["x"] = value.x;
    json["y"] = value.y;
    json["z"] = value.z;
    json["w"] = value.w;
    return json;
}

const platform::Json& SaveJson::Member(const platform::Json& json, const char* name,
                                       const std::string& where) {
    if (!json.is_object()) {
        throw platform::JsonError(where + ": expected an object");
    }
    const auto member = json.find(name);
    if (member == json.end()) {
        throw platform::JsonError(where + ": missing member \"" + name + "\"");
    }
    return *member;
}

const platform::Json& SaveJson::ArrayMember(const platform::Json& json, const char* name,
                                            const std::string& where) {
    const platform::Json& member = Member(json, name, where);
    if (!member.is_array()) {
        throw platform::JsonError(where + "." + name + ": expected an array");
    }
    return member;
}

platform::Vec3 SaveJson::ToVec3(const platform::Json& json, const std::string& where) {
    return {Number(json, "x", where), Number(json, "y", where), Number(json, "z", where)};
}

platform::Quat SaveJson::ToQuat(const platform::Json& json, const std::string& where) {
    return {Number(json, "x", where), Number(json, "y", where), Number(json, "z", where),
            Number(json, "w", where)};
}

float SaveJson::Number(const platform::Json& json, const char* name, const std::string& where) {
    const platform::Json& member = Member(json, name, where);
    // A pose with an infinite or missing component would put content nowhere; refuse it here.
    if (!member.is_number() || !std::isfinite(member.get<float>())) {
        throw platform::JsonError(where + "." + name + ": expected a finite number");
    }
    return member.get<float>();
}

}  // namespace roomevac
