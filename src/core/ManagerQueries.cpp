/*
 * Answers common questions about device, floor and pointer by following registry slots step by
 * step, falling back to a neutral result when a link is missing.
 */
#include "core/ManagerQueries.h"

#include "alignment/AlignmentManager.h"
#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "device/HMD.h"

namespace roomevac::managers {

HMD* Device() {
    const GameManager* game = ManagerCollection::gameManager;
    // Null has two causes, no game manager or one without a device, and callers cannot tell them
    // apart.
    return game != nullptr ? game->hmd : nullptr;
}

void RecordInteraction() {
    if (GameManager* game = ManagerCollection::gameManager) {
        game->UpdateLastInteractionTime();
    }
}

float FloorHeight() {
    AlignmentManager* alignment = ManagerCollection::alignmentManager;
    const platform::Node* floor = alignment != nullptr ? alignment->GetFloor() : nullptr;
    // A missing floor and a floor at height 0 give the same result.
    return floor != nullptr ? floor->GetPosition().y : 0.0F;
}

platform::Vec3 PointerPosition(bool pointerController, int layerMask) {
    HMD* hmd = Device();
    return hmd != nullptr ? hmd->GetFloorPointerPosController(pointerController, layerMask)
                          : platform::Vec3::NoHit();
}

}  // namespace roomevac::managers
