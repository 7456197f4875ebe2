#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/webxr/WebXrFrame.h"
#include "platform/xr/RoomModel.h"

namespace platform {

/// A plane the session detected (WebXR plane detection): its pose, and the bounds of its polygon in its
/// own space, where the plane is the x/z plane and +y its normal.
struct WebXrDetectedPlane {
    std::string semanticLabel;
    WebXrPoseData pose;
    float minX = 0.0F;
    float minZ = 0.0F;
    float maxX = 0.0F;
    float maxZ = 0.0F;
};

/// A mesh the session detected (WebXR mesh detection): its pose and the bounds of its vertices in its own
/// space (WebXR axes).
struct WebXrDetectedMesh {
    std::string semanticLabel;
    WebXrPoseData pose;
    Vec3 low;
    Vec3 high;
};

/// The room model from a WebXR session's plane and mesh detection: planes become walls, floor, ceiling,
/// door and window frames; labelled meshes become furniture volumes.
class WebXrRoomModel final : public RoomModel {
public:
    /// Asks the page for the detected planes and meshes; its answer comes through Answer().
    using Ask = std::function<void()>;

    /// `available`: the session granted plane or mesh detection.
    WebXrRoomModel(bool available, Ask ask) : available(available), ask(std::move(ask)) {}

    [[nodiscard]] bool IsAvailable() const override { return available; }
    bool Request(RoomModelCompletion completion) override;
    void DeliverCompletions() override;

    /// The page's answer to the oldest request; `failed` when the frame gave no detection at all.
    void Answer(const std::vector<WebXrDetectedPlane>& planes, const std::vector<WebXrDetectedMesh>& meshes,
                bool failed);

private:
    struct Pending {
        RoomModelCompletion completion;
        bool answered = false;
        std::optional<std::vector<RoomElement>> elements;
    };

    bool available;
    Ask ask;
    std::vector<Pending> pending;
};

/// What a WebXR semantic label ("wall", "door frame", "couch", ...) stands for.
[[nodiscard]] RoomElementLabel RoomElementLabelOf(const std::string& semanticLabel);
/// A detected plane as a room element: its rectangle in the element's x/y plane, +z along the normal.
[[nodiscard]] RoomElement RoomElementOf(const WebXrDetectedPlane& plane);
/// Whether the mesh is the scan of the whole room ("global mesh").
[[nodiscard]] bool IsGlobalMesh(const WebXrDetectedMesh& mesh);
/// A detected mesh as a room element: the box of its vertices.
[[nodiscard]] RoomElement RoomElementOf(const WebXrDetectedMesh& mesh);

}  // namespace platform
