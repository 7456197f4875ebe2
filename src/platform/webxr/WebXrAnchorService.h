#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/anchors/AnchorService.h"
#include "platform/webxr/WebXrFrame.h"

namespace platform {

class Scene;

/// What the page does for the anchor service in the WebXR session (the anchors module); each answer
/// comes back through the service's On... calls, in a later turn of the browser.
struct WebXrAnchorPage {
    /// frame.createAnchor at `pose` (local-floor, WebXR axes), then anchor.requestPersistentHandle:
    /// answered by OnAnchorMade(id, handle), "" when either failed.
    std::function<void(std::uint64_t id, const WebXrPoseData& pose)> create;
    /// session.restorePersistentAnchor(handle): answered by OnAnchorMade(id, handle or "").
    std::function<void(std::uint64_t id, const std::string& handle)> restore;
    /// session.deletePersistentAnchor(handle): answered by OnAnchorDeleted(handle, success).
    std::function<void(const std::string& handle)> erase;
    /// Stops tracking the anchor (anchor.delete()); its persistent handle stays.
    std::function<void(std::uint64_t id)> release;
    /// session.persistentAnchors: the handles the browser keeps.
    std::function<std::vector<std::string>()> persistentHandles;
};

/// Spatial anchors of a WebXR session: anchors made by the anchors module and kept by the browser under
/// their persistent handles (UUIDs), so a later session, also after a reload of the page, restores them
/// where they were in the room. A handle becomes an anchor once the browser has made it and given its
/// persistent handle, which is its UUID; an anchor whose handle goes without being saved is deleted
/// from the browser's store again, so only saved anchors stay. The page reports every tracked anchor's
/// pose each frame (OnAnchorPose).
class WebXrAnchorService final : public AnchorService {
public:
    WebXrAnchorService(const Scene& scene, WebXrAnchorPage page);

    SpatialAnchor& CreateAnchor(Node& node) override;
    void Save(SpatialAnchor& anchor, AnchorCompletion completion) override;
    void Erase(SpatialAnchor& anchor, AnchorCompletion completion) override;
    bool LoadUnbound(const std::vector<Uuid>& uuids, std::size_t maxCount, float timeoutSeconds,
                     LoadUnboundCompletion completion) override;
    void Localize(const UnboundAnchor& anchor, float timeoutSeconds, LocalizeCompletion completion) override;
    [[nodiscard]] std::optional<AnchorPose> GetPose(const UnboundAnchor& anchor) const override;
    bool Bind(const UnboundAnchor& anchor, SpatialAnchor& handle) override;
    void DeliverCompletions() override;

    // The page's answers.
    void OnAnchorMade(std::uint64_t id, const std::string& handle);
    void OnAnchorDeleted(const std::string& handle, bool success);
    void OnAnchorPose(std::uint64_t id, const WebXrPoseData& pose);

protected:
    void OnHandleReleased(SpatialAnchor& anchor) override;

private:
    /// A handle this service attached; `id` names its browser anchor once it is asked for.
    struct HandleRecord {
        Handle<SpatialAnchor> handle;
        std::uint64_t id = 0;
        std::int64_t frame = 0;  ///< Frame it was attached in; it is made in a later one.
        bool saved = false;
    };
    /// A stored anchor found by a load; `localizing`/`localized` once restored.
    struct FoundAnchor {
        Uuid uuid;
        std::uint64_t id = 0;  ///< Its browser anchor, once restore was asked for.
        bool bound = false;
        bool localized = false;
        LocalizeCompletion localizing;
    };

    const Scene& scene;
    WebXrAnchorPage page;
    std::unordered_map<const SpatialAnchor*, HandleRecord> records;
    std::unordered_map<std::uint64_t, FoundAnchor> found;
    std::unordered_map<std::uint64_t, AnchorPose> poses;  ///< Latest pose of each browser anchor.
    std::unordered_map<std::string, std::vector<AnchorCompletion>> erasing;  ///< By handle.
    std::vector<std::function<void()>> due;  ///< Completions to call at the next delivery.
    std::uint64_t lastId = 0;

    [[nodiscard]] SpatialAnchor* RecordOf(std::uint64_t id, HandleRecord** record);
    void MakePendingHandles();
};

}  // namespace platform
