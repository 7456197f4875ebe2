/*
 * Converts the local anchor store between JSON text and a list of UUIDs with room poses. Reading
 * walks down from the root and passes along a path that grows with each level, so the first bad
 * value ends the parse with an error that names its place. Writing uses the same member names, and
 * the two must change together.
 */
#include "platform/anchors/AnchorStoreFile.h"

#include <cmath>

#include "platform/storage/Json.h"

namespace platform {
namespace {

Json ToJson(const Vec3& v) {
    Json json = Json::object();
    json["x"] = v.x;
    json["y"] = v.y;
    json["z"] = v.z;
    return json;
}

Json ToJson(const Quat& q) {
    Json json = Json::object();
    json["x"] = q.x;
    json["y"] = q.y;
    json["z"] = q.z;
    json["w"] = q.w;
    return json;
}

// Throws rather than returning a default, so a missing member cannot pass for a zero. The
// reference points into `object` and is valid only as long as that is.
const Json& Member(const Json& object, const char* name, const std::string& where) {
    if (!object.is_object()) {
        throw JsonError(where + ": expected an object");
    }
    const auto found = object.find(name);
    if (found == object.end()) {
        throw JsonError(where + ": missing member \"" + name + "\"");
    }
    return *found;
}

float Number(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    // The test is made after conversion to float: 1e39 is finite as a double but too large for a
    // float, so it is refused. With `where` "store.anchors[2].position" and name "x" the message
    // starts "store.anchors[2].position.x".
    if (!value.is_number() || !std::isfinite(value.get<float>())) {
        throw JsonError(where + "." + name + ": expected a finite number");
    }
    return value.get<float>();
}

Vec3 ReadVec3(const Json& json, const std::string& where) {
    // Braces evaluate from left to right, so with several bad components x is reported first.
    return {Number(json, "x", where), Number(json, "y", where), Number(json, "z", where)};
}

Quat ReadRotation(const Json& json, const std::string& where) {
    const Quat q{Number(json, "x", where), Number(json, "y", where), Number(json, "z", where),
                 Number(json, "w", where)};
    // Summed in double, since squaring a large float component such as 1e30 would overflow a
    // float.
    const double length =
        std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    // A zero rotation would put the loaded room at NaN.
    if (!(length >= 1e-6) || !std::isfinite(length)) {
        throw JsonError(where + ": expected a rotation (a quaternion that is not zero)");
    }
    // Returned as read, not normalised: (0, 0, 0, 2) has length 2 and passes unchanged.
    return q;
}

}  // namespace

std::vector<StoredAnchor> AnchorStoreFile::Parse(std::string_view text, const std::string& where) {
    const Json root = ParseJson(text, where, MAX_DEPTH);
    const Json& list = Member(root, "anchors", where);
    if (!list.is_array()) {
        throw JsonError(where + ".anchors: expected an array");
    }
    // Checked before the reserve and the loop, so an oversized list costs no further work.
    if (list.size() > MAX_ANCHORS) {
        throw JsonError(where + ".anchors: " + std::to_string(list.size()) + " entries, more than the " +
                        std::to_string(MAX_ANCHORS) + " the store may hold");
    }
    std::vector<StoredAnchor> anchors;
    anchors.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string entry = where + ".anchors[" + std::to_string(i) + "]";
        const Json& uuidText = Member(list[i], "uuid", entry);
        // The type is tested first because get<std::string> throws its own error, without the
        // path, on a value that is not a string.
        const auto uuid = uuidText.is_string() ? Uuid::Parse(uuidText.get<std::string>()) : std::nullopt;
        if (!uuid.has_value()) {
            throw JsonError(entry + ".uuid: expected a UUID text");
        }
        anchors.push_back({*uuid,
                           {ReadVec3(Member(list[i], "position", entry), entry + ".position"),
                            ReadRotation(Member(list[i], "rotation", entry), entry + ".rotation")}});
    }
    return anchors;
}

// Keeps the order of `anchors`; an empty list gives an empty "anchors" array, which Parse accepts.
std::string AnchorStoreFile::Write(const std::vector<StoredAnchor>& anchors) {
    Json list = Json::array();
    for (const auto& each : anchors) {
        Json entry = Json::object();
        entry["uuid"] = each.uuid.ToString();
        entry["position"] = ToJson(each.roomPose.position);
        entry["rotation"] = ToJson(each.roomPose.rotation);
        list.push_back(std::move(entry));
    }
    Json root = Json::object();
    root["anchors"] = std::move(list);
    return DumpCompact(root);
}

}  // namespace platform
