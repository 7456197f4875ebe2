/*
 * Reads the room and the anchors the layer serves from JSON files named by environment variables,
 * and writes the anchors back. ParseFile loads a file, ReadPose and ReadNumbers check its values,
 * and the two Read methods put the path in front of errors in the entries, so the message names
 * the file. A named file is parsed again at each Read, so edits between two calls are seen.
 */
#include "LayerFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "LayerMath.h"

namespace fblayer {
namespace {

using nlohmann::json;

const char* AnchorFile() {
    return std::getenv("ROOMEVAC_FB_LAYER_ANCHORS");
}

json Numbers(std::initializer_list<float> values) {
    return json(values);
}

// The message names only the key; the callers add the file. An array of the right length with a
// text in it passes this check and then throws from get, which the callers also catch.
std::vector<float> ReadNumbers(const json& object, const char* name, std::size_t count) {
    if (!object.contains(name) || !object[name].is_array() || object[name].size() != count) {
        throw std::runtime_error(std::string("\"") + name + "\" must be an array of " +
                                 std::to_string(count) + " numbers");
    }
    return object[name].get<std::vector<float>>();
}

XrPosef ReadPose(const json& object) {
    const auto p = ReadNumbers(object, "position", 3);
    const auto q = ReadNumbers(object, "orientation", 4);
    // XrPosef holds the orientation first, as x, y, z, w, then the position.
    return {{q[0], q[1], q[2], q[3]}, {p[0], p[1], p[2]}};
}

json ParseFile(const char* path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(std::string(path) + ": cannot be opened");
    try {
        return json::parse(in);
    } catch (const json::exception& error) {
        throw std::runtime_error(std::string(path) + ": " + error.what());
    }
}

/// Stable UUIDs for elements without one, so repeated reads of the same file agree.
XrUuidEXT NumberedUuid(std::size_t number) {
    // Number 258 (0x0102) gives 5c000000-0000-4000-8000-000000000102: the high byte goes to
    // data[14], the low one to data[15]. Only 16 bits are kept, so numbers stay distinct up to
    // 65535.
    XrUuidEXT uuid{};
    uuid.data[0] = 0x5c;
    uuid.data[6] = 0x40;
    uuid.data[8] = 0x80;
    uuid.data[14] = static_cast<uint8_t>(number >> 8U);
    uuid.data[15] = static_cast<uint8_t>(number & 0xFFU);
    return uuid;
}

SceneElement ReadElement(const json& entry, std::size_t index) {
    SceneElement element;
    // Set first, so it stands when the entry has no uuid; the + 1 keeps it apart from the room,
    // which is number 0.
    element.uuid = NumberedUuid(index + 1);
    if (entry.contains("uuid") && !ParseUuid(entry["uuid"].get<std::string>(), element.uuid)) {
        throw std::runtime_error("\"uuid\" is not a UUID");
    }
    if (!entry.contains("labels") || !entry["labels"].is_string()) {
        throw std::runtime_error("\"labels\" must be a text");
    }
    element.labels = entry["labels"].get<std::string>();
    element.pose = ReadPose(entry);
    // A missing box leaves the optional empty; one that is there but malformed rejects the
    // element.
    if (entry.contains("boundingBox2D")) {
        const auto offset = ReadNumbers(entry["boundingBox2D"], "offset", 2);
        const auto extent = ReadNumbers(entry["boundingBox2D"], "extent", 2);
        element.boundingBox2D = XrRect2Df{{offset[0], offset[1]}, {extent[0], extent[1]}};
    }
    if (entry.contains("boundingBox3D")) {
        const auto offset = ReadNumbers(entry["boundingBox3D"], "offset", 3);
        const auto extent = ReadNumbers(entry["boundingBox3D"], "extent", 3);
        element.boundingBox3D =
            XrRect3DfFB{{offset[0], offset[1], offset[2]}, {extent[0], extent[1], extent[2]}};
    }
    return element;
}

}  // namespace

std::map<std::string, XrPosef> AnchorStore::Read() const {
    const char* path = AnchorFile();
    if (path == nullptr)
        return memory;
    // A file that cannot be opened counts as an empty store, as before the first Write creates it.
    if (!std::ifstream(path))
        return {};
    const json root = ParseFile(path);
    std::map<std::string, XrPosef> anchors;
    try {
        for (const auto& entry : root.at("anchors")) {
            anchors[entry.at("uuid").get<std::string>()] = ReadPose(entry);
        }
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(path) + ": " + error.what());
    }
    return anchors;
}

// Stores exactly the given map, so adding one anchor means Read, change, Write; an anchor left out
// is gone.
void AnchorStore::Write(const std::map<std::string, XrPosef>& anchors) {
    const char* path = AnchorFile();
    if (path == nullptr) {
        memory = anchors;
        return;
    }
    json list = json::array();
    for (const auto& [uuid, pose] : anchors) {
        const auto& p = pose.position;
        const auto& q = pose.orientation;
        list.push_back({{"uuid", uuid},
                        {"position", Numbers({p.x, p.y, p.z})},
                        {"orientation", Numbers({q.x, q.y, q.z, q.w})}});
    }
    // Replaced whole, so a failed write never leaves half a store.
    const std::string temporary = std::string(path) + ".tmp";
    {
        // The block closes the stream before the rename, so the file that takes the store's place
        // is complete.
        std::ofstream out(temporary, std::ios::trunc);
        out << json{{"anchors", list}}.dump();
        if (!out.flush())
            throw std::runtime_error(temporary + ": cannot be written");
    }
    if (std::rename(temporary.c_str(), path) != 0) {
        throw std::runtime_error(std::string(path) + ": cannot be replaced");
    }
}

SceneModel SceneModel::Read() {
    SceneModel scene;
    const char* path = std::getenv("ROOMEVAC_FB_LAYER_SCENE");
    if (path == nullptr)
        return scene;
    const json root = ParseFile(path);
    // Set once the file has parsed, so a room with no elements still counts as present, unlike no
    // file named.
    scene.present = true;
    scene.roomUuid = NumberedUuid(0);
    if (!root.contains("elements") || !root["elements"].is_array()) {
        throw std::runtime_error(std::string(path) + ": \"elements\" must be an array");
    }
    for (std::size_t i = 0; i < root["elements"].size(); ++i) {
        try {
            scene.elements.push_back(ReadElement(root["elements"][i], i));
        } catch (const std::exception& error) {
            // Gives for example: room.json: element 2: "uuid" is not a UUID, with elements counted
            // from 0.
            throw std::runtime_error(std::string(path) + ": element " + std::to_string(i) + ": " +
                                     error.what());
        }
    }
    return scene;
}

}  // namespace fblayer
