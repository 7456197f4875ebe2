#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Template.h"

namespace roomevac {

/// Places fires on the pointed floor or obstacle top, turned towards the user, and keeps their
/// positions for the evacuation run.
class FireManager : public platform::Component {
public:
    // Scene settings.
    platform::NodeHandle fireParent;  ///< Parent of every fire.
    platform::Template firePrefab;    ///< Fire template (carries the particle effect).
    int obstacleTopLayer = 0;         ///< Layer mask of surfaces where a fire keeps the pointed height.

    // Run-time state.
    std::vector<platform::NodeHandle> fires;    ///< Fire nodes in placement order.
    std::vector<platform::Vec3> firePositions;  ///< World position given to each fire; entry i is fires[i]'s.

    /// Places one fire where the controller ray first hits `fireSpawnLayers`; a miss changes nothing.
    void SpawnFire(bool pointerController, int fireSpawnLayers);
    /// Places one fire at `position`, turned towards the user.
    void PlaceFire(const platform::Vec3& position);
    /// A new array of the fire positions in placement order.
    [[nodiscard]] std::vector<platform::Vec3> GetFirePositions() const;
    /// Destroys every fire (end of frame) and empties both lists.
    void RemoveAllFires();
    /// Bit `layer` (modulo 32) of `layerMask` is set.
    [[nodiscard]] static bool IsInLayerMask(int layer, int layerMask);

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace roomevac
