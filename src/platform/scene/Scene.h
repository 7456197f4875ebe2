#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneSystem.h"
#include "platform/scene/Template.h"

namespace platform {

/// Owns the node trees, runs the frame loop and keeps the game clock.
///
/// One frame (`Tick`):
///  1. advance the clock by the scaled frame time;
///  2. before-first-frame step of every component that has not had it (creation order);
///  3. frame step of every active, enabled component (creation order), then the systems' frame steps;
///  4. fixed steps of fixed length until fixed time has caught up with the clock;
///  5. delayed calls that are due, in order of due time;
///  6. destruction of the nodes and components marked this frame or whose delay has run out.
/// Nodes and components added during a frame join the loop in the next one.
class Scene {
public:
    Scene();
    ~Scene();  // NOLINT(bugprone-exception-escape): see Scene.cpp
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Nodes.
    Node& CreateNode(std::string name, Node* parent = nullptr);
    /// Copies a template below `parent` with the template's pose as local pose.
    Node& Instantiate(const Template& asset, Node* parent = nullptr);
    /// Copies a template below `parent` at a world pose.
    Node& Instantiate(const Template& asset, const Vec3& position, const Quat& rotation,
                      Node* parent = nullptr);
    /// Builds content with every creation step held back until `build` returns, as for a template copy.
    void Build(const std::function<void()>& build);
    /// Destroys at the end of the frame (delay 0) or once `delay` seconds of game time have passed.
    void Destroy(Node& node, float delay = 0.0F);
    void Destroy(Component& component, float delay = 0.0F);
    /// Destroys at once. Not for use while the frame loop walks the scene.
    void DestroyImmediate(Node& node);
    /// First node with this name that is active in the hierarchy, in hierarchy order.
    [[nodiscard]] Node* FindNode(std::string_view name) const;
    [[nodiscard]] std::vector<Node*> GetRoots() const;
    /// Every node in hierarchy order.
    void VisitNodes(const std::function<void(Node&)>& visit, bool includeInactive = true) const;
    /// Components of type T in the whole scene, in hierarchy order.
    template <class T>
    [[nodiscard]] std::vector<T*> FindComponents(bool includeInactive = false) const;

    // Frame loop.
    /// Runs one frame of `unscaledSeconds` real time.
    void Tick(float unscaledSeconds);
    [[nodiscard]] std::int64_t GetFrameCount() const { return frameCount; }

    // Clock (seconds of scaled game time).
    [[nodiscard]] float GetTime() const { return static_cast<float>(time); }
    [[nodiscard]] double GetTimePrecise() const { return time; }
    [[nodiscard]] float GetFrameTime() const { return frameTime; }
    [[nodiscard]] float GetUnscaledTime() const { return static_cast<float>(unscaledTime); }
    [[nodiscard]] float GetTimeScale() const { return timeScale; }
    void SetTimeScale(float scale);
    [[nodiscard]] float GetFixedDeltaTime() const { return fixedDeltaTime; }
    void SetFixedDeltaTime(float seconds);

    // Application.
    void Quit() { quitRequested = true; }
    [[nodiscard]] bool IsQuitRequested() const { return quitRequested; }

    /// Changes whenever any node's pose, parent, activity or layer changes; lets systems skip resyncs.
    [[nodiscard]] std::uint64_t GetTransformEpoch() const { return transformEpoch; }

    // Systems.
    template <class T, class... Args>
    T& AddSystem(Args&&... args);
    template <class T>
    [[nodiscard]] T* GetSystem() const;
    template <class T>
    T& GetOrAddSystem();

private:
    friend class Node;
    friend class Component;
    friend class DeferredPose;

