#pragma once

#include "platform/math/Vec3.h"

namespace roomevac {

class HMD;

/// Lookups through ManagerCollection that several managers share; each tolerates an empty slot, as in
/// test scenes that hold only some managers.
namespace managers {

/// The device of the game manager, or nullptr.
HMD* Device();
/// Restarts the interaction cooldown.
void RecordInteraction();
/// World y of the floor node: the height reference of obstacles, characters and destinations; 0 without
/// a floor.
float FloorHeight();
/// Where the controller's ray meets `layerMask`, or the no-hit point.
platform::Vec3 PointerPosition(bool pointerController, int layerMask);

}  // namespace managers
}  // namespace roomevac
