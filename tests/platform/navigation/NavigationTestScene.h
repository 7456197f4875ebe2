#pragma once

#include <functional>

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Scene.h"

namespace platform::navtest {

constexpr float FRAME = 1.0F / 72.0F;

/// A 10 m x 10 m floor at height 0 centred on the origin: big enough for every case, quick to build.
inline NavigationWorld::Settings SmallFloor() {
    NavigationWorld::Settings settings;
    settings.areaSize = {10.0F, 10.0F};
    return settings;
}

/// A scene with a built navigation mesh and helpers to put boxes and agents on it.
struct NavigationScene {
    Scene scene;
    NavigationWorld& world;

    explicit NavigationScene(const NavigationWorld::Settings& settings = SmallFloor())
        : world(scene.GetOrAddSystem<NavigationWorld>()) {
        world.SetSettings(settings);
        world.BuildAt(settings.floorHeight);
    }

    /// A unit box scaled by `scale` whose bottom face centre is at `position` (before `rotation`, about that
    /// point).
    Node& AddBox(const Vec3& position, const Vec3& scale, const Quat& rotation = Quat::Identity()) {
        Node& node = scene.CreateNode("box");
        node.SetPositionAndRotation(position, rotation);
        node.SetLocalScale(scale);
        node.AddComponent<NavMeshObstacle>();
        return node;
    }

    NavMeshAgent& AddAgent(const Vec3& position, float stoppingDistance = 0.2F) {
        Node& node = scene.CreateNode("agent");
        node.SetPosition(position);
        auto& agent = node.AddComponent<NavMeshAgent>();
        agent.stoppingDistance = stoppingDistance;
        return agent;
    }

    /// Runs frames until `done` holds (checked after each frame); false when `maxFrames` ran out first.
    bool TickUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            scene.Tick(FRAME);
            if (done()) {
                return true;
            }
        }
        return false;
    }

    bool Settle(int maxFrames = 20) {
        return TickUntil([this] { return world.IsUpToDate(); }, maxFrames);
    }
};

}  // namespace platform::navtest
