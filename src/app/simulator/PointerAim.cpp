/*
 * Finds the point under the cross-hair by the rule of the present step. ActionLayers decides
 * between two cases: a layer mask means the pointing ray acts and is cast against just those
 * layers, while none means a touch is expected and the nearest visible surface is picked using
 * TouchLayers. Seen joins the two and keeps no state, so it follows a change of step at once.
 */
#include "app/simulator/PointerAim.h"

#include "alignment/AlignmentManager.h"
#include "app/simulator/SurfacePicker.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "content/Layers.h"
#include "core/GameManager.h"
#include "environment/ObstacleManager.h"
#include "persistence/SaveLoadManager.h"
#include "platform/physics/Physics.h"

namespace roomevac {

std::optional<std::uint32_t> PointerAim::ActionLayers(const DefaultScene& content) {
    const GameManager& game = *content.gameManager;
    const AlignmentManager& alignment = *content.alignmentManager;
    const bool aligning = game.performObjectAlignment && alignment.GetAlignmentPositionsCollected() <= 3;
    // An unfinished alignment switches to touching only in creation mode, while a missing floor
    // height or a running save or load does so in any mode.
    if (!alignment.GetFloorHeightSet() || (game.creationMode && aligning) ||
        content.saveLoadManager->GetInProgress()) {
        return std::nullopt;
    }
    // The same masks, in the same order, as the system's pointer takes them.
    int mask = game.demoMode ? game.fireSpawnLayers : game.floorLayer;
    if (content.obstacleManager->GetHeightAdjustmentInProgress()) {
        mask = content.obstacleManager->obstacleHeightCubeLayer;
    } else if (content.characterManager->GetHeightAdjustmentInProgress()) {
        mask = content.characterManager->characterHeightCapsuleLayer;
    }
    return static_cast<std::uint32_t>(mask);
}

std::uint32_t PointerAim::TouchLayers(const DefaultScene& content) {
    const bool floorSet = content.alignmentManager->GetFloorHeightSet();
    // The listed bits are the excluded ones and the complement keeps the rest: UI and floor are
    // left out before the floor is set, only UI afterwards.
    return ~static_cast<std::uint32_t>(Layers::UI_MASK | (floorSet ? 0 : Layers::FLOOR_MASK));
}

std::optional<platform::Vec3> PointerAim::Seen(const platform::Scene& scene, const DefaultScene& content,
                                               const platform::Vec3& eye, const platform::Vec3& direction) {
    if (const auto layers = ActionLayers(content)) {
        if (const auto hit = platform::Physics::Raycast(scene, eye, direction, *layers)) {
            return hit->point;
        }
        // A miss does not fall back to the surface picker; otherwise the cross-hair would rest on
        // something that a press cannot act on.
        return std::nullopt;
    }
    return SurfacePicker::Pick(scene, eye, direction, TouchLayers(content));
}

}  // namespace roomevac
