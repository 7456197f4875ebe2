#pragma once

#include <openxr/openxr.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/anchors/AnchorService.h"
#include "platform/openxr/OpenXrContext.h"
#include "platform/openxr_fb/OpenXrFbFunctions.h"
#include "platform/openxr_fb/OpenXrFbRequests.h"
#include "platform/scene/Handle.h"

namespace platform {

class Scene;

/// The anchor service of a headset: Meta spatial anchors (XR_FB_spatial_entity), kept in the device's
/// local storage (XR_FB_spatial_entity_storage) and found again by UUID (XR_FB_spatial_entity_query).
/// Poses are in the context's base space, which is the scene's world.
///
/// The runtime answers through events that the session loop hands to the context; each answer is
/// queued and delivered by DeliverCompletions() in a later frame of `scene`. Destroy the service
/// before the session.
class OpenXrAnchorService : public AnchorService {
public:
    /// The instance has the three extensions enabled.
    [[nodiscard]] static bool IsSupported(const OpenXrContext& context);

    OpenXrAnchorService(OpenXrContext& context, const Scene& scene);
    ~OpenXrAnchorService() override;
    OpenXrAnchorService(const OpenXrAnchorService&) = delete;
    OpenXrAnchorService& operator=(const OpenXrAnchorService&) = delete;

    SpatialAnchor& CreateAnchor(Node& node) override;
    void Save(SpatialAnchor& anchor, AnchorCompletion completion) override;
    void Erase(SpatialAnchor& anchor, AnchorCompletion completion) override;
    bool LoadUnbound(const std::vector<Uuid>& uuids, std::size_t maxCount, float timeoutSeconds,
                     LoadUnboundCompletion completion) override;
    void Localize(const UnboundAnchor& anchor, float timeoutSeconds, LocalizeCompletion completion) override;
    [[nodiscard]] std::optional<AnchorPose> GetPose(const UnboundAnchor& anchor) const override;
    bool Bind(const UnboundAnchor& anchor, SpatialAnchor& handle) override;
    void DeliverCompletions() override;

protected:
    void OnHandleReleased(SpatialAnchor& anchor) override;

private:
    /// What the service keeps for each handle it attached.
    struct HandleRecord {
        XrSpace space = XR_NULL_HANDLE;              ///< The anchor's space, once made or bound.
        bool failed = false;                         ///< The runtime could not make the anchor.
        std::vector<std::function<void()>> waiting;  ///< Steps run once the anchor is made or failed.
    };
    struct FoundAnchor {
        Uuid uuid;
        XrSpace space = XR_NULL_HANDLE;
        bool localized = false;
        bool bound = false;
    };
    struct Completion {
        std::int64_t frame;  ///< Frame in which it was queued; it runs in a later one.
        std::function<void()> run;
    };
    using Step = std::function<void(bool ok)>;

    OpenXrContext& context;
    const Scene& scene;
    OpenXrFbFunctions fb;
    OpenXrFbRequests requests;
    std::shared_ptr<OpenXrAnchorService*> listenerToken;
    std::unordered_map<const SpatialAnchor*, HandleRecord> records;
    std::unordered_map<std::uint64_t, FoundAnchor> found;
    std::uint64_t lastFoundId = 0;
    std::vector<Completion> completions;

    void Complete(std::function<void()> run);
    void OnCreated(const Handle<SpatialAnchor>& handle, const XrEventDataBuffer& event);
    /// Runs `step` with the handle's record once its anchor is made (or could not be).
    void AfterCreation(SpatialAnchor& anchor, std::function<void(HandleRecord*)> step);
    void EnableStorable(XrSpace space, Step next);
    void Store(const Handle<SpatialAnchor>& handle, bool save, const Uuid& uuidAtCall,
               AnchorCompletion completion);
    void CollectResults(XrAsyncRequestIdFB id, std::size_t maxCount, std::vector<UnboundAnchor>& results);
    [[nodiscard]] bool IsBoundHere(const Uuid& uuid) const;
    [[nodiscard]] std::string Describe(XrResult result) const;
};

/// The headset's anchor service: Meta spatial anchors where the instance has them, else the local anchor
/// store in `dataDirectory` with the world (the base space) as its room frame. Logs which one it made.
[[nodiscard]] std::unique_ptr<AnchorService> MakeOpenXrAnchorService(
    OpenXrContext& context, const Scene& scene, const std::filesystem::path& dataDirectory);

}  // namespace platform
