#pragma once

namespace platform {

class Scene;

/// A platform service that lives with a scene (physics world, navigation, animation) and is stepped
/// by the frame loop after the components' frame steps.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    /// Once per frame, after every component's frame step.
    virtual void FrameStep(Scene& /*scene*/) {}
    /// Once per fixed step, after every component's fixed step.
    virtual void FixedStep(Scene& /*scene*/) {}
};

}  // namespace platform
