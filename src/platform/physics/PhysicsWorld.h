#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/SceneSystem.h"

namespace platform {

class Collider;
class Scene;

/// The colliders of one scene in a Bullet collision world (collision detection only, no dynamics),
/// with a bounding-volume tree as broadphase. Colliders follow their nodes lazily: before a ray cast
/// the world re-places the colliders the ray can hit once the scene's transforms have changed (a layer
/// change counts as one), and refreshes a shape
/// only when its parameters or its node's scale changed.
class PhysicsWorld : public SceneSystem {
public:
    /// "Unlimited" ray length, metres: far beyond any room, short enough for float precision.
    static constexpr float MAX_RAY_DISTANCE = 1e5F;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// First hit along the ray among the registered colliders whose node's layer is in `layerMask`
    /// (bit n: layer n). A zero or non-finite direction or a non-finite origin hits nothing.
    [[nodiscard]] std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                                    std::uint32_t layerMask);

private:
    friend class Collider;
    struct Bullet;
    struct RayQuery;

    std::unique_ptr<Bullet> bullet;
    std::vector<Collider*> colliders;
    const Scene* scene = nullptr;  ///< Scene of the registered colliders, for its transform epoch.
    std::uint64_t syncedEpoch = 0;
    std::uint32_t syncedLayers = 0U;  ///< Layers whose colliders are placed as of `syncedEpoch`.
    bool syncNeeded = true;           ///< A collider joined or changed its shape since the last refresh.

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void MarkChanged() { syncNeeded = true; }
    /// Brings every collider on the layers of `layerMask` in line with its node, if anything changed since
    /// they were last placed.
    void Sync(std::uint32_t layerMask);
    void SyncCollider(Collider& collider);
    void RemoveFromBullet(Collider& collider);
};

}  // namespace platform
