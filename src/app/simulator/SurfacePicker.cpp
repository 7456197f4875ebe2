#include "app/simulator/SurfacePicker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/Physics.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Node.h"

namespace roomevac {
namespace {

using platform::Vec3;

/// Where the ray enters the box -0.5..0.5 on every axis (the room's pieces are unit boxes scaled by
/// their nodes), as a distance along the ray in the units of `direction`; none when it misses.
std::optional<float> EnterUnitBox(const Vec3& origin, const Vec3& direction) {
    float enter = 0.0F;
    float leave = std::numeric_limits<float>::infinity();
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < 1e-9F) {
            if (o[axis] < -0.5F || o[axis] > 0.5F) {
                return std::nullopt;
            }
            continue;
        }
        float near = (-0.5F - o[axis]) / d[axis];
        float far = (0.5F - o[axis]) / d[axis];
        if (near > far) {
            std::swap(near, far);
        }
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave) {
            return std::nullopt;
        }
    }
    return enter;
}

}  // namespace

std::optional<Vec3> SurfacePicker::Pick(const platform::Scene& scene, const Vec3& origin,
                                        const Vec3& direction, std::uint32_t layerMask) {
    const Vec3 along = direction.Normalized();
    if (along == Vec3::Zero()) {
        return std::nullopt;
    }
    float nearest = std::numeric_limits<float>::infinity();
    if (const auto hit = platform::Physics::Raycast(scene, origin, along, layerMask)) {
        nearest = hit->distance;
    }
    if (platform::Node* room = scene.FindNode("PassthroughRoom");
        room != nullptr && room->IsActiveInHierarchy()) {
        room->VisitHierarchy([&](platform::Node& piece) {
            if (piece.GetComponent<platform::MeshFilter>() == nullptr || !piece.IsActiveInHierarchy()) {
                return;
            }
            // Affine: a distance along the local ray is the same distance along the world ray.
            const Vec3 localOrigin = piece.InverseTransformPoint(origin);
            const Vec3 localDirection = piece.InverseTransformPoint(origin + along) - localOrigin;
            if (const auto enter = EnterUnitBox(localOrigin, localDirection); enter && *enter < nearest) {
                nearest = *enter;
            }
        });
    }
    if (!std::isfinite(nearest)) {
        return std::nullopt;
    }
    return origin + along * nearest;
}

}  // namespace roomevac
