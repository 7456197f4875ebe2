#include "persistence/SaveJson.h"

#include <cmath>
#include <utility>

namespace roomevac {

namespace {

/// Shorter quaternions are taken for zero: normalising them would only magnify noise.
constexpr double MIN_ROTATION_LENGTH = 1e-6;
/// Rotations this close to unit length are kept as written, so every float reads back to itself.
constexpr double UNIT_TOLERANCE = 1e-3;

}  // namespace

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
    const platform::Quat q{Number(json, "x", where), Number(json, "y", where), Number(json, "z", where),
                           Number(json, "w", where)};
    // In double, so that large finite parts do not overflow on the way; the zero quaternion turns
    // nothing into NaN poses, so it is refused rather than guessed at.
    const double length =
        std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    if (!(length >= MIN_ROTATION_LENGTH) || !std::isfinite(length)) {
        throw platform::JsonError(where + ": expected a rotation (a quaternion that is not zero)");
    }
    if (std::abs(length - 1.0) <= UNIT_TOLERANCE) {
        return q;
    }
    const auto part = [length](float value) { return static_cast<float>(value / length); };
    return {part(q.x), part(q.y), part(q.z), part(q.w)};
}

platform::Vec3 SaveJson::ToScale(const platform::Json& json, const std::string& where, bool zeroAllowed) {
    const platform::Vec3 scale = ToVec3(json, where);
    for (const auto& [name, value] :
         {std::pair{"x", scale.x}, std::pair{"y", scale.y}, std::pair{"z", scale.z}}) {
        if (zeroAllowed ? value < 0.0F : value <= 0.0F) {
            throw platform::JsonError(where + "." + name + ": expected a scale " +
                                      (zeroAllowed ? ">= 0" : "> 0"));
        }
    }
    return scale;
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
