/*
 * Stores each node's pose relative to its parent and works out world poses by walking up the
 * parents on demand, so moving an ancestor leaves no cached pose to refresh. World setters convert
 * into the parent's frame and end in the local setters, which let a pose holder write first, store
 * the value, raise the scene's transform epoch and then inform the holder. A change of parent or
 * activity also has the components of the whole subtree refresh their active state.
 */
#include "platform/scene/Node.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

// A zero divisor returns the value as it is, so a flattened axis yields no infinity: 6 by 2 gives
// 3, 6 by 0 gives 6.
float SafeDivide(float value, float by) {
    return by != 0.0F ? value / by : value;
}

Vec3 SafeDivide(const Vec3& value, const Vec3& by) {
    return {SafeDivide(value.x, by.x), SafeDivide(value.y, by.y), SafeDivide(value.z, by.z)};
}

}  // namespace

Node::Node(Scene& owner, std::string nodeName) : scene(&owner), name(std::move(nodeName)) {}

Node::~Node() = default;

void Node::SetName(std::string value) {
    if (value != name) {
        name = std::move(value);
        // The entry under the old name is not removed here, so readers of the index must compare
        // the current name.
        scene->IndexName(*this);
    }
}

void Node::SetParent(Node* newParent, bool keepWorldPose) {
    if (newParent == parent) {
        return;
    }
    // A node below itself would make every walk up the parents endless, and a node cannot change
    // scenes; such calls change nothing.
    if (newParent != nullptr &&
        (newParent == this || newParent->IsDescendantOf(*this) || newParent->scene != scene)) {
        return;
    }
    // Read before the move, while the old parents still define the world pose.
    const Vec3 worldPosition = GetPosition();
    const Quat worldRotation = GetRotation();
    const Vec3 worldScale = GetLossyScale();
    // The sibling list may hold the last owning pointer, so this one keeps the node alive between
    // the two lists.
    const auto self = shared_from_this();
    scene->DetachNode(*this);
    scene->SiblingsOf(newParent).push_back(self);
    parent = newParent;
    if (keepWorldPose) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // World scale 2 below a parent of scale 4 becomes local scale 0.5.
        localScale = parent != nullptr ? SafeDivide(worldScale, parent->GetLossyScale()) : worldScale;
    }
    TouchTransform();
    RefreshSubtreeActiveState();
}

