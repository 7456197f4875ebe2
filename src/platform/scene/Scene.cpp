/*
 * Owns the node tree through its roots and drives a frame in Tick: clocks, starts, updates, system
 * steps, fixed steps, delayed calls and lastly destruction. Components are listed for starting and
 * stepping as soon as they are registered, but inside a Build they wake only when the outermost
 * one ends. Destroy just queues a request, which RunDestruction carries out once it is due. The
 * step lists pair a raw pointer with a weak one that tells whether it may be used, and each
 * component stores its slot in them, so entries, flags and slots have to move together.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

namespace platform {
namespace {

// A frame far longer than a fixed step would otherwise stall in catch-up; the rest is dropped.
constexpr int MAX_FIXED_STEPS_PER_FRAME = 1000;
// Float frame times do not sum exactly; a microsecond of slack keeps due times stable.
constexpr double TIME_EPSILON = 1e-6;

}  // namespace

Scene::Scene() = default;

// A component that throws while being destroyed ends the program, as from any destructor.
Scene::~Scene() {  // NOLINT(bugprone-exception-escape)
    // Destroy steps still run, so components can release what they hold in systems.
    for (auto& root : std::vector<std::shared_ptr<Node>>(roots)) {
        // Takes the node out of `roots`, which is why the loop walks a copy.
        DestroyNodeNow(*root);
    }
}

Node& Scene::CreateNode(std::string name, Node* parent) {
    auto node = std::make_shared<Node>(*this, std::move(name));
    // Set directly: the node is in no sibling list yet and has no world pose to keep.
    node->parent = parent;
    SiblingsOf(parent).push_back(node);
    IndexName(*node);
    ++transformEpoch;
    return *node;
}

void Scene::IndexName(Node& node) {
    auto& named = nodesByName[node.GetName()];
    // Pruning only when the list is full keeps its cost low: with 8 entries in a capacity of 8, 3
    // of them stale, 5 remain and the new one fits without growth.
    if (named.size() == named.capacity()) {
        // Before the list grows, what is no longer there or no longer so named leaves it.
        std::erase_if(named, [&](const std::weak_ptr<Node>& weak) {
            const auto each = weak.lock();
            return !each || each->markedForDestroy || each->GetName() != node.GetName();
        });
    }
    // A node renamed away and back can be listed twice; a lookup then just meets the same node
    // again.
    named.push_back(node.weak_from_this());
}

Node& Scene::Instantiate(const Template& asset, Node* parent) {
    Node* root = nullptr;
    // Building inside Build holds back every Awake until the template is complete, so a component
    // can find its siblings and children there.
    Build([&] {
        root = &CreateNode(asset.name, parent);
        if (asset.build) {
            asset.build(*root);
        }
    });
    return *root;
}

Node& Scene::Instantiate(const Template& asset, const Vec3& position, const Quat& rotation, Node* parent) {
    Node* root = nullptr;
    Build([&] {
        root = &CreateNode(asset.name, parent);
        if (asset.build) {
            asset.build(*root);
        }
        // Posed before the build ends, so Awake already sees the final world pose.
        root->SetPositionAndRotation(position, rotation);
    });
    return *root;
}

void Scene::Build(const std::function<void()>& build) {
    ++buildDepth;
    build();
    // Only the outermost build flushes; a template instantiated within another waits for the
    // whole.
    if (--buildDepth == 0) {
        FlushAwakeQueue();
    }
}

void Scene::Destroy(Node& node, float delay) {
    // Due times are in scaled time, so a delay stands still while the time scale is 0. The weak
    // reference lets a node that dies earlier simply drop out.
    nodeDestroys.push_back({time + std::max(0.0F, delay), node.weak_from_this()});
}

void Scene::Destroy(Component& component, float delay) {
    componentDestroys.push_back({time + std::max(0.0F, delay), component.weak_from_this()});
}

void Scene::DestroyImmediate(Node& node) {
    DestroyNodeNow(node);
}

Node* Scene::FindNode(std::string_view name) const {
    // Few nodes of one name: compare where they stand rather than walk every tree.
    constexpr std::size_t MAX_COMPARED = 8;
    const auto named = nodesByName.find(std::string(name));
    if (named == nodesByName.end()) {
        return nullptr;
    }
    // Stale entries count towards the limit as well; the loop below sorts them out.
    if (named->second.size() <= MAX_COMPARED) {
        Node* found = nullptr;
        for (const auto& weak : named->second) {
            const auto node = weak.lock();
            // Of the nodes that still match and are active, the first in hierarchy order wins,
            // whatever the order of creation or renaming.
            if (node && !node->markedForDestroy && node->GetName() == name && node->IsActiveInHierarchy() &&
                (found == nullptr || PrecedesInHierarchy(*node, *found))) {
                found = node.get();
            }
        }
        return found;
    }
    Node* found = nullptr;
    for (const auto& root : roots) {
        root->VisitHierarchy(
            [&](Node& node) {
                // The visit cannot be stopped midway, so later matches are passed over to keep the
                // first.
                if (found == nullptr && node.GetName() == name) {
                    found = &node;
                }
            },
            false);
        if (found != nullptr) {
            break;
        }
    }
    return found;
}

std::size_t Scene::SiblingIndex(const Node& node) const {
    const auto& siblings = node.parent != nullptr ? node.parent->children : roots;
    const auto at = std::find_if(siblings.begin(), siblings.end(),
                                 [&](const std::shared_ptr<Node>& each) { return each.get() == &node; });
    return static_cast<std::size_t>(at - siblings.begin());
}

bool Scene::PrecedesInHierarchy(const Node& a, const Node& b) const {
    // Paths of sibling indices from the root; a parent comes before its children.
    const auto pathOf = [this](const Node& node) {
        std::vector<std::size_t> path;
        for (const Node* each = &node; each != nullptr; each = each->parent) {
            path.push_back(SiblingIndex(*each));
        }
        std::reverse(path.begin(), path.end());
        return path;
    };
    const std::vector<std::size_t> pathA = pathOf(a);
    const std::vector<std::size_t> pathB = pathOf(b);
    // A path that is the start of another sorts first: {0, 2} comes before its child {0, 2, 1},
    // and both before {1}.
    return std::lexicographical_compare(pathA.begin(), pathA.end(), pathB.begin(), pathB.end());
}

std::vector<Node*> Scene::GetRoots() const {
    std::vector<Node*> result;
    result.reserve(roots.size());
    for (const auto& root : roots) {
        result.push_back(root.get());
    }
    return result;
}

void Scene::VisitNodes(const std::function<void(Node&)>& visit, bool includeInactive) const {
    // By index, since the visitor may add roots.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        roots[i]->VisitHierarchy(visit, includeInactive);
    }
}

void Scene::Tick(float unscaledSeconds) {
    // A negative frame time counts as zero, so the clocks do not run backwards.
    const float step = std::max(0.0F, unscaledSeconds);
    ++frameCount;
    unscaledTime += step;
    // With a time scale of 0.5, a step of 0.02 adds 0.02 to `unscaledTime` but 0.01 to `time`.
    frameTime = step * timeScale;
    time += frameTime;

    RunStarts();
    RunUpdates();
    // Index loops: a step may add a system (a figure posed for the first time adds the clip cache).
    for (std::size_t i = 0; i < systems.size(); ++i) {
        systems[i].second->FrameStep(*this);
    }
    RunFixedSteps();
    RunDelayedCalls();
    // Last, so that what earlier steps queued for destruction stays in place until they have all
    // run.
    RunDestruction();
}

void Scene::SetTimeScale(float scale) {
    timeScale = std::max(0.0F, scale);
}

void Scene::SetFixedDeltaTime(float seconds) {
    // The floor matters: a step of zero would not advance `fixedTime`, and the fixed loop would
    // run to its cap.
    fixedDeltaTime = std::max(1e-4F, seconds);
}

void Scene::RegisterComponent(const std::shared_ptr<Component>& component) {
    components.push_back(component);
    unstarted.push_back(component);
    // The slot is the index the next push fills, in both the list and its flags. The flag starts
    // at 0, which the step loops skip.
    component->updateSlot = updaters.size();
    updaters.push_back({component, component.get()});
    updateFlags.push_back(0);
    component->fixedSlot = fixedUpdaters.size();
    fixedUpdaters.push_back({component, component.get()});
    fixedFlags.push_back(0);
    if (buildDepth > 0) {
        awakeQueue.push_back(component);
    } else {
        // Outside a build, Awake has run by the time AddComponent returns.
        component->RunAwake();
    }
}

void Scene::FlushAwakeQueue() {
    // Emptied before the loop, since an Awake may run a Build of its own, whose flush must not
    // touch the list being walked.
    const auto queue = std::move(awakeQueue);
    awakeQueue.clear();
    for (const auto& component : queue) {
        component->RunAwake();
    }
}

namespace {

bool IsGone(const std::weak_ptr<Component>& weak) {
    const auto component = weak.lock();
    // A destroyed component counts as gone even while someone still holds a reference to it.
    return !component || component->IsDestroyed();
}

template <class Stepped>
bool IsGoneStepped(const Stepped& stepped) {
    return IsGone(stepped.handle);
}

}  // namespace

void Scene::RunStarts() {
    // Only a component that has become active and enabled since the last pass can start. Index loop: a
    // Start may add components, which then start in this same pass.
    if (!startsPending) {
        return;
    }
    // Cleared before the loop, so a request raised during this pass is kept for the next one.
    startsPending = false;
    bool anyStarted = false;
    for (std::size_t i = 0; i < unstarted.size(); ++i) {
        // The lock keeps the component alive through its Start, even if that drops its other
        // owners.
        const auto component = unstarted[i].lock();
        if (component && !component->started && component->awakened && component->IsActiveAndEnabled()) {
            component->RunStart();
            anyStarted = true;
        }
    }
    if (anyStarted) {
        std::erase_if(unstarted, [](const std::weak_ptr<Component>& weak) {
            const auto component = weak.lock();
            return !component || component->started || component->destroyed;
        });
    }
}

// Closes the gaps in a step list in place, keeping its order, and rewrites the slots to match.
// Keeping entries 0 and 2 of three moves 2 to index 1 along with its flag, sets its slot to 1 and
// cuts both vectors to two. `keep` must refuse expired entries, because a kept one is written to
// through its raw pointer.
template <class Keep>
void Scene::CompactStepped(std::vector<SteppedComponent>& list, std::vector<std::uint8_t>& flags,
                           std::size_t Component::*slot, Keep keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!keep(list[i])) {
            // The raw pointer of an expired entry dangles, so only a live component has its slot
            // cleared.
            if (!list[i].handle.expired()) {
                list[i].component->*slot = Component::NO_SLOT;
            }
            continue;
        }
        if (kept != i) {  // a weak pointer moved onto itself is left empty
            list[kept] = std::move(list[i]);
            flags[kept] = flags[i];
        }
        list[kept].component->*slot = kept;
        ++kept;
    }
    list.resize(kept);
    flags.resize(kept);
}

void Scene::RunUpdates() {
    // Taken before the loop: components added by an Update wait for the next frame.
    const std::size_t count = updaters.size();
    bool anyEmpty = false;
    for (std::size_t i = 0; i < count; ++i) {
        // Expired entries have no flag set: their components have had their destroy step.
        if (updateFlags[i] == 0 || updaters[i].handle.expired()) {
            continue;
        }
        // Copied out of the list, which may reallocate if Update adds components.
        Component* component = updaters[i].component;
        component->Update();
        // Read after the call: a component whose flag is then false loses its slot below and is
        // not visited in later frames.
        anyEmpty = anyEmpty || !component->updateOverridden;
    }
    if (anyEmpty) {
        CompactStepped(updaters, updateFlags, &Component::updateSlot, [](const SteppedComponent& stepped) {
            return !stepped.handle.expired() && stepped.component->updateOverridden;
        });
    }
}

void Scene::RunFixedSteps() {
    // With a fixed step of 0.02 and `fixedTime` at 0, a `time` of 0.05 gives two steps, to 0.02
    // and 0.04; the remaining 0.01 carries over to the next frame.
    for (int steps = 0; fixedTime + fixedDeltaTime <= time + TIME_EPSILON; ++steps) {
        if (steps == MAX_FIXED_STEPS_PER_FRAME) {
            // Catching up in one jump drops the backlog, which would otherwise burden the
            // following frames too.
            fixedTime = time;
            break;
        }
        fixedTime += fixedDeltaTime;
        const std::size_t count = fixedUpdaters.size();
        bool anyEmpty = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (fixedFlags[i] == 0 || fixedUpdaters[i].handle.expired()) {
                continue;
            }
            Component* component = fixedUpdaters[i].component;
            component->FixedUpdate();
            anyEmpty = anyEmpty || !component->fixedUpdateOverridden;
        }
        if (anyEmpty) {
            CompactStepped(fixedUpdaters, fixedFlags, &Component::fixedSlot,
                           [](const SteppedComponent& stepped) {
                               return !stepped.handle.expired() && stepped.component->fixedUpdateOverridden;
                           });
        }
        // Systems step after the components, so they work with what FixedUpdate has just changed.
        for (std::size_t i = 0; i < systems.size(); ++i) {
            systems[i].second->FixedStep(*this);
        }
    }
}

void Scene::RunDelayedCalls() {
    // Due calls are moved out before any runs, because an operation may schedule more. Those wait
    // for the next frame, even with no delay.
    std::vector<DelayedCall> due;
    std::erase_if(delayedCalls, [&](DelayedCall& call) {
        if (call.due <= time + TIME_EPSILON) {
            due.push_back(std::move(call));
            return true;
        }
        return false;
    });
    std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        // Calls due at the same time run by their `order`, since std::sort alone would not keep
        // ties in sequence.
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& call : due) {
        const auto owner = call.owner.lock();
        // A call whose owner is gone is dropped, not put off.
        if (owner && !owner->destroyed) {
            call.operation();
        }
    }
}

void Scene::RunDestruction() {
    // OnDestroy may mark more for destruction this frame; keep going until nothing due is left.
    for (bool more = true; more;) {
        more = false;
        // What is due is gathered first, since a destroy step may add to the pending lists while
        // they would be walked.
        std::vector<std::weak_ptr<Node>> nodes;
        std::erase_if(nodeDestroys, [&](const PendingNodeDestroy& pending) {
            if (pending.due <= time + TIME_EPSILON) {
                nodes.push_back(pending.node);
                return true;
            }
            return false;
        });
        std::vector<std::weak_ptr<Component>> parts;
        std::erase_if(componentDestroys, [&](const PendingComponentDestroy& pending) {
            if (pending.due <= time + TIME_EPSILON) {
                parts.push_back(pending.component);
                return true;
            }
            return false;
        });
        for (const auto& weak : parts) {
            if (const auto component = weak.lock()) {
                DestroyComponentNow(*component);
                // Set only when something was still there to destroy, so the loop ends once a pass
                // finds nothing alive.
                more = true;
            }
        }
        for (const auto& weak : nodes) {
            if (const auto node = weak.lock()) {
                DestroyNodeNow(*node);
                more = true;
            }
        }
    }
    // The lists are swept once after all the destruction, not per component. DestroyImmediate sets
    // the same flag, so what it leaves behind is swept here as well.
    if (componentsDestroyed) {
        componentsDestroyed = false;
        for (auto* list : {&components, &unstarted}) {
            std::erase_if(*list, IsGone);
        }
        const auto alive = [](const SteppedComponent& stepped) { return !IsGoneStepped(stepped); };
        CompactStepped(updaters, updateFlags, &Component::updateSlot, alive);
        CompactStepped(fixedUpdaters, fixedFlags, &Component::fixedSlot, alive);
    }
}

void Scene::DestroyNodeNow(Node& node) {
    // Detaching may drop the last owning pointer; this one keeps the node valid to the end of the
    // function.
    const auto keepAlive = node.shared_from_this();
    if (node.markedForDestroy) {
        return;
    }
    // Marked before the destroy steps, so one that destroys this node again returns at once.
    node.markedForDestroy = true;
    componentsDestroyed = true;
    node.VisitHierarchy([](Node& each) {
        for (std::size_t i = 0; i < each.components.size(); ++i) {
            each.components[i]->RunDestroy();
        }
    });
    // Detached only after the destroy steps, which can therefore still reach the parent.
    DetachNode(node);
    // Someone may still hold the node, and the parent could die before it.
    node.parent = nullptr;
    ++transformEpoch;
}

void Scene::DestroyComponentNow(Component& component) {
    const auto keepAlive = component.shared_from_this();
    componentsDestroyed = true;
    // Runs while the component is still on its node; `keepAlive` then carries it through the
    // detaching.
    component.RunDestroy();
    if (component.node != nullptr) {
        component.node->DetachComponent(component);
    }
}

void Scene::DetachNode(Node& node) {
    auto& siblings = SiblingsOf(node.parent);
    std::erase_if(siblings, [&](const std::shared_ptr<Node>& n) { return n.get() == &node; });
}

std::vector<std::shared_ptr<Node>>& Scene::SiblingsOf(Node* parent) {
    // Roots have no parent to own them, so the scene's list stands in and callers need not tell
    // the two cases apart.
    return parent != nullptr ? parent->children : roots;
}

}  // namespace platform
