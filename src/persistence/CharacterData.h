#pragma once

#include <string>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Node.h"
#include "platform/storage/Json.h"

namespace roomevac {

/// One character of a save file: its root node's pose relative to `characterParent`, as it stood when saved.
struct CharacterData {
    platform::Vec3 localPos;  ///< Local position, metres.
    platform::Quat localRot;  ///< Local rotation.
    platform::Vec3 localScale =
        platform::Vec3::One();  ///< Local scale (uniform: height over the template height).

    CharacterData() = default;
    /// Copies the local position, rotation and scale of `node`.
    explicit CharacterData(const platform::Node& node);

    /// {"localPos", "localRot", "localScale"} in this order.
    [[nodiscard]] platform::Json ToJson() const;
    /// Throws platform::JsonError, starting with `where`, for a missing or malformed member.
    [[nodiscard]] static CharacterData FromJson(const platform::Json& json, const std::string& where);

    bool operator==(const CharacterData&) const = default;
};

}  // namespace roomevac