bool Node::IsDescendantOf(const Node& ancestor) const {
    for (const Node* node = parent; node != nullptr; node = node->parent) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

Node* Node::FindChild(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& child : children) {
        if (child->name == head) {
            if (slash == std::string_view::npos) {
                return child.get();
            }
            // Siblings may share a name, so a path that fails below one is tried below the next.
            if (Node* found = child->FindChild(path.substr(slash + 1)); found != nullptr) {
                return found;
            }
        }
    }
    // A path has to start at a direct child; only a single name is searched for further down,
    // after the direct children.
    if (slash != std::string_view::npos) {
        return nullptr;
    }
    for (const auto& child : children) {
        if (Node* found = child->FindChild(path); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

bool Node::IsActiveInHierarchy() const {
    for (const Node* node = this; node != nullptr; node = node->parent) {
        if (!node->activeSelf) {
            return false;
        }
    }
    return true;
}

void Node::SetActive(bool active) {
    if (active == activeSelf) {
        return;
    }
    activeSelf = active;
    TouchTransform();
    RefreshSubtreeActiveState();
}

void Node::SetLayer(int value) {
    if (value >= 0 && value < LAYER_COUNT && value != layer) {
        layer = value;
        TouchTransform();  // ray casts place colliders by layer
    }
}

void Node::SetLocalPosition(const Vec3& value) {
    // Settling comes first: a pending pose written later would overwrite the new value.
    SettlePose();
    localPosition = value;
    TouchTransform();
    // Comes after the store, because the holder takes the pose as it then stands.
    PoseWritten();
}

void Node::SetLocalRotation(const Quat& value) {
    SettlePose();
    localRotation = value;
    TouchTransform();
    PoseWritten();
}

void Node::SetLocalScale(const Vec3& value) {
    SettlePose();
    localScale = value;
    TouchTransform();
    PoseWritten();
}

Vec3 Node::GetPosition() const {
    SettlePose();
    return parent != nullptr ? parent->TransformPoint(localPosition) : localPosition;
}

Quat Node::GetRotation() const {
    SettlePose();
    return parent != nullptr ? parent->GetRotation() * localRotation : localRotation;
}

Vec3 Node::GetLossyScale() const {
    SettlePose();
    return parent != nullptr ? Vec3::Scale(parent->GetLossyScale(), localScale) : localScale;
}

void Node::SetPosition(const Vec3& world) {
    SetLocalPosition(parent != nullptr ? parent->InverseTransformPoint(world) : world);
}

void Node::SetRotation(const Quat& world) {
    // Solves parent * local = world for the local rotation; normalizing stops rounding errors from
    // building up.
    SetLocalRotation(parent != nullptr ? (parent->GetRotation().Inverse() * world).Normalized() : world);
}

void Node::SetPositionAndRotation(const Vec3& world, const Quat& rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

Vec3 Node::TransformPoint(const Vec3& local) const {
    SettlePose();
    const Vec3 inParent = localPosition + localRotation * Vec3::Scale(localScale, local);
    return parent != nullptr ? parent->TransformPoint(inParent) : inParent;
}

Vec3 Node::InverseTransformPoint(const Vec3& world) const {
    SettlePose();
    // Undoes TransformPoint in reverse order, outermost parent first. For a root at 1 with scale 2
    // and no rotation, world 7 gives (7 - 1) / 2 = 3.
    const Vec3 inParent = parent != nullptr ? parent->InverseTransformPoint(world) : world;
    return SafeDivide(localRotation.Inverse() * (inParent - localPosition), localScale);
}

Vec3 Node::TransformVector(const Vec3& local) const {
    SettlePose();
    const Vec3 inParent = localRotation * Vec3::Scale(localScale, local);
    return parent != nullptr ? parent->TransformVector(inParent) : inParent;
}

void Node::Translate(const Vec3& delta, Space space) {
    SetPosition(GetPosition() + (space == Space::self ? TransformDirection(delta) : delta));
}

void Node::Rotate(const Vec3& axis, float degrees, Space space) {
    const Quat turn = Quat::AngleAxis(degrees, axis);
    if (space == Space::self) {
        // Multiplying on the right turns about the node's own axes, on the left about the world's.
        SetLocalRotation((GetLocalRotation() * turn).Normalized());
    } else {
        SetRotation((turn * GetRotation()).Normalized());
    }
}

void Node::RotateAround(const Vec3& pivot, const Vec3& axis, float degrees) {
    const Quat turn = Quat::AngleAxis(degrees, axis);
    SetPosition(RotatePointAroundPivot(GetPosition(), pivot, turn));
    SetRotation((turn * GetRotation()).Normalized());
}

void Node::LookAt(const Vec3& target, const Vec3& up) {
    SetRotation(Quat::LookRotation(target - GetPosition(), up));
}

void Node::AttachComponent(const std::shared_ptr<Component>& component) {
    // Set before registering, since that may run Awake at once.
    component->node = this;
    components.push_back(component);
    scene->RegisterComponent(component);
}

void Node::DetachComponent(const Component& component) {
    std::erase_if(components, [&](const std::shared_ptr<Component>& c) { return c.get() == &component; });
}

void Node::TouchTransform() {
    ++scene->transformEpoch;
}

void Node::RefreshSubtreeActiveState() {
    VisitHierarchy([](Node& node) {
        // An index stays usable if a refresh adds components, where an iterator might not.
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            node.components[i]->RefreshActiveState();
        }
    });
}

}  // namespace platform
