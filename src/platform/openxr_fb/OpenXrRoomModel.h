#pragma once

#include <openxr/openxr.h>

#include <memory>
#include <vector>

#include "platform/openxr/OpenXrContext.h"
#include "platform/openxr_fb/OpenXrFbFunctions.h"
#include "platform/openxr_fb/OpenXrFbRequests.h"
#include "platform/xr/RoomModel.h"

namespace platform {

/// The room model the headset keeps (XR_FB_scene): the room found by a query for its layout, its parts
/// listed by its container (XR_FB_spatial_entity_container) and loaded by a query for their UUIDs,
/// each with its semantic labels, its 2D or 3D bounding box and its pose in the base space.
/// Answers come through the context's events and are delivered by DeliverCompletions(). Destroy it
/// before the session.
class OpenXrRoomModel : public RoomModel {
public:
    explicit OpenXrRoomModel(OpenXrContext& context);
    ~OpenXrRoomModel() override;

    /// The instance has XR_FB_scene, the spatial-entity query and container extensions enabled.
    [[nodiscard]] bool IsAvailable() const override;
    bool Request(RoomModelCompletion completion) override;
    void DeliverCompletions() override;

private:
    struct Query;

    OpenXrContext& context;
    OpenXrFbFunctions fb;
    OpenXrFbRequests requests;
    std::shared_ptr<OpenXrRoomModel*> listenerToken;
    std::vector<std::function<void()>> completions;

    /// Starts a query; the handler gets the spaces found, or none when the query failed.
    bool StartQuery(const XrSpaceFilterInfoBaseHeaderFB& filter, uint32_t maxCount,
                    std::function<void(std::optional<std::vector<XrSpace>>)> done);
    void OnRoomsFound(const std::shared_ptr<Query>& query, std::optional<std::vector<XrSpace>> rooms);
    void OnPartsFound(const std::shared_ptr<Query>& query, std::optional<std::vector<XrSpace>> parts);
    void MakeLocatable(const std::shared_ptr<Query>& query);
    void Finish(const std::shared_ptr<Query>& query);
    [[nodiscard]] std::optional<RoomElement> ReadElement(XrSpace space) const;
};

}  // namespace platform
