/*
 * Turns the spot hit by a controller's ray into a fire node that faces the user, and remembers
 * where it was put. SpawnFire works out the position and hands it to PlaceFire, which creates the
 * node and appends to both lists in the same call. RemoveAllFires empties the two lists together,
 * which keeps their indices matched.
 */
#include "environment/FireManager.h"

#include <cstdint>

#include "alignment/AlignmentManager.h"
#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "device/HMD.h"
#include "environment/HeadFacing.h"
#include "platform/math/Quat.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

namespace roomevac {

void FireManager::Awake() {
    ManagerCollection::fireManager = this;
}

void FireManager::OnDestroy() {
    ManagerCollection::Release(ManagerCollection::fireManager, this);
}

void FireManager::SpawnFire(bool pointerController, int fireSpawnLayers) {
    GameManager* game = ManagerCollection::gameManager;
    if (game == nullptr || game->hmd == nullptr) {
        return;
    }
    const HMD::RayHit hit = game->hmd->GetFloorPointerHitController(pointerController, fireSpawnLayers);
    if (!hit.has_value()) {
        return;
    }
    game->UpdateLastInteractionTime();

    // On an obstacle top the fire keeps the pointed height; anywhere else it stands on the floor.
    platform::Vec3 position = hit->point;
    if (hit->node == nullptr || !IsInLayerMask(hit->node->GetLayer(), obstacleTopLayer)) {
        AlignmentManager* alignment = ManagerCollection::alignmentManager;
        platform::Node* floor = alignment != nullptr ? alignment->GetFloor() : nullptr;
        // Without an alignment manager or a floor node the fire stands at world height 0. A hit at
        // y = 1.4 on a wall, with the floor at 0.1, gives y = 0.1 while x and z stay as pointed.
        position.y = floor != nullptr ? floor->GetPosition().y : 0.0F;
    }
    PlaceFire(position);
}

void FireManager::PlaceFire(const platform::Vec3& position) {
    platform::Node& fire =
        GetScene().Instantiate(firePrefab, position, platform::Quat::Identity(), fireParent.Get());
    FaceHeadHorizontally(fire);
    fires.emplace_back(fire);
    // Stores the requested position, not one read back from the node, so the entry stays the same
    // if the node later moves.
    firePositions.push_back(position);
}

std::vector<platform::Vec3> FireManager::GetFirePositions() const {
    return firePositions;
}

void FireManager::RemoveAllFires() {
    for (const platform::NodeHandle& handle : fires) {
        if (platform::Node* fire = handle.Get(); fire != nullptr) {
            GetScene().Destroy(*fire);
        }
    }
    fires.clear();
    firePositions.clear();
}

bool FireManager::IsInLayerMask(int layer, int layerMask) {
    return platform::Physics::IsInLayerMask(layer, static_cast<std::uint32_t>(layerMask));
}

}  // namespace roomevac
