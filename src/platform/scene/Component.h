#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/scene/Handle.h"

namespace platform {

class Node;
class Scene;

/// Behaviour attached to a scene node. The scene calls the steps; subclasses override what they need.
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] Node& GetNode() const { return *node; }
    [[nodiscard]] Scene& GetScene() const;

    [[nodiscard]] bool IsEnabled() const { return enabled; }
    /// Disabled components get no frame or fixed steps; OnEnable/OnDisable fire on a change.
    void SetEnabled(bool value);
    /// Enabled and on a node that is active in the hierarchy.
    [[nodiscard]] bool IsActiveAndEnabled() const;
    [[nodiscard]] bool IsDestroyed() const { return destroyed; }

    template <class T>
    T* GetComponent() const;

    /// A component with nothing to do per frame until something happens to it can stop its frame steps
    /// meanwhile; it keeps its place in the frame order.
    void PauseUpdates();
    void ResumeUpdates();
    [[nodiscard]] bool AreUpdatesPaused() const { return updatesPaused; }

    /// Calls `operation` after `delay` seconds of game time, known by `name` until it runs.
    void Invoke(const std::string& name, float delay, std::function<void()> operation);
    void CancelInvoke(const std::string& name);
    [[nodiscard]] bool IsInvoking(const std::string& name) const;

protected:
    /// Creation step: when the component is added (or when its template copy is complete).
    virtual void Awake() {}
    /// Before the component's first frame step.
    virtual void Start() {}
    /// The scene stops calling a step that a component does not override.
    virtual void Update() { updateOverridden = false; }
    virtual void FixedUpdate() { fixedUpdateOverridden = false; }
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class Scene;

    Node* node = nullptr;
    bool enabled = true;
    bool awakened = false;
    bool started = false;
    bool destroyed = false;
    bool activeAndEnabledSeen = false;  ///< Awake, enabled and on an active node, as last told.
    bool updatesPaused = false;
    // Places in the scene's lists of frame and fixed steps, whose flags say whether a step is due.
    std::size_t updateSlot = NO_SLOT;
    std::size_t fixedSlot = NO_SLOT;
    static constexpr std::size_t NO_SLOT = static_cast<std::size_t>(-1);
    bool updateOverridden = true;  ///< False once the base's empty frame step ran.
    bool fixedUpdateOverridden = true;

    void RunAwake();
    void RunStart();
    void RunDestroy();
    void RefreshActiveState();
    /// Tells the scene whether the frame and fixed steps are due, after any change of what decides it.
    void RefreshStepFlags() const;
};

}  // namespace platform

#include "platform/scene/Node.h"

template <class T>
T* platform::Component::GetComponent() const {
    return node->GetComponent<T>();
}
