/*
 * Takes set-up from a touched floor to an optionally aligned room model, one controller press at a
 * time. The floor step comes first; with the flag given to Init, three presses then collect points
 * and a fourth places the target. A tip without a hit changes nothing. Both routes end by
 * restarting obstacle placement, and the other managers are reached through ManagerCollection, so
 * they must be registered there before the input methods run.
 */
#include "alignment/AlignmentManager.h"

#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "device/HMD.h"
#include "environment/ObstacleManager.h"
#include "platform/math/Quat.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "ui/StatusTextManager.h"

namespace roomevac {
namespace {

HMD& Device() {
    return *ManagerCollection::gameManager->hmd;
}

}  // namespace

void AlignmentManager::Awake() {
    ManagerCollection::alignmentManager = this;
}

void AlignmentManager::OnDestroy() {
    ManagerCollection::Release(ManagerCollection::alignmentManager, this);
}

void AlignmentManager::Init(bool performAlignment) {
    performObjectAlignment = performAlignment;
    if (!performObjectAlignment) {
        if (platform::Node* target = alignmentTarget.Get()) {
            GetScene().Destroy(*target);
        }
    }
}

void AlignmentManager::MoveFloorWithControllerTip(bool controller) {
    const platform::Vec3 tip = Device().GetControllerTipPosition(controller);
    if (tip.IsNoHit()) {
        return;
    }
    if (platform::Node* node = floor.Get()) {
        node->SetPosition(tip);
    }
}

void AlignmentManager::AdjustFloorHeightToCurrentTip(bool controller) {
    const platform::Vec3 tip = Device().GetControllerTipPosition(controller);
    if (tip.IsNoHit()) {
        // Not restarting the cooldown lets a held button retry next frame.
        return;
    }
    ManagerCollection::gameManager->UpdateLastInteractionTime();
    if (platform::Node* node = floor.Get()) {
        node->SetPosition(tip);
    }
    floorHeightSet = true;
    DestroyFloorVisuals(delayForFloorHiding);
    if (performObjectAlignment) {
        ManagerCollection::statusTextManager->ShowObjectAlignPosition(0);
    } else {
        ManagerCollection::obstacleManager->RestartObstaclePlacement();
    }
}

void AlignmentManager::SetFloorHeightTo(float height) {
    if (platform::Node* node = floor.Get()) {
        node->SetPosition({0.0F, height, 0.0F});
    }
    floorHeightSet = true;
    DestroyFloorVisuals(0.0F);
    if (performObjectAlignment) {
        // The running count is passed, not 0, because this can be called when points are already
        // held: with 2 collected, the prompt is for the third.
        ManagerCollection::statusTextManager->ShowObjectAlignPosition(alignmentPositionsCollected);
    } else {
        ManagerCollection::obstacleManager->RestartObstaclePlacement();
    }
}

void AlignmentManager::DestroyFloorVisuals(float delay) {
    platform::Node* node = floor.Get();
    if (node == nullptr) {
        return;
    }
    // Just the renderer goes. The node keeps its position, so GetFloor still gives the height
    // afterwards.
    if (auto* visual = node->GetComponent<platform::MeshRenderer>()) {
        GetScene().Destroy(*visual, delay);
    }
}

void AlignmentManager::HandleAlignmentInput(bool controller) {
    const platform::Vec3 tip = Device().GetControllerTipPosition(controller);
    if (tip.IsNoHit()) {
        return;
    }
    ManagerCollection::gameManager->UpdateLastInteractionTime();
    // With n = 0, 1 and 2 a press stores P0, P1 and P2. The press with n = 3 stores nothing and
    // aligns, which takes the count to 4.
    const int n = alignmentPositionsCollected;
    if (n < 3) {
        const auto index = static_cast<std::size_t>(n);
        alignmentPositions[index] = tip;
        platform::Node* marker =
            index < positionVisualizers.size() ? positionVisualizers[index].Get() : nullptr;
        // A missing marker costs only the visual; the point is stored already.
        if (marker != nullptr) {
            marker->SetPosition(tip);
            marker->SetActive(true);
        }
    } else {
        DoAlignment();
    }
    alignmentPositionsCollected = n + 1;
    if (n + 1 <= 2) {
        ManagerCollection::statusTextManager->ShowObjectAlignPosition(n + 1);
    } else if (n + 1 == 3) {
        ManagerCollection::statusTextManager->ShowObjectAlignConfirm();
    }
}

void AlignmentManager::DoAlignment() {
    const platform::Vec3& origin = alignmentPositions[1];
    const platform::Vec3& ahead = alignmentPositions[2];
    if (platform::Node* target = alignmentTarget.Get()) {
        target->SetPosition(origin + alignmentTranslationOffset);
        // P0 only shows the user a spot; the pose comes from P1 and the direction P1 -> P2.
        target->SetRotation(
            platform::Quat::LookRotation((ahead - origin).Normalized(), platform::Vec3::Up()));
        // The offset turns about the target's own axes and has to follow SetRotation, which would
        // overwrite it. With P1 = (1, 0, 1) and P2 = (1, 0, 3) the offset is applied to a target
        // facing (0, 0, 1).
        target->Rotate(alignmentRotationOffset, platform::Space::self);
    }
    // Runs even when the target is gone, so that the markers do not stay visible during obstacle
    // placement.
    for (const platform::NodeHandle& marker : positionVisualizers) {
        if (platform::Node* node = marker.Get()) {
            node->SetActive(false);
        }
    }
    ManagerCollection::obstacleManager->RestartObstaclePlacement();
}

}  // namespace roomevac
