/*
 * Collects world points for a camera to frame and works out which way the head faces; a node that
 * is absent adds no points.
 */
#include "app/common/OverviewSubjects.h"

#include <cmath>

#include "characters/Character.h"
#include "content/PassthroughRoom.h"
#include "content/Templates.h"
#include "platform/scene/Node.h"

namespace roomevac {

using platform::Vec3;

std::vector<Vec3> OverviewSubjects::Of(const platform::Scene& scene) {
    std::vector<Vec3> points;
    if (const platform::Node* room = scene.FindNode("PassthroughRoom")) {
        for (const float x : {PassthroughRoom::MIN_X, PassthroughRoom::MIN_X + PassthroughRoom::WIDTH}) {
            for (const float z : {PassthroughRoom::MIN_Z, PassthroughRoom::MIN_Z + PassthroughRoom::DEPTH}) {
                // The floor's corners: the walls' tops would only push the view away.
                points.push_back(room->TransformPoint({x, 0.0F, z}));
            }
        }
    }
    if (const platform::Node* head = scene.FindNode("Head")) {
        points.push_back(head->GetPosition());
    }
    for (const Character* character : scene.FindComponents<Character>()) {
        const platform::Node& node = character->GetNode();
        const Vec3 feet = node.GetPosition();
        points.push_back(feet);
        // The height follows the node's world scale, so a scale of 0.5 in y halves it.
        points.push_back(feet + Vec3::Up() * (Templates::CHARACTER_HEIGHT * node.GetLossyScale().y));
    }
    return points;
}

float OverviewSubjects::HeadYaw(const platform::Scene& scene) {
    const platform::Node* head = scene.FindNode("Head");
    if (head == nullptr) {
        return 0.0F;
    }
    const Vec3 forward = head->Forward();
    // Looking straight up or down leaves no horizontal direction to measure.
    if (std::abs(forward.x) < 1e-6F && std::abs(forward.z) < 1e-6F) {
        return 0.0F;
    }
    // x comes first, so the angle is measured from +z towards +x: facing +x gives 90 and facing -x
    // gives -90.
    return std::atan2(forward.x, forward.z) * 180.0F / static_cast<float>(M_PI);
}

}  // namespace roomevac
