#pragma once

#include "platform/scene/Node.h"

namespace roomevac {

/// Turns `node` about the vertical so that its forward (+z) axis points horizontally at the head (the
/// main camera's node). Right below the head (horizontal distance 0.00001 m or less), or without a head,
/// the node's rotation is left as it is.
void FaceHeadHorizontally(platform::Node& node);

}  // namespace roomevac
