#pragma once

#include <string>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/storage/Json.h"

namespace roomevac {

/// The JSON pieces shared by the save records: vectors and rotations as objects of named numbers, and
/// reading members with messages that say where in the file a value is missing or wrong.
class SaveJson {
public:
    SaveJson() = delete;

    /// {"x", "y", "z"} in this order.
    [[nodiscard]] static platform::Json FromVec3(const platform::Vec3& value);
    /// {"x", "y", "z", "w"} in this order.
    [[nodiscard]] static platform::Json FromQuat(const platform::Quat& value);

    // Reading. `where` names the value read (file and member path) and starts every error message.
    // Each throws platform::JsonError for a missing member or a value of another kind; members that
    // the records do not know are ignored.

    /// Member `name` of the object `json`.
    [[nodiscard]] static const platform::Json& Member(const platform::Json& json, const char* name,
                                                      const std::string& where);
    /// Member `name` of `json`, which must be an array.
    [[nodiscard]] static const platform::Json& ArrayMember(const platform::Json& json, const char* name,
                                                           const std::string& where);
    [[nodiscard]] static platform::Vec3 ToVec3(const platform::Json& json, const std::string& where);
    /// A rotation: a quaternion that can be normalised (not zero, not so large that its length
    /// overflows). One far from unit length is normalised; one close to it is kept to the bit.
    [[nodiscard]] static platform::Quat ToQuat(const platform::Json& json, const std::string& where);
    /// A scale whose parts are all above 0, or at least 0 with `zeroAllowed`.
    [[nodiscard]] static platform::Vec3 ToScale(const platform::Json& json, const std::string& where,
                                                bool zeroAllowed);

private:
    /// A finite number.
    [[nodiscard]] static float Number(const platform::Json& json, const char* name, const std::string& where);
};

}  // namespace roomevac
