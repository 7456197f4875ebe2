#pragma once

#include <optional>

#include <glm/mat4x4.hpp>

#include "gfx/RenderView.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace platform {
class Node;
}

namespace gfx {

// Matrices between the scene's left-handed frame (+z forward) and OpenGL's clip space. The view
// matrix mirrors z, so a face that the scene calls front-facing (clockwise seen from the front)
// appears clockwise on screen.

/// Translation, rotation and scale as one matrix (scale applied first).
[[nodiscard]] glm::mat4 PoseMatrix(const platform::Vec3& position, const platform::Quat& rotation,
                                   const platform::Vec3& scale = platform::Vec3::One());
/// A node's local frame to world space, through every parent (the same mapping as Node::TransformPoint).
[[nodiscard]] glm::mat4 NodeWorldMatrix(const platform::Node& node);
/// World space to OpenGL eye space (looking down -z).
[[nodiscard]] glm::mat4 ViewMatrix(const RenderView& view);
/// Eye space to clip space; out-of-range view limits are brought into range.
[[nodiscard]] glm::mat4 ProjectionMatrix(const RenderView& view, float aspect);
/// Where a world point lands in a picture of `width` × `height` pixels (x right, y down from the top
/// left corner), or nothing when it lies behind the eye.
[[nodiscard]] std::optional<platform::Vec2> WorldToPixel(const glm::mat4& viewProjection,
                                                         const platform::Vec3& world, int width, int height);

}  // namespace gfx
