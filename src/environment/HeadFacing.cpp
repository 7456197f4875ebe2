/*
 * Rotates a node about the vertical so that it faces the main camera, leaving its position alone.
 */
#include "environment/HeadFacing.h"

#include "platform/math/Quat.h"
#include "platform/render/Camera.h"

namespace roomevac {

namespace {

// Below this horizontal distance the direction to the head counts as zero.
constexpr float MIN_DIRECTION_LENGTH = 0.00001F;

}  // namespace

void FaceHeadHorizontally(platform::Node& node) {
    const platform::Camera* head = platform::Camera::GetMain(node.GetScene());
    if (head == nullptr) {
        return;
    }
    const platform::Vec3 position = node.GetPosition();
    const platform::Vec3 headPosition = head->GetNode().GetPosition();
    // Dropping the height difference keeps the node upright. From (1, 0, 1) to a head at (4, 1.7,
    // 5) this is (3, 0, 4), length 5, so forward becomes (0.6, 0, 0.8).
    const platform::Vec3 toHead{headPosition.x - position.x, 0.0F, headPosition.z - position.z};
    const float length = toHead.Length();
    if (length <= MIN_DIRECTION_LENGTH) {
        return;
    }
    node.SetRotation(platform::Quat::LookRotation(toHead / length));
}

}  // namespace roomevac
