#include "platform/anchors/AnchorService.h"

#include <algorithm>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace platform {

AnchorService::~AnchorService() {
    // Handles may outlive the service; they must not report to it any more.
    for (const auto& handle : handles) {
        if (SpatialAnchor* anchor = handle.Get(); anchor != nullptr) {
            anchor->service = nullptr;
        }
    }
}

void AnchorService::DestroyHandle(SpatialAnchor& anchor) {
    if (anchor.service != nullptr) {
        anchor.service->ReleaseHandle(anchor);
    }
    anchor.GetScene().Destroy(anchor);
}

SpatialAnchor& AnchorService::AttachHandle(Node& node) {
    SpatialAnchor& anchor = node.AddComponent<SpatialAnchor>(SpatialAnchor::Key{}, *this);
    handles.emplace_back(anchor);
    return anchor;
}

void AnchorService::MarkCreated(SpatialAnchor& anchor, const Uuid& uuid, SpatialAnchor::State state,
                                bool localized) {
    anchor.uuid = uuid;
    anchor.state = state;
    anchor.localized = localized;
}

void AnchorService::ReleaseHandle(SpatialAnchor& anchor) {
    if (anchor.service != this) {
        return;
    }
    OnHandleReleased(anchor);
    anchor.service = nullptr;
    anchor.state = SpatialAnchor::State::released;
    anchor.localized = false;
    std::erase_if(handles, [&](const Handle<SpatialAnchor>& handle) {
        const SpatialAnchor* held = handle.Get();
        return held == nullptr || held == &anchor;
    });
}

}  // namespace platform
