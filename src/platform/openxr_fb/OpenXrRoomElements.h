#pragma once

#include <openxr/openxr.h>

#include <string_view>

#include "platform/openxr_fb/OpenXrFbExtensions.h"
#include "platform/xr/RoomModel.h"

namespace platform {

/// The first label of a comma-separated list of Meta scene labels that the room model knows.
[[nodiscard]] RoomElementLabel RoomLabelOf(std::string_view semanticLabels);

/// A plane of the scene (its 2D bounding box in the x/y plane of `pose`, its +z the side facing into
/// the room), in the room model's frame: world space, +z into the room.
[[nodiscard]] RoomElement PlaneElement(RoomElementLabel label, const XrPosef& pose, const XrRect2Df& rect);

/// A volume of the scene (its 3D bounding box in the axes of `pose`), in the room model's frame: world
/// space, the frame turned by quarter turns so that its +y is the axis nearest to up.
[[nodiscard]] RoomElement VolumeElement(RoomElementLabel label, const XrPosef& pose, const XrRect3DfFB& box);

}  // namespace platform
