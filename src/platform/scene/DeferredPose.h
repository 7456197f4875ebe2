#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

class Node;
class Scene;

/// Holds the local poses of some nodes apart from them and writes them into the nodes only when one of
/// them is read or written: an animated figure poses its bones every frame, but few frames read them.
/// A node that defers its pose asks its holder to write whatever is pending first, so it never reads as
/// out of date.
class DeferredPose {
public:
    /// Writes the pending poses into their nodes, if any are pending.
    virtual void WritePendingPoses() = 0;
    /// `node`'s local pose has been set from outside: what is held takes it as it now stands.
    virtual void TakeWrittenPose(const Node& node) = 0;

protected:
    DeferredPose() = default;
    ~DeferredPose() = default;
    DeferredPose(const DeferredPose&) = default;
    DeferredPose& operator=(const DeferredPose&) = default;

    /// Makes `node` ask this holder before its pose is read or written; nullptr ends that.
    static void Defer(Node& node, DeferredPose* holder);
    [[nodiscard]] static bool IsDeferredTo(const Node& node, const DeferredPose* holder);
    /// Writes a held pose into `node` without asking the holder again.
    static void WriteLocalPose(Node& node, const Vec3& position, const Quat& rotation);
    /// Tells the scene's systems that poses have changed, as a node's own write does.
    static void MarkPosesChanged(Scene& scene);
};

}  // namespace platform
