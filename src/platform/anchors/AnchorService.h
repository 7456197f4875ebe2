#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/anchors/AnchorFaults.h"
#include "platform/anchors/AnchorPose.h"
#include "platform/anchors/SpatialAnchor.h"
#include "platform/anchors/UnboundAnchor.h"
#include "platform/anchors/Uuid.h"
#include "platform/scene/Handle.h"

namespace platform {

class Node;

/// Completion of a save or an erase: the handle (nullptr once destroyed, also by DestroyHandle), the
/// anchor's UUID (nil if the handle never stood for an anchor) and whether the operation succeeded. An
/// operation whose handle is destroyed before it runs fails.
using AnchorCompletion = std::function<void(SpatialAnchor* anchor, const Uuid& uuid, bool success)>;
/// Completion of a load request: the stored anchors found that are not bound to a handle yet.
using LoadUnboundCompletion = std::function<void(const std::vector<UnboundAnchor>& anchors)>;
/// Completion of a localisation.
using LocalizeCompletion = std::function<void(const UnboundAnchor& anchor, bool success)>;

/// The spatial anchor service: anchors attached to scene nodes, kept in the device's local anchor
/// storage and found again by UUID in a later start of the application.
///
/// Every completion is queued and delivered on the main thread by DeliverCompletions() in a later
/// frame, never inside the call that asked for it. Per-frame code: nothing here throws; bad requests
/// fail through their completion or are logged and ignored.
class AnchorService {
public:
    AnchorService() = default;
    virtual ~AnchorService();
    AnchorService(const AnchorService&) = delete;
    AnchorService& operator=(const AnchorService&) = delete;

    /// Attaches a new handle to `node`. Unless Bind is called on it before the next frame, it becomes a
    /// new anchor at the node's world pose of this moment, with a new UUID.
    virtual SpatialAnchor& CreateAnchor(Node& node) = 0;
    /// Saves the handle's anchor to local storage (a stored anchor of the same UUID is replaced).
    virtual void Save(SpatialAnchor& anchor, AnchorCompletion completion) = 0;
    /// Erases the handle's anchor from local storage; erasing an anchor that is not stored succeeds.
    virtual void Erase(SpatialAnchor& anchor, AnchorCompletion completion) = 0;
    /// Asks local storage for at most `maxCount` stored anchors with these UUIDs that are not bound to
    /// a handle. Returns whether the request was accepted; only then the completion follows.
    /// `timeoutSeconds` 0 means no time-out.
    virtual bool LoadUnbound(const std::vector<Uuid>& uuids, std::size_t maxCount, float timeoutSeconds,
                             LoadUnboundCompletion completion) = 0;
    /// Locates a found anchor in the room. `timeoutSeconds` 0 means no time-out.
    virtual void Localize(const UnboundAnchor& anchor, float timeoutSeconds,
                          LocalizeCompletion completion) = 0;
    /// World pose of a localised found anchor; none for an anchor that is not localised.
    [[nodiscard]] virtual std::optional<AnchorPose> GetPose(const UnboundAnchor& anchor) const = 0;
    /// Makes a pending handle (attached this frame) stand for the found anchor; no new anchor is made.
    /// Returns false, logging why, when the handle is not pending or the anchor was not found here or
    /// is already bound.
    virtual bool Bind(const UnboundAnchor& anchor, SpatialAnchor& handle) = 0;
    [[nodiscard]] const Uuid& GetUuid(const SpatialAnchor& anchor) const { return anchor.GetUuid(); }
    /// Removes the handle from its node (at the end of the frame); from now on it stands for nothing.
    /// The stored anchor stays in storage.
    void DestroyHandle(SpatialAnchor& anchor);

    /// Removes at once, from a local storage that is the application's own, every stored anchor for
    /// which `unused` is true; returns how many went. None, with nothing removed, when the storage
    /// belongs to the platform, or when it cannot be read or written (GetFailureReason() says why).
    [[nodiscard]] virtual std::optional<std::size_t> RemoveStored(
        const std::function<bool(const Uuid&)>& unused);
    /// Why the request whose completion is running, or the latest synchronous call, failed: the
    /// storage's own words ("Cannot write ...: No space left on device"); empty when it gave none.
    [[nodiscard]] const std::string& GetFailureReason() const { return failureReason; }

    /// Runs the requests queued in earlier frames and calls their completions. Called once per frame
    /// (SpatialAnchorSystem does it).
    virtual void DeliverCompletions() = 0;

    /// Failures this service produces on purpose (tests, scripted sessions); every back end honours them.
    AnchorFaults faults;

protected:
    /// Attaches a pending handle that reports to this service.
    SpatialAnchor& AttachHandle(Node& node);
    /// Makes a handle stand for an anchor.
    static void MarkCreated(SpatialAnchor& anchor, const Uuid& uuid, SpatialAnchor::State state,
                            bool localized);
    /// Whether the handle reports to this service and has not been released.
    [[nodiscard]] bool Owns(const SpatialAnchor& anchor) const { return anchor.service == this; }
    /// Whether `handle` may now stand for the found `anchor`, logging why not: the handle must be a new
    /// one of this service, the anchor `loaded` by it and not `bound` to a handle yet.
    [[nodiscard]] bool CanBind(const UnboundAnchor& anchor, const SpatialAnchor& handle, bool loaded,
                               bool bound) const;
    /// The handle, or nullptr once it is destroyed or released (its removal may still be pending).
    [[nodiscard]] static SpatialAnchor* LiveHandle(const Handle<SpatialAnchor>& handle);
    /// A UUID for the log; "(none)" for the nil UUID.
    [[nodiscard]] static std::string UuidText(const Uuid& uuid);
    void SetFailureReason(std::string reason) { failureReason = std::move(reason); }
    /// The back end forgets what it keeps for a handle that is being released.
    virtual void OnHandleReleased(SpatialAnchor& anchor) = 0;

private:
    friend class SpatialAnchor;

    std::vector<Handle<SpatialAnchor>> handles;  ///< Handles attached by this service and not released.
    std::string failureReason;

    void ReleaseHandle(SpatialAnchor& anchor);
};

}  // namespace platform
