/*
 * Converts UUIDs both ways through their hyphenated text.
 */
#pragma once

#include "platform/anchors/Uuid.h"
#include "platform/openxr_fb/OpenXrFbExtensions.h"

namespace platform {

// Yields a default Uuid if parsing fails.
[[nodiscard]] Uuid FromXr(const XrUuidEXT& uuid);
[[nodiscard]] XrUuidEXT ToXr(const Uuid& uuid);

}  // namespace platform
