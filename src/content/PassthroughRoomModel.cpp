#include "content/PassthroughRoomModel.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "content/PassthroughRoom.h"
#include "platform/render/MeshFilter.h"

namespace roomevac {

using platform::RoomElement;
using platform::Vec3;

namespace {

/// The box around every drawn vertex below `piece`, in the piece's own frame; none if nothing is drawn.
std::optional<RoomElement::Box> BoundingBox(const platform::Node& piece) {
    // The corners start inside out, so the first vertex replaces both of them. Vertices with x of
    // -0.5 and 0.5 end as low -0.5 and size 1.
    constexpr float LARGEST = std::numeric_limits<float>::max();
    Vec3 low{LARGEST, LARGEST, LARGEST};
    Vec3 high{-LARGEST, -LARGEST, -LARGEST};
    bool any = false;
    for (const platform::MeshFilter* filter : piece.GetComponentsInChildren<platform::MeshFilter>(true)) {
        const std::shared_ptr<platform::Mesh>& mesh = filter->GetSharedMesh();
        if (!mesh) {
            continue;
        }
        const platform::Node& node = filter->GetNode();
        for (const Vec3& vertex : mesh->vertices) {
            // The vertex goes through world space because the mesh may sit on a node below the
            // piece, with its own offset and rotation.
            const Vec3 local = piece.InverseTransformPoint(node.TransformPoint(vertex));
            low = {std::min(low.x, local.x), std::min(low.y, local.y), std::min(low.z, local.z)};
            high = {std::max(high.x, local.x), std::max(high.y, local.y), std::max(high.z, local.z)};
            any = true;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    return RoomElement::Box{low, high - low};
}

}  // namespace

PassthroughRoomModel::PassthroughRoomModel(const platform::Scene& owner, platform::Node& standInRoom)
    : scene(owner), room(standInRoom) {}

bool PassthroughRoomModel::IsAvailable() const {
    return room.IsSet();
}

// An empty completion is refused here because DeliverCompletions calls what it finds without
// testing it. After false the completion is not kept.
bool PassthroughRoomModel::Request(platform::RoomModelCompletion completion) {
    if (!IsAvailable() || !completion) {
        return false;
    }
    pending.push_back({scene.GetFrameCount(), std::move(completion)});
    return true;
}

void PassthroughRoomModel::DeliverCompletions() {
    // Only requests of earlier frames: a completion never runs in the frame that asked for it.
    const std::int64_t now = scene.GetFrameCount();
    std::vector<Pending> due;
    // Due requests move to the front in the order they were made. They leave the queue before any
    // completion runs, so a completion may call Request again without disturbing the loop.
    const auto later = std::stable_partition(pending.begin(), pending.end(),
                                             [now](const Pending& request) { return request.frame < now; });
    std::move(pending.begin(), later, std::back_inserter(due));
    pending.erase(pending.begin(), later);
    for (Pending& request : due) {
        // Asked again for each request, since an earlier completion may have removed the room.
        if (IsAvailable()) {
            request.completion(ReadElements());
        } else {
            request.completion(std::nullopt);
        }
    }
}

std::vector<RoomElement> PassthroughRoomModel::ReadElements() const {
    std::vector<RoomElement> elements;
    const platform::Node* standIn = room.Get();
    if (standIn == nullptr) {
        return elements;
    }
    for (RoomElement plane : PassthroughRoom::Planes()) {
        plane.pose = {standIn->TransformPoint(plane.pose.position),
                      standIn->GetRotation() * plane.pose.rotation};
        elements.push_back(plane);
    }
    // The box stays in the piece's own frame and the pose carries it into the world. A piece that
    // draws nothing is left out.
    for (const RoomFurniture* piece : standIn->GetComponentsInChildren<RoomFurniture>(true)) {
        const platform::Node& node = piece->GetNode();
        RoomElement element;
        element.label = piece->label;
        element.pose = {node.GetPosition(), node.GetRotation()};
        element.box = BoundingBox(node);
        if (element.box.has_value()) {
            elements.push_back(element);
        }
    }
    return elements;
}

}  // namespace roomevac
