/*
 * Builds the matrices that carry a point from node to world, to the eye, to clip space and finally
 * to a pixel. Poses here look along +z while glm's projections look along -z, and ViewMatrix
 * bridges the two. Unusable clip distances, angles or aspects are replaced by defaults, not
 * reported.
 */
#include "gfx/ViewMath.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/trigonometric.hpp>

#include "platform/scene/Node.h"

namespace gfx {

using platform::Quat;
using platform::Vec3;

glm::mat4 PoseMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    // Columns: the rotated and scaled axes, then the translation. Built from Quat's own product so
    // that the matrix turns exactly as Quat * Vec3 does.
    const Vec3 x = rotation * Vec3::Right() * scale.x;
    const Vec3 y = rotation * Vec3::Up() * scale.y;
    const Vec3 z = rotation * Vec3::Forward() * scale.z;
    return {glm::vec4(x.x, x.y, x.z, 0.0F), glm::vec4(y.x, y.y, y.z, 0.0F), glm::vec4(z.x, z.y, z.z, 0.0F),
            glm::vec4(position.x, position.y, position.z, 1.0F)};
}

// Recurses to the root, giving root * ... * parent * local, so the node's own pose applies first.
// Multiplying whole matrices keeps the shear of a rotated child under an unevenly scaled parent.
glm::mat4 NodeWorldMatrix(const platform::Node& node) {
    const glm::mat4 local =
        PoseMatrix(node.GetLocalPosition(), node.GetLocalRotation(), node.GetLocalScale());
    const platform::Node* parent = node.GetParent();
    return parent != nullptr ? NodeWorldMatrix(*parent) * local : local;
}

glm::mat4 ViewMatrix(const RenderView& view) {
    const glm::mat4 eyeToWorld = PoseMatrix(view.position, view.rotation.Normalized());
    // Applied last: a point 5 m ahead has z = 5 in the eye's axes and -5 after it. The mirror also
    // reverses triangle winding.
    glm::mat4 mirrorZ(1.0F);
    mirrorZ[2][2] = -1.0F;
    return mirrorZ * glm::inverse(eyeToWorld);
}

glm::mat4 ProjectionMatrix(const RenderView& view, float aspect) {
    const float fov = std::isfinite(view.fieldOfView) ? std::clamp(view.fieldOfView, 1.0F, 179.0F) : 60.0F;
    const float nearClip = std::isfinite(view.nearClip) && view.nearClip > 0.0F ? view.nearClip : 0.05F;
    // Far must lie beyond near; with the fallback near of 0.05 the fallback far is 0.05 * 2000 =
    // 100.
    const float farClip =
        std::isfinite(view.farClip) && view.farClip > nearClip ? view.farClip : nearClip * 2000.0F;
    if (view.eyeAngles.has_value()) {
        const RenderView::EyeAngles& a = *view.eyeAngles;
        // Tangent times near distance gives each window edge: a left angle of -pi/4 with near 0.1
        // gives -0.1. The window may be off-centre, and fieldOfView and aspect play no part.
        return glm::frustum(nearClip * std::tan(a.left), nearClip * std::tan(a.right),
                            nearClip * std::tan(a.down), nearClip * std::tan(a.up), nearClip, farClip);
    }
    const float safeAspect = std::isfinite(aspect) && aspect > 0.0F ? aspect : 1.0F;
    return glm::perspective(glm::radians(fov), safeAspect, nearClip, farClip);
}

std::optional<platform::Vec2> WorldToPixel(const glm::mat4& viewProjection, const Vec3& world, int width,
                                           int height) {
    const glm::vec4 clip = viewProjection * glm::vec4(world.x, world.y, world.z, 1.0F);
    // At w = 0 the division fails, and behind the eye it would mirror the point into the picture.
    if (clip.w <= 0.0F) {
        return std::nullopt;
    }
    const float ndcX = clip.x / clip.w;
    const float ndcY = clip.y / clip.w;
    // Example: (0.5, 0.5) in 800 by 600 gives x = 0.75 * 800 = 600 and y = 0.25 * 600 = 150.
    // Points outside the picture are not clamped.
    return platform::Vec2{(ndcX * 0.5F + 0.5F) * static_cast<float>(width),
                          (0.5F - ndcY * 0.5F) * static_cast<float>(height)};
}

}  // namespace gfx