    struct DelayedCall {
        double due;
        std::uint64_t order;
        std::weak_ptr<Component> owner;
        std::string name;
        std::function<void()> operation;
    };
    /// A component of the per-frame loops. Nothing frees a component while the loop walks the scene, so
    /// a handle that has not expired vouches for the pointer without taking a reference each frame.
    struct SteppedComponent {
        std::weak_ptr<Component> handle;
        Component* component = nullptr;
    };
    struct PendingNodeDestroy {
        double due;
        std::weak_ptr<Node> node;
    };
    struct PendingComponentDestroy {
        double due;
        std::weak_ptr<Component> component;
    };

    std::vector<std::shared_ptr<Node>> roots;
    // Nodes by the name they were given; entries of destroyed or renamed nodes are dropped lazily.
    std::unordered_map<std::string, std::vector<std::weak_ptr<Node>>> nodesByName;
    // Components in creation order: all of them, those still to start, and those with a frame or a fixed
    // step of their own (a component leaves the last two once its step turns out to be the empty one).
    std::vector<std::weak_ptr<Component>> components;
    std::vector<std::weak_ptr<Component>> unstarted;
    // Set whenever a component becomes active and enabled: only then can one of `unstarted` start.
    bool startsPending = false;
    std::vector<SteppedComponent> updaters;
    std::vector<SteppedComponent> fixedUpdaters;
    // One per entry of the lists above: whether its step is due (started, active, enabled, not paused),
    // kept by the components as that changes, so that the loops touch only the components they step.
    std::vector<std::uint8_t> updateFlags;
    std::vector<std::uint8_t> fixedFlags;
    bool componentsDestroyed = false;  // the lists hold destroyed components
    std::vector<std::shared_ptr<Component>> awakeQueue;
    int buildDepth = 0;
    std::vector<DelayedCall> delayedCalls;
    std::uint64_t delayedCallOrder = 0;
    std::vector<PendingNodeDestroy> nodeDestroys;
    std::vector<PendingComponentDestroy> componentDestroys;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems;

    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float frameTime = 0.0F;
    float timeScale = 1.0F;
    float fixedDeltaTime = 0.02F;
    std::int64_t frameCount = 0;
    std::uint64_t transformEpoch = 0;
    bool quitRequested = false;

    void RegisterComponent(const std::shared_ptr<Component>& component);
    void IndexName(Node& node);
    /// Whether `a` comes before `b` in hierarchy order (both in this scene's trees).
    [[nodiscard]] bool PrecedesInHierarchy(const Node& a, const Node& b) const;
    [[nodiscard]] std::size_t SiblingIndex(const Node& node) const;
    void FlushAwakeQueue();
    void RunStarts();
    void RunUpdates();
    void RunFixedSteps();
    /// Drops the entries `keep` refuses, keeping the order, and tells the rest their new places.
    template <class Keep>
    void CompactStepped(std::vector<SteppedComponent>& list, std::vector<std::uint8_t>& flags,
                        std::size_t Component::*slot, Keep keep);
    void RunDelayedCalls();
    void RunDestruction();
    void DestroyNodeNow(Node& node);
    void DestroyComponentNow(Component& component);
    void DetachNode(Node& node);
    std::vector<std::shared_ptr<Node>>& SiblingsOf(Node* parent);
};

template <class T>
std::vector<T*> Scene::FindComponents(bool includeInactive) const {
    std::vector<T*> found;
    for (const auto& root : roots) {
        auto part = root->GetComponentsInChildren<T>(includeInactive);
        found.insert(found.end(), part.begin(), part.end());
    }
    return found;
}

template <class T, class... Args>
T& Scene::AddSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    systems.emplace_back(std::type_index(typeid(T)), std::move(system));
    return ref;
}

template <class T>
T* Scene::GetSystem() const {
    for (const auto& [type, system] : systems) {
        if (type == std::type_index(typeid(T))) {
            return static_cast<T*>(system.get());
        }
    }
    return nullptr;
}

template <class T>
T& Scene::GetOrAddSystem() {
    if (T* existing = GetSystem<T>(); existing != nullptr) {
        return *existing;
    }
    return AddSystem<T>();
}

}  // namespace platform
