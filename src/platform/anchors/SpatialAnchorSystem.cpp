/*
 * Ties one anchor service to a scene: the system owns it and lets it deliver its completions from
 * the frame step.
 */
#include "platform/anchors/SpatialAnchorSystem.h"

#include <stdexcept>

#include "platform/scene/Scene.h"

namespace platform {

SpatialAnchorSystem::SpatialAnchorSystem(std::unique_ptr<AnchorService> service)
    : service(std::move(service)) {
    // The parameter of the same name is already moved from and null here, so `this->` matters.
    if (!this->service) {
        throw std::invalid_argument("SpatialAnchorSystem needs an anchor service");
    }
}

AnchorService& SpatialAnchorSystem::Install(Scene& scene, std::unique_ptr<AnchorService> service) {
    // Checked before adding, so a second call throws and leaves the installed service in place.
    if (scene.GetSystem<SpatialAnchorSystem>() != nullptr) {
        throw std::logic_error("The scene has an anchor service already");
    }
    return scene.AddSystem<SpatialAnchorSystem>(std::move(service)).GetService();
}

AnchorService* SpatialAnchorSystem::Find(const Scene& scene) {
    const auto* system = scene.GetSystem<SpatialAnchorSystem>();
    return system != nullptr ? &system->GetService() : nullptr;
}

void SpatialAnchorSystem::FrameStep(Scene& /*scene*/) {
    service->DeliverCompletions();
}

}  // namespace platform
