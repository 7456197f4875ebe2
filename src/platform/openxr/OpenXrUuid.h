/*
 * Converts UUIDs between the OpenXR struct and the platform's own type.
 */
#pragma once

#include "platform/anchors/Uuid.h"
#include "platform/openxr/OpenXrFbExtensions.h"

namespace platform {

[[nodiscard]] Uuid FromXr(const XrUuidEXT& uuid);
[[nodiscard]] XrUuidEXT ToXr(const Uuid& uuid);

}  // namespace platform
