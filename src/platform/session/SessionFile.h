#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Vec3.h"
#include "platform/session/SessionStep.h"

namespace platform {

/// A scripted session: how to run it and the steps that drive the scripted XR input.
struct SessionFile {
    /// Where this start of the application puts its world origin in the room.
    struct TrackingOrigin {
        Vec3 position;     ///< Room metres.
        float yaw = 0.0F;  ///< Degrees about the vertical.
    };
    /// A scene setting override.
    struct Setting {
        std::string name;      ///< "Class.field".
        nlohmann::json value;  ///< Kept as written.
        int line = 0;          ///< Line of the setting in the file.
    };

    std::string sourceName;   ///< The file the session was read from, as named to the reader.
    float frameRate = 72.0F;  ///< Frames per second of game time. [Limit: 1..1000]
    /// Persistent data directory, inside the session file's folder; a fresh one when empty.
    std::optional<std::string> dataDir;
    int dataDirLine = 0;  ///< Line of "dataDir" in the file.
    TrackingOrigin trackingOrigin;
    std::vector<Setting> settings;   ///< In file order.
    std::vector<SessionStep> steps;  ///< In file order.
};

}  // namespace platform
