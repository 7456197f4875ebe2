#pragma once

#include <memory>

#include "platform/anchors/AnchorService.h"
#include "platform/scene/SceneSystem.h"

namespace platform {

class Scene;

/// Gives a scene its anchor service and delivers the service's completions once per frame, after the
/// components' frame steps.
class SpatialAnchorSystem : public SceneSystem {
public:
    explicit SpatialAnchorSystem(std::unique_ptr<AnchorService> service);

    /// Installs `service` in `scene` and returns it.
    static AnchorService& Install(Scene& scene, std::unique_ptr<AnchorService> service);
    /// The scene's anchor service, or nullptr when none is installed.
    [[nodiscard]] static AnchorService* Find(const Scene& scene);

    [[nodiscard]] AnchorService& GetService() const { return *service; }
    void FrameStep(Scene& scene) override;

private:
    std::unique_ptr<AnchorService> service;
};

}  // namespace platform
