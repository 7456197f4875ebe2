#pragma once

#include <openxr/openxr.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/openxr_fb/OpenXrFbExtensions.h"

namespace fblayer {

/// The anchors saved to local storage: UUID text to pose in the stage space. Kept in the JSON file
/// named by ROOMEVAC_FB_LAYER_ANCHORS (in memory only when it is not set), written by replacing it.
class AnchorStore {
public:
    /// Throws std::runtime_error naming the file when it exists and cannot be read.
    [[nodiscard]] std::map<std::string, XrPosef> Read() const;
    /// Throws std::runtime_error when the file cannot be written.
    void Write(const std::map<std::string, XrPosef>& anchors);

private:
    std::map<std::string, XrPosef> memory;
};

/// One part of the served room, in the stage space.
struct SceneElement {
    XrUuidEXT uuid{};
    std::string labels;  ///< Comma-separated semantic labels ("WALL_FACE", "DOOR_FRAME", "TABLE", ...).
    XrPosef pose{};
    std::optional<XrRect2Df> boundingBox2D;
    std::optional<XrRect3DfFB> boundingBox3D;
};

/// The room served by the layer: the JSON file named by ROOMEVAC_FB_LAYER_SCENE,
/// {"elements": [{"labels": "WALL_FACE", "position": [x, y, z], "orientation": [x, y, z, w],
///   "boundingBox2D": {"offset": [x, y], "extent": [w, h]}}, {"labels": "TABLE", ...,
///   "boundingBox3D": {"offset": [x, y, z], "extent": [w, h, d]}}]}; "uuid" is optional.
struct SceneModel {
    bool present = false;  ///< A room is served at all.
    XrUuidEXT roomUuid{};
    std::vector<SceneElement> elements;

    /// No file named: no room. Throws std::runtime_error naming the file and the fault.
    [[nodiscard]] static SceneModel Read();
};

}  // namespace fblayer
