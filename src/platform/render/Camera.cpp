#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneSystem.h"

namespace platform {
namespace {

/// The scene's active and enabled cameras in the order they became so; spares the main-camera query
/// (asked per character per frame) a walk over every node.
class CameraRegistry : public SceneSystem {
public:
    std::vector<Camera*> cameras;
};

}  // namespace

Camera* Camera::GetMain(const Scene& scene) {
    const auto* registry = scene.GetSystem<CameraRegistry>();
    if (registry == nullptr) {
        return nullptr;
    }
    const auto found = std::find_if(registry->cameras.begin(), registry->cameras.end(),
                                    [](const Camera* camera) { return camera->isMain; });
    return found != registry->cameras.end() ? *found : nullptr;
}

void Camera::OnEnable() {
    GetScene().GetOrAddSystem<CameraRegistry>().cameras.push_back(this);
}

void Camera::OnDisable() {
    if (auto* registry = GetScene().GetSystem<CameraRegistry>(); registry != nullptr) {
        std::erase(registry->cameras, this);
    }
}

}  // namespace platform
