/*
 * Takes the floor height from the controller tip, then, when object alignment is on, three touched
 * points that lay the target model over the room. HandleAlignmentInput is driven by the shared
 * counter alignmentPositionsCollected: at 0 to 2 a press stores a point, at 3 it runs CheckFit and
 * either places the target or rewinds the counter through RefuseAlignment. AlignmentPose serves
 * both the check and the placement, so the pose that passed is the pose applied. With or without
 * the alignment, set-up goes on through RestartObstaclePlacement.
 */
#include "alignment/AlignmentManager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "device/HMD.h"
#include "environment/ObstacleManager.h"
#include "platform/math/Quat.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "ui/StatusTextManager.h"

namespace roomevac {
namespace {

// Needs the game manager registered and its hmd set; neither is checked here.
HMD& Device() {
    return *ManagerCollection::gameManager->hmd;
}

/// Steepest rise from the second to the third point that still counts as level (about 3 degrees).
constexpr float MAX_LEVEL_SLOPE = 0.05F;
/// Slack for points touched on the outline itself, metres.
constexpr float OUTLINE_TOLERANCE = 0.05F;

// The slack counts at both ends: a size of 4 m takes values from -0.05 to 4.05.
bool Within(float value, float size) {
    return value >= -OUTLINE_TOLERANCE && value <= size + OUTLINE_TOLERANCE;
}

std::string Metres(float metres) {
    char text[16];
    // Two decimals, so 0.4 gives "0.40"; snprintf shortens a longer text to fit the buffer.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(metres));
    return text;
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
    // DoAlignment tests the target's handle again, because the node may be gone after this.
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
        // Asks for the point the counter stands at, while the controller path prompts for point 0.
        ManagerCollection::statusTextManager->ShowObjectAlignPosition(alignmentPositionsCollected);
    } else {
        ManagerCollection::obstacleManager->RestartObstaclePlacement();
    }
}

// Only the mesh renderer goes; the node stays, since its position remains the height reference.
// Without a node or a renderer nothing happens.
void AlignmentManager::DestroyFloorVisuals(float delay) {
    platform::Node* node = floor.Get();
    if (node == nullptr) {
        return;
    }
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
    const int n = alignmentPositionsCollected;
    if (n < 3) {
        const auto index = static_cast<std::size_t>(n);
        alignmentPositions[index] = tip;
        // A missing marker does not lose the point: the position is already stored, and only its
        // display is skipped.
        platform::Node* marker =
            index < positionVisualizers.size() ? positionVisualizers[index].Get() : nullptr;
        if (marker != nullptr) {
            marker->SetPosition(tip);
            marker->SetActive(true);
        }
    } else if (const Fit fit = CheckFit(alignmentPositions[0], alignmentPositions[1], alignmentPositions[2]);
               fit != Fit::good) {
        RefuseAlignment(fit);
        // Leaves before the counter is raised, because RefuseAlignment has already set it back to
        // the point to touch again.
        return;
    } else {
        DoAlignment();
    }
    alignmentPositionsCollected = n + 1;
    // The first two points prompt for the next one and the third asks for confirmation; after the
    // alignment the count is 4 and no prompt follows.
    if (n + 1 <= 2) {
        ManagerCollection::statusTextManager->ShowObjectAlignPosition(n + 1);
    } else if (n + 1 == 3) {
        ManagerCollection::statusTextManager->ShowObjectAlignConfirm();
    }
}

AlignmentManager::Pose AlignmentManager::AlignmentPose(const platform::Vec3& origin,
                                                       const platform::Vec3& ahead) const {
    // The pose comes from P1 and the direction P1 -> P2; P0 only checks it.
    const platform::Quat look =
        platform::Quat::LookRotation((ahead - origin).Normalized(), platform::Vec3::Up());
    // The offset turns about the target's own axes, after the look rotation.
    return {origin + alignmentTranslationOffset,
            (look * platform::Quat::Euler(alignmentRotationOffset)).Normalized()};
}

AlignmentManager::Fit AlignmentManager::CheckFit(const platform::Vec3& inside, const platform::Vec3& origin,
                                                 const platform::Vec3& ahead) const {
    // Height is left out, so a point touched high up the wall cannot make up for too short a
    // distance along it.
    const platform::Vec3 span{ahead.x - origin.x, 0.0F, ahead.z - origin.z};
    if (minAlignmentSpan > 0.0F && span.Length() < minAlignmentSpan) {
        return Fit::pointsTooClose;
    }
    // Without an outline there is nothing to compare with, so the level check below is skipped as
    // well.
    if (alignmentFootprint.x <= 0.0F || alignmentFootprint.y <= 0.0F) {
        return Fit::good;
    }
    // The model's outline stands on the floor; a point touched up a wall would tilt it.
    if (std::abs(ahead.y - origin.y) > MAX_LEVEL_SLOPE * span.Length()) {
        // The limit grows with the span: points 2 m apart may differ by 0.10 m in height.
        return Fit::notLevel;
    }
    const Pose pose = AlignmentPose(origin, ahead);
    // Turns the first point into the target's own axes, where the outline runs from the origin
    // along +x and +z.
    const platform::Vec3 local = pose.rotation.Inverse() * (inside - pose.position);
    // The outline's y holds its extent along the local z axis.
    if (!Within(local.z, alignmentFootprint.y)) {
        return Fit::outside;
    }
    if (Within(local.x, alignmentFootprint.x)) {
        return Fit::good;
    }
    // With an outline of 4 by 5 m, a local point at x = -3, z = 2 passes in z and fails in x, but
    // 3 fits, so the result is mirrored. At x = -6 neither side fits and it is outside.
    return Within(-local.x, alignmentFootprint.x) ? Fit::mirrored : Fit::outside;
}

void AlignmentManager::RefuseAlignment(Fit fit) {
    StatusTextManager& status = *ManagerCollection::statusTextManager;
    const platform::Vec3& origin = alignmentPositions[1];
    const platform::Vec3& ahead = alignmentPositions[2];
    std::string message;
    int again = 1;  // the point to touch again; the ones before it stay
    switch (fit) {
        case Fit::pointsTooClose:
            message = std::string(StatusTextManager::ALIGNMENT_TOO_CLOSE) +
                      Metres((ahead - origin).Length()) + " m apart.\nTouch point 3 at least " +
                      Metres(minAlignmentSpan) + " m along the wall from the corner.";
            // Only the third point is taken again; the other refusals keep just the first point
            // and ask for the second and third.
            again = 2;
            break;
        case Fit::mirrored:
            message = StatusTextManager::ALIGNMENT_MIRRORED;
            break;
        case Fit::notLevel:
            message = StatusTextManager::ALIGNMENT_NOT_LEVEL;
            break;
        case Fit::outside:
        // HandleAlignmentInput filters this value out before calling; it is listed so that the
        // switch covers the whole enum.
        case Fit::good:
            message = StatusTextManager::ALIGNMENT_OUTSIDE;
            break;
    }
    platform::Log::Error(message);
    status.ShowErrorMessage(message);
    // Hides the markers of the dropped points: going back to 1 hides markers 1 and 2 and leaves 0
    // visible. The stored positions stay until the next presses overwrite them.
    for (std::size_t i = static_cast<std::size_t>(again); i < positionVisualizers.size(); ++i) {
        if (platform::Node* marker = positionVisualizers[i].Get()) {
            marker->SetActive(false);
        }
    }
    alignmentPositionsCollected = again;
    status.ShowObjectAlignPosition(again);
}

void AlignmentManager::DoAlignment() {
    if (platform::Node* target = alignmentTarget.Get()) {
        const Pose pose = AlignmentPose(alignmentPositions[1], alignmentPositions[2]);
        target->SetPositionAndRotation(pose.position, pose.rotation);
    }
    for (const platform::NodeHandle& marker : positionVisualizers) {
        if (platform::Node* node = marker.Get()) {
            node->SetActive(false);
        }
    }
    // Runs even when there is no target to place, so set-up does not stop here.
    ManagerCollection::obstacleManager->RestartObstaclePlacement();
}

}  // namespace roomevac
