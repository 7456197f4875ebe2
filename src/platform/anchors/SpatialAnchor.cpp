/*
 * Tells the service when a handle is destroyed, if one remains.
 */
#include "platform/anchors/SpatialAnchor.h"

#include "platform/anchors/AnchorService.h"

namespace platform {

void SpatialAnchor::OnDestroy() {
    if (service != nullptr) {
        service->ReleaseHandle(*this);
    }
}

}  // namespace platform
