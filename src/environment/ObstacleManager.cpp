/*
 * Builds box obstacles from pointer presses, lets the thumbsticks move and turn them, and keeps
 * handles to obstacles and arcades so that they can be deleted, restyled or saved. Placement is
 * driven by obstaclePositionsCollected: presses raise it from 0 to 3, the third corner creates the
 * obstacle and shows the height cube, and the next press that hits that cube sets the height and
 * restarts the count. Edit mode is carried by obstacleToEdit, and the stick input does nothing
 * unless that handle is live. Nodes can vanish independently of the lists, so listed handles are
 * resolved and checked for null before use.
 */
#include "environment/ObstacleManager.h"

#include <algorithm>
#include <cmath>

#include "alignment/AlignmentManager.h"
#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "core/ManagerQueries.h"
#include "device/HMD.h"
#include "environment/HeadFacing.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "ui/StatusTextManager.h"

namespace roomevac {

using managers::Device;
using managers::PointerPosition;
using managers::RecordInteraction;

namespace {

void ShowPlacementPrompt(int pos) {
    if (StatusTextManager* status = ManagerCollection::statusTextManager; status != nullptr) {
        status->ShowObstaclePlacementPosition(pos);
    }
}

platform::Node* HeadNode(const platform::Scene& scene) {
    platform::Camera* head = platform::Camera::GetMain(scene);
    return head != nullptr ? &head->GetNode() : nullptr;
}

}  // namespace

void ObstacleManager::Awake() {
    ManagerCollection::obstacleManager = this;
}

void ObstacleManager::OnDestroy() {
    ManagerCollection::Release(ManagerCollection::obstacleManager, this);
}

// ---- Placement ----------------------------------------------------------------------------------

void ObstacleManager::HandleObstaclePlacement(bool pointerController, int floorLayer) {
    RecordInteraction();
    if (obstaclePositionsCollected < 3) {
        const platform::Vec3 point = PointerPosition(pointerController, floorLayer);
        if (point.IsNoHit()) {
            return;
        }
        // The count doubles as the index of the next corner, so it is raised only after the point
        // is stored. A miss returned above, leaving the same corner to be pointed at again.
        const auto index = static_cast<std::size_t>(obstaclePositionsCollected);
        obstaclePositions.at(index) = point;
        if (index < positionVisualizers.size()) {
            if (platform::Node* marker = positionVisualizers[index].Get(); marker != nullptr) {
                marker->SetPosition(point);
                marker->SetActive(true);
            }
        }
        ++obstaclePositionsCollected;
        ShowPlacementPrompt(obstaclePositionsCollected);
        // The count stays at 3 after the box is made, which sends the next press past this branch
        // to the height step.
        if (obstaclePositionsCollected == 3) {
            CreateObstacle();
        }
        return;
    }
    // Height step: the fourth press fixes the pointed height.
    const platform::Vec3 point = PointerPosition(pointerController, obstacleHeightCubeLayer);
    if (point.IsNoHit()) {
        return;
    }
    // The height is measured from the floor, not from world zero: a hit at y 1.7 over a floor at
    // 0.2 gives 1.5.
    SetCurrentObstacleHeight(point.y - managers::FloorHeight());
    RestartObstaclePlacement();
}

void ObstacleManager::CreateObstacle() {
    platform::Node& obstacle = GetScene().Instantiate(obstaclePrefab, obstaclePositions[1],
                                                      platform::Quat::Identity(), obstacleParent.Get());
    ApplyCubeTransformations(obstacle, obstaclePositions[0], obstaclePositions[1], obstaclePositions[2]);
    // Appending matters: SetCurrentObstacleHeight resizes the last entry, so this box must stay at
    // the back until its height is fixed.
    obstacles.emplace_back(obstacle);
    // The cube takes the footprint of the new obstacle, giving the ray a surface on which to read
    // the height.
    if (platform::Node* cube = obstacleHeightCube.Get(); cube != nullptr) {
        cube->SetActive(true);
        ApplyCubeTransformations(*cube, obstaclePositions[0], obstaclePositions[1], obstaclePositions[2]);
    }
}

void ObstacleManager::ApplyCubeTransformations(platform::Node& go, const platform::Vec3& pos0,
                                               const platform::Vec3& pos1, const platform::Vec3& pos2) {
    // Corners (0,0,0), (2,0,0) and (2,0,1) give an x scale of 2, a z scale of 1, no rotation and
    // an origin at (2,0,0).
    const platform::Vec3 frontEdge = pos1 - pos0;
    go.SetLocalScale({frontEdge.Length(), go.GetLocalScale().y, (pos2 - pos1).Length()});
    // Only the front edge orients the box; the right edge gives the depth alone.
    go.SetRotation(platform::Quat::FromToRotation(platform::Vec3::Right(), frontEdge));
    // The unit box extends from its origin towards -x, so an origin at the second corner makes it
    // reach back to the first.
    go.SetPosition(pos1);
}

void ObstacleManager::SetCurrentObstacleHeight(float height) {
    if (obstacles.empty()) {
        return;
    }
    platform::Node* newest = obstacles.back().Get();
    if (newest == nullptr) {
        return;
    }
    const platform::Vec3 scale = newest->GetLocalScale();
    newest->SetLocalScale({scale.x, height, scale.z});
}

// Previews the height without ending the step: the collected count and the cube are left alone,
// and HandleObstaclePlacement fixes the height on a press using the same formula. On a miss the
// last height, marker position and ray end stay as they were.
void ObstacleManager::UpdateNewObstacleHeight(platform::Node* visualizer, bool pointerController) {
    const platform::Vec3 point = PointerPosition(pointerController, obstacleHeightCubeLayer);
    if (point.IsNoHit()) {
        return;
    }
    if (visualizer != nullptr) {
        visualizer->SetPosition(point);
    }
    if (HMD* hmd = Device(); hmd != nullptr) {
        hmd->SetControllerRayEndPoint(point);
    }
    SetCurrentObstacleHeight(point.y - managers::FloorHeight());
}

bool ObstacleManager::GetHeightAdjustmentInProgress() const {
    const platform::Node* cube = obstacleHeightCube.Get();
    return cube != nullptr && cube->IsActiveInHierarchy();
}

bool ObstacleManager::GetCreationInProgress() const {
    return obstaclePositionsCollected > 0;
}

// Clears the placement state but not the obstacle list, so a box already created keeps its last
// height.
void ObstacleManager::RestartObstaclePlacement() {
    if (platform::Node* cube = obstacleHeightCube.Get(); cube != nullptr) {
        cube->SetActive(false);
    }
    obstaclePositionsCollected = 0;
    ShowPlacementPrompt(0);
    for (const platform::NodeHandle& marker : positionVisualizers) {
        if (platform::Node* node = marker.Get(); node != nullptr) {
            node->SetActive(false);
        }
    }
}

// ---- Picking and editing ------------------------------------------------------------------------

platform::Node* ObstacleManager::GetObstacleHitByRay(bool pointerController) const {
    HMD* hmd = Device();
    return hmd != nullptr ? hmd->GetTransformHitByRay(pointerController, obstacleLayer) : nullptr;
}

void ObstacleManager::EnterObstacleEditMode(platform::Node* obstacle) {
    RecordInteraction();
    if (obstacle == nullptr) {
        return;
    }
    SetObstacleMaterial(*obstacle, obstacleMaterialEditMode);
    obstacleToEdit = obstacle;
    if (StatusTextManager* status = ManagerCollection::statusTextManager; status != nullptr) {
        status->ShowObstacleEditMode();
    }
}

void ObstacleManager::ExitObstacleEditMode() {
    RecordInteraction();
    // The edited node may have been destroyed meanwhile; the handle is then just cleared, which
    // still ends edit mode.
    if (platform::Node* obstacle = obstacleToEdit.Get(); obstacle != nullptr) {
        SetObstacleMaterial(*obstacle, obstacleMaterialDefault);
    }
    obstacleToEdit.Reset();
    RestartObstaclePlacement();
}

bool ObstacleManager::GetEditModeActive() const {
    return obstacleToEdit.IsSet();
}

void ObstacleManager::HandleObstacleEditInput() {
    platform::Node* obstacle = obstacleToEdit.Get();
    HMD* hmd = Device();
    if (obstacle == nullptr || hmd == nullptr) {
        return;
    }
    const float dt = GetScene().GetFrameTime();

    // Left stick: over the floor along the head's horizontal axes, not renormalised.
    const platform::Vec2 move = hmd->GetLeftJoystickInput();
    if (const platform::Node* head = HeadNode(GetScene()); head != nullptr) {
        const platform::Vec3 right = head->Right();
        const platform::Vec3 forward = head->Forward();
        // Dropping y shortens the step when the head is tilted: looking 60 degrees down, forward
        // has a horizontal length of 0.5, so full deflection at speed 1 moves 0.5 metres per
        // second. The zero y keeps the obstacle at its height.
        const platform::Vec3 step{move.x * right.x + move.y * forward.x, 0.0F,
                                  move.x * right.z + move.y * forward.z};
        obstacle->Translate(step * (dt * obstacleTranslationSpeed), platform::Space::world);
    }

    // Right stick: turn about the obstacle's own up or right axis through the centre of its box.
    const platform::Vec2 turn = hmd->GetRightJoystickInput();
    // The origin is a corner of the box, so it is only the fallback; turning about it swings the
    // box around that corner instead of spinning it in place.
    platform::Vec3 pivot = obstacle->GetPosition();
    if (const auto* box = obstacle->GetComponentInChildren<platform::BoxCollider>(true); box != nullptr) {
        pivot = box->GetWorldBounds().center;
    }
    // Only the stronger stick axis acts, so a slightly slanted push does not mix two turns; a tie
    // goes to the right axis. With input (0.8, 0.3), speed 100 and a 0.02 second frame, the turn
    // is 1.6 degrees about up.
    if (std::fabs(turn.x) > std::fabs(turn.y)) {
        obstacle->RotateAround(pivot, obstacle->Up(), turn.x * obstacleRotationSpeed * dt);
    } else {
        obstacle->RotateAround(pivot, obstacle->Right(), turn.y * obstacleRotationSpeed * dt);
    }
}

void ObstacleManager::DeleteObstacle(platform::Node* obstacle, bool instant) {
    RecordInteraction();
    if (obstacle == nullptr) {
        return;
    }
    // A node that is not listed is left untouched. This covers a second delete during the delay,
    // because the first one already removed the entry.
    const auto entry =
        std::find_if(obstacles.begin(), obstacles.end(),
                     [obstacle](const platform::NodeHandle& handle) { return handle == obstacle; });
    if (entry == obstacles.end()) {
        return;
    }
    // The entry goes before the node does, so GetObstacles stops reporting the obstacle while its
    // deleted look is still on show.
    obstacles.erase(entry);
    SetObstacleMaterial(*obstacle, obstacleMaterialDeleted);
    GetScene().Destroy(*obstacle, instant ? 0.0F : obstacleDeleteDestroyDelay);
}

void ObstacleManager::SetObstacleVisibility(bool visibility) {
    const std::shared_ptr<platform::Material>& material =
        visibility ? obstacleMaterialDefault : obstacleMaterialMask;
    for (const platform::NodeHandle& handle : obstacles) {
        if (platform::Node* obstacle = handle.Get(); obstacle != nullptr) {
            SetObstacleMaterial(*obstacle, material);
        }
    }
}

void ObstacleManager::SetObstacleMaterial(platform::Node& obstacle,
                                          const std::shared_ptr<platform::Material>& material) {
    // A material switch, not a colour change: the renderer shows the scene's material itself.
    if (auto* renderer = obstacle.GetComponentInChildren<platform::MeshRenderer>(true); renderer != nullptr) {
        renderer->SetSharedMaterial(material);
    }
}

// ---- Save and load ------------------------------------------------------------------------------

std::vector<platform::Node*> ObstacleManager::GetObstacles() const {
    // Dead handles are skipped, so the result can be shorter than the list and contains no null;
    // RoomObstacleMaker dereferences the entries on that basis.
    std::vector<platform::Node*> live;
    live.reserve(obstacles.size());
    for (const platform::NodeHandle& handle : obstacles) {
        if (platform::Node* obstacle = handle.Get(); obstacle != nullptr) {
            live.push_back(obstacle);
        }
    }
    return live;
}

void ObstacleManager::RecreateObstacle(const platform::Vec3& localPos, const platform::Quat& localRot,
                                       const platform::Vec3& localScale) {
    platform::Node& obstacle = GetScene().Instantiate(obstaclePrefab, obstacleParent.Get());
    obstacle.SetLocalPosition(localPos);
    obstacle.SetLocalRotation(localRot);
    obstacle.SetLocalScale(localScale);
    obstacles.emplace_back(obstacle);
}

platform::Node& ObstacleManager::AddObstacle(const platform::Vec3& position, const platform::Quat& rotation,
                                             const platform::Vec3& localScale) {
    platform::Node& obstacle =
        GetScene().Instantiate(obstaclePrefab, position, rotation, obstacleParent.Get());
    obstacle.SetLocalScale(localScale);
    obstacles.emplace_back(obstacle);
    const GameManager* game = ManagerCollection::gameManager;
    if (game != nullptr && !game->creationMode) {
        SetObstacleMaterial(obstacle, obstacleMaterialMask);
    }
    return obstacle;
}

void ObstacleManager::RemoveAllObstaclesAndArcades() {
    // Each pass must shrink the list or the loop would not end: a dead handle is erased directly,
    // and DeleteObstacle erases the entry it is given.
    while (!obstacles.empty()) {
        platform::Node* first = obstacles.front().Get();
        if (first == nullptr) {
            // Already destroyed elsewhere: nothing left to delete.
            obstacles.erase(obstacles.begin());
            continue;
        }
        DeleteObstacle(first, true);
    }
    obstaclePositionsCollected = 0;
    obstacleToEdit.Reset();
    RemoveAllArcades();
}

// ---- Arcades ------------------------------------------------------------------------------------

void ObstacleManager::HandleArcadePlacement(bool pointerController, int floorLayer) {
    RecordInteraction();
    const platform::Vec3 point = PointerPosition(pointerController, floorLayer);
    if (point.IsNoHit()) {
        return;
    }
    platform::Node& arcade =
        GetScene().Instantiate(arcadePrefab, point, platform::Quat::Identity(), obstacleParent.Get());
    arcades.emplace_back(arcade);

    // Turned only once it stands at its spot, since the direction to the head depends on the
    // arcade's position.
    FaceHeadHorizontally(arcade);
}

void ObstacleManager::RecreateArcade(const platform::Vec3& localPos, const platform::Quat& localRot,
                                     const platform::Vec3& localScale) {
    platform::Node& arcade = GetScene().Instantiate(arcadePrefab, obstacleParent.Get());
    arcade.SetLocalPosition(localPos);
    arcade.SetLocalRotation(localRot);
    arcade.SetLocalScale(localScale);
    arcades.emplace_back(arcade);
}

void ObstacleManager::RemoveAllArcades() {
    while (!arcades.empty()) {
        if (platform::Node* arcade = arcades.front().Get(); arcade != nullptr) {
            GetScene().Destroy(*arcade);
        }
        arcades.erase(arcades.begin());
    }
}

}  // namespace roomevac
