#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/Scene.h"

namespace roomevac {

/// What the overview camera keeps in the picture in the default scene: the stand-in room's corners,
/// the head, and every person from feet to head.
class OverviewSubjects {
public:
    OverviewSubjects() = delete;

    /// World points to frame, as of now.
    [[nodiscard]] static std::vector<platform::Vec3> Of(const platform::Scene& scene);
    /// The head's heading, degrees about +y from +z; 0 without a head.
    [[nodiscard]] static float HeadYaw(const platform::Scene& scene);
};

}  // namespace roomevac
