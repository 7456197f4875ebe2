#include "device/HMD.h"

namespace roomevac {

// Out of line so that the interface's virtual table lives in one place.
HMD::~HMD() = default;

}  // namespace roomevac
