#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/DeferredPose.h"

namespace platform {

class Component;
class Scene;

enum class Space { self, world };

/// A node of the scene graph: a pose relative to its parent, an active flag, a layer and components.
class Node : public std::enable_shared_from_this<Node> {
public:
    static constexpr int LAYER_COUNT = 32;

    Node(Scene& scene, std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    [[nodiscard]] Scene& GetScene() const { return *scene; }
    [[nodiscard]] const std::string& GetName() const { return name; }
    void SetName(std::string value);

    // Hierarchy.
    [[nodiscard]] Node* GetParent() const { return parent; }
    [[nodiscard]] std::size_t GetChildCount() const { return children.size(); }
    [[nodiscard]] Node& GetChild(std::size_t index) const { return *children.at(index); }
    /// Moves the node below `newParent` (nullptr: a root); keeps the world pose unless told otherwise.
    void SetParent(Node* newParent, bool keepWorldPose = true);
    [[nodiscard]] bool IsDescendantOf(const Node& ancestor) const;
    /// A descendant by name, or by a path of names separated by '/'; inactive nodes included.
    [[nodiscard]] Node* FindChild(std::string_view path) const;

    // Activity and layer.
    [[nodiscard]] bool IsActiveSelf() const { return activeSelf; }
    [[nodiscard]] bool IsActiveInHierarchy() const;
    void SetActive(bool active);
    [[nodiscard]] int GetLayer() const { return layer; }
    /// Layers outside 0..31 are ignored.
    void SetLayer(int value);

    // Local pose.
    [[nodiscard]] const Vec3& GetLocalPosition() const {
        SettlePose();
        return localPosition;
    }
    [[nodiscard]] const Quat& GetLocalRotation() const {
        SettlePose();
        return localRotation;
    }
    [[nodiscard]] const Vec3& GetLocalScale() const {
        SettlePose();
        return localScale;
    }
    void SetLocalPosition(const Vec3& value);
    void SetLocalRotation(const Quat& value);
    void SetLocalScale(const Vec3& value);

    // World pose.
    [[nodiscard]] Vec3 GetPosition() const;
    [[nodiscard]] Quat GetRotation() const;
    /// World scale as the product of the local scales (exact without rotated non-uniform parents).
    [[nodiscard]] Vec3 GetLossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetPositionAndRotation(const Vec3& world, const Quat& rotation);
    [[nodiscard]] Vec3 Forward() const { return GetRotation() * Vec3::Forward(); }
    [[nodiscard]] Vec3 Right() const { return GetRotation() * Vec3::Right(); }
    [[nodiscard]] Vec3 Up() const { return GetRotation() * Vec3::Up(); }

    // Conversions between this node's frame and world space.
    [[nodiscard]] Vec3 TransformPoint(const Vec3& local) const;
    [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& world) const;
    /// Directions turn with the node; scale plays no part.
    [[nodiscard]] Vec3 TransformDirection(const Vec3& local) const { return GetRotation() * local; }
    /// Vectors turn and scale with the node but do not move with it.
    [[nodiscard]] Vec3 TransformVector(const Vec3& local) const;

    // Movement.
    void Translate(const Vec3& delta, Space space = Space::self);
    void Rotate(const Vec3& axis, float degrees, Space space = Space::self);
    void RotateAround(const Vec3& pivot, const Vec3& axis, float degrees);
    void LookAt(const Vec3& target, const Vec3& up = Vec3::Up());

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    [[nodiscard]] T* GetComponent() const;
    /// First component of type T on this node or below, in hierarchy order.
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    /// All components of type T on this node and below, in hierarchy order.
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] T* GetComponentInParent() const;
    [[nodiscard]] const std::vector<std::shared_ptr<Component>>& GetComponents() const { return components; }

    /// Calls `visit` for this node and every descendant in hierarchy order (depth first, parent first).
    template <class F>
    void VisitHierarchy(F&& visit, bool includeInactive = true);

private:
    friend class Scene;
    friend class Component;
    friend class DeferredPose;

    // The transform first: it sits beside the shared count that every handle checks, so a frame that
    // poses many bones reads fewer memory lines per node.
    Scene* scene;
    Node* parent = nullptr;
    DeferredPose* deferredPose = nullptr;  ///< Holds this node's pose while it is not written here.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::One();
    int layer = 0;
    bool activeSelf = true;
    bool markedForDestroy = false;
    std::string name;
    std::vector<std::shared_ptr<Node>> children;
    std::vector<std::shared_ptr<Component>> components;

    void AttachComponent(const std::shared_ptr<Component>& component);
    void DetachComponent(const Component& component);
    void TouchTransform();
    /// Tells the holder of this node's pose that it has been set here.
    void PoseWritten() const {
        if (deferredPose != nullptr) {
            deferredPose->TakeWrittenPose(*this);
        }
    }
    /// Takes in a pose held elsewhere before this node's pose is used.
    void SettlePose() const {
        if (deferredPose != nullptr) {
            deferredPose->WritePendingPoses();
        }
    }
    void RefreshSubtreeActiveState();
};

}  // namespace platform

#include "platform/scene/Component.h"

namespace platform {

template <class T, class... Args>
T& Node::AddComponent(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    AttachComponent(component);
    return *component;
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& component : components) {
        if (auto* typed = dynamic_cast<T*>(component.get()); typed != nullptr && !component->IsDestroyed()) {
            return typed;
        }
    }
    return nullptr;
}

template <class F>
void Node::VisitHierarchy(F&& visit, bool includeInactive) {
    if (!includeInactive && !activeSelf) {
        return;
    }
    visit(*this);
    // Index loop: the visitor may add children.
    for (std::size_t i = 0; i < children.size(); ++i) {
        children[i]->VisitHierarchy(visit, includeInactive);
    }
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !IsActiveInHierarchy()) {
        return nullptr;
    }
    if (T* own = GetComponent<T>(); own != nullptr) {
        return own;
    }
    for (const auto& child : children) {
        if (!includeInactive && !child->activeSelf) {
            continue;
        }
        if (T* found = child->template GetComponentInChildren<T>(includeInactive); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (!includeInactive && !IsActiveInHierarchy()) {
        return found;
    }
    const_cast<Node*>(this)->VisitHierarchy(
        [&found](Node& node) {
            for (const auto& component : node.components) {
                if (auto* typed = dynamic_cast<T*>(component.get());
                    typed != nullptr && !component->IsDestroyed()) {
                    found.push_back(typed);
                }
            }
        },
        includeInactive);
    return found;
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* node = this; node != nullptr; node = node->parent) {
        if (T* found = node->GetComponent<T>(); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace platform
