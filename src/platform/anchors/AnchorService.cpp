/*
 * Holds what anchor back ends share: the list of handles attached to nodes, their state changes
 * and the checks before a bind. A handle enters the list in AttachHandle, gets its UUID and state
 * in MarkCreated, and leaves through ReleaseHandle. Its `service` pointer is null once it is
 * released or the service is gone.
 */
#include "platform/anchors/AnchorService.h"

#include <algorithm>

#include "platform/scene/Log.h"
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

std::optional<std::size_t> AnchorService::RemoveStored(const std::function<bool(const Uuid&)>& /*unused*/) {
    SetFailureReason({});
    return std::nullopt;  // the platform's storage is not ours to tidy
}

// Release comes first, while the component still exists; a handle that outlived its service skips
// it and is only destroyed.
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

// The caller supplies `loaded` and `bound`; the first check that fails is the one logged.
bool AnchorService::CanBind(const UnboundAnchor& anchor, const SpatialAnchor& handle, bool loaded,
                            bool bound) const {
    const std::string cannot = "Cannot bind spatial anchor " + UuidText(anchor.GetUuid());
    if (!Owns(handle) || handle.GetState() != SpatialAnchor::State::pending) {
        Log::Error(cannot + ": the handle is not a new one of this service");
        return false;
    }
    if (!loaded) {
        Log::Error(cannot + ": it was not loaded");
        return false;
    }
    if (bound) {
        Log::Error(cannot + ": it is bound already");
        return false;
    }
    return true;
}

// Releasing does not destroy the component, so a handle may still resolve afterwards; it is
// treated as gone.
SpatialAnchor* AnchorService::LiveHandle(const Handle<SpatialAnchor>& handle) {
    SpatialAnchor* anchor = handle.Get();
    return anchor != nullptr && anchor->GetState() != SpatialAnchor::State::released ? anchor : nullptr;
}

std::string AnchorService::UuidText(const Uuid& uuid) {
    return uuid.IsNil() ? std::string("(none)") : uuid.ToString();
}

void AnchorService::ReleaseHandle(SpatialAnchor& anchor) {
    // Makes a second release harmless, since the first one clears `service`.
    if (anchor.service != this) {
        return;
    }
    // Called before the fields change, so it still sees the handle's old state and its list entry.
    OnHandleReleased(anchor);
    anchor.service = nullptr;
    anchor.state = SpatialAnchor::State::released;
    anchor.localized = false;
    // Also sweeps out entries whose component no longer exists.
    std::erase_if(handles, [&](const Handle<SpatialAnchor>& handle) {
        const SpatialAnchor* held = handle.Get();
        return held == nullptr || held == &anchor;
    });
}

}  // namespace platform
