#pragma once

#include <string>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Node.h"
#include "platform/storage/Json.h"

namespace roomevac {

/// The pose of one content parent (of obstacles or of characters) relative to the anchored node.
struct ParentData {
    platform::Vec3 localPos;  ///< Local position, metres.
    platform::Quat localRot;  ///< Local rotation.

    ParentData() = default;
    /// Copies the local position and rotation of `parent`.
    explicit ParentData(const platform::Node& parent);

    /// {"localPos", "localRot"} in this order.
    [[nodiscard]] platform::Json ToJson() const;
    /// Throws platform::JsonError, starting with `where`, for a missing or malformed member.
    [[nodiscard]] static ParentData FromJson(const platform::Json& json, const std::string& where);

    bool operator==(const ParentData&) const = default;
};

}  // namespace roomevac
