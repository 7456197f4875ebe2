/*
 * Routes controller input to the alignment, obstacle, character, fire and rewind code, which does
 * the actual work. Update first lets a running save/load flow take the frame, then the menu, and
 * otherwise calls UpdateUIHidden, which refreshes ray and pointer before trying the action tests
 * in priority order. The flags creationMode and demoMode decide both which gates open and what a
 * handler does with a given button. All action tests measure their cooldown from the shared
 * lastInteraction. The alignment, obstacle, fire, character and status text managers must be
 * registered before they are used here, because their accessors dereference the slots directly.
 */
#include "core/GameManager.h"

#include <cmath>

#include "alignment/AlignmentManager.h"
#include "characters/CharacterManager.h"
#include "core/ManagerCollection.h"
#include "device/HMD.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "persistence/SaveLoadManager.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "rewind/Rewindable.h"
#include "rewind/TrailMesh.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

AlignmentManager& Alignment() {
    return *ManagerCollection::alignmentManager;
}
ObstacleManager& Obstacles() {
    return *ManagerCollection::obstacleManager;
}
FireManager& Fires() {
    return *ManagerCollection::fireManager;
}
CharacterManager& Characters() {
    return *ManagerCollection::characterManager;
}
StatusTextManager& StatusText() {
    return *ManagerCollection::statusTextManager;
}

}  // namespace

void GameManager::Awake() {
    ManagerCollection::gameManager = this;
}

void GameManager::OnDestroy() {
    // Release compares before clearing, so if another instance has registered since, its entry
    // survives the destruction of this one.
    ManagerCollection::Release(ManagerCollection::gameManager, this);
}

void GameManager::Start() {
    Alignment().Init(performObjectAlignment);
    // No action is accepted during the first cooldown.
    UpdateLastInteractionTime();
    StatusText().ShowAlignFloor();
    // Derived once at start-up: reverseHandRoles = false gives true, the right controller. A later
    // change of the setting does not reach this field by itself.
    primaryController = !reverseHandRoles;
    if (useZeroAsFloorHeight) {
        Alignment().SetFloorHeightTo(0.0F);
    }
}

void GameManager::UpdateLastInteractionTime() {
    lastInteraction = GetScene().GetTime();
}

bool GameManager::CooldownPassed(float cooldown) const {
    // The comparison is strict: with lastInteraction = 12.0 and a cooldown of 1.0, an action at
    // 13.0 is still refused and one at 13.5 is accepted.
    return GetScene().GetTime() - lastInteraction > cooldown;
}

bool GameManager::AlignmentDone() const {
    // With object alignment enabled, a count of 3 is still pending and only 4 or more is done.
    // Without it the count does not matter.
    return Alignment().GetAlignmentPositionsCollected() > 3 || !performObjectAlignment;
}

void GameManager::Update() {
    // Exactly one path runs per frame.
    if (SaveLoadInProgress()) {
        // The save/load flow takes the whole frame: menu, ray, pointer and all mode-dependent
        // input stay untouched until it ends.
        UpdateSaveLoadInProgress();
        return;
    }
    const float grab = hmd->GetGrabInput();
    // The test is against exactly zero, not grabClickThreshold: outside demo mode a grip of 0.05
    // already opens the menu. In demo mode the grip must get past this line, because
    // HandleGrabButton uses it to select trails.
    if (grab == 0.0F || demoMode) {
        SetMenuVisibility(false);
        StatusText().SetVisibility(!demoMode);
        UpdateUIHidden();
        return;
    }
    // Any grip pressure outside demo mode holds the menu open and suspends all other input.
    SetMenuVisibility(true);
    UpdateUIActive();
}

void GameManager::UpdateSaveLoadInProgress() {
    if (CooldownPassed(interactionCooldown) && hmd->GetPrimaryButtonReleased()) {
        // The slot needs no null check here, since Update calls this method only after
        // SaveLoadInProgress has found a manager in it.
        ManagerCollection::saveLoadManager->HandleAlignmentInput(primaryController);
    }
}

void GameManager::UpdateUIActive() {
    hmd->HideControllerRay();
}

void GameManager::UpdateUIHidden() {
    // 1. Ray: none during the object alignment.
    if (AlignmentDone()) {
        // This has to precede the pointer step, because drawing sets the ray's far end to
        // pointerLength and would overwrite an end point set earlier in the frame.
        hmd->DrawControllerRay(primaryController, pointerLength);
    }

    // 2. Pointer: the first matching branch.
    if (!Alignment().GetFloorHeightSet()) {
        // The branches follow the set-up order: until the floor height is set, neither a height
        // adjustment nor normal pointing can run.
        Alignment().MoveFloorWithControllerTip(!reverseHandRoles);
    } else if (Obstacles().GetHeightAdjustmentInProgress()) {
        Obstacles().UpdateNewObstacleHeight(floorPointer.Get(), primaryController);
    } else if (Characters().GetHeightAdjustmentInProgress()) {
        Characters().UpdateNewCharacterHeight(floorPointer.Get(), primaryController);
    } else if (AlignmentDone()) {
        // Demo mode points at the fire surfaces, so the marker can also land on things that are
        // not floor.
        const platform::Vec3 point =
            hmd->GetFloorPointerPosController(primaryController, demoMode ? fireSpawnLayers : floorLayer);
        // On no hit the marker stays and the ray keeps its full length.
        if (!point.IsNoHit()) {
            if (platform::Node* marker = floorPointer.Get()) {
                marker->SetPosition(point);
            }
            // The ray ends at the hit even beyond pointerLength: with a length of 10, a hit at 3 m
            // shortens it and a hit at 25 m stretches it, as the cast itself has no length limit.
            hmd->SetControllerRayEndPoint(point);
        }
    }

    // 3. Thumbstick editing, every frame without cooldown; the button tests follow.
    if (Obstacles().GetEditModeActive()) {
        // There is no return after editing, so a button can still act in the same frame, for
        // example the secondary button that leaves edit mode.
        Obstacles().HandleObstacleEditInput();
    } else if (Characters().GetEditModeActive()) {
        Characters().HandleCharacterEditInput();
    }

    // 4..10. One action at most. In each test: gate, then clock, then device.
    if (GetDemoModeToggleAllowed() && CooldownPassed(interactionCooldown) &&
        hmd->GetLeftJoystickPressedDown() && hmd->GetRightJoystickPressedDown()) {
        // The two-stick click is tested first and returns, so a primary button held at the same
        // time is ignored in this frame.
        ToggleDemoMode();
        return;
    }
    if (CooldownPassed(interactionCooldown) && hmd->GetPrimaryButtonReleased()) {
        HandlePrimaryButton();
        return;
    }
    if (GetSecondaryButtonAllowed() && CooldownPassed(interactionCooldown) &&
        hmd->GetSecondaryButtonReleased()) {
        HandleSecondaryButton();
        return;
    }
    if (GetOptionButtonAllowed() && CooldownPassed(interactionCooldown) && hmd->GetOptionButtonReleased()) {
        HandleOptionButton();
        return;
    }
    // The value is that of the trigger pressed further, so either hand can reach the threshold;
    // HandleTriggerButton then works out which one it was.
    if (GetTriggerButtonAllowed() && CooldownPassed(interactionCooldown) &&
        hmd->GetTriggerInput() >= triggerClickThreshold) {
        HandleTriggerButton();
        return;
    }
    if (GetGrabButtonAllowed() && CooldownPassed(interactionCooldown) &&
        hmd->GetGrabInput() >= grabClickThreshold) {
        HandleGrabButton();
        return;
    }
    // The stick has its own, shorter cooldown: with the defaults, 0.4 s after an interaction it
    // may step again while the buttons are still refused. Being last, it gets its turn only when
    // no test above has fired.
    if (GetLeftJoystickAllowed() && CooldownPassed(interactionCooldownJoystick) &&
        std::abs(hmd->GetLeftJoystickInput().x) > joystickAntiDriftThreshold) {
        HandleLeftJoystickInput();
    }
}

// Entering picks the prompt of the active sub-mode, characters or obstacles; leaving ends that
// sub-mode's editing first. Obstacles are visible in creation mode and hidden in target selection.
void GameManager::SetCreationMode(bool mode) {
    creationMode = mode;
    Obstacles().SetObstacleVisibility(mode);
    // Only shows the mode: the toggle's own listeners may be bound to this very operation.
    if (platform::Toggle* toggle = creationModeToggle.Get()) {
        toggle->SetIsOnWithoutNotify(mode);
    }
    if (mode) {
        if (Characters().GetCreationMode()) {
            StatusText().ShowCharacterCreationMode();
        } else {
            StatusText().ShowObstaclePlacementPosition(0);
        }
        return;
    }
    // The exit call is made whether or not an edit is running, so no object stays in edit mode
    // once target selection begins.
    if (Characters().GetCreationMode()) {
        Characters().ExitCharacterEditMode();
    } else {
        Obstacles().ExitObstacleEditMode();
    }
    // This comes after the exit calls so that the target selection prompt is the last one
    // requested.
    StatusText().ShowTargetSelection();
}

bool GameManager::GetDemoModeToggleAllowed() const {
    // Leaving is always allowed; entering only from target selection.
    return demoMode || (!creationMode && !SaveLoadInProgress());
}

void GameManager::ToggleDemoMode() {
    // Restarting the clock is essential, because the stick clicks are reported as held: without it
    // the mode would flip again in every frame until they are let go.
    UpdateLastInteractionTime();
    demoMode = !demoMode;
    StatusText().SetVisibility(!demoMode);
    for (const platform::NodeHandle& tooltips : tooltipParents) {
        // A tooltip handle that no longer resolves to a node is skipped, and the remaining groups
        // still switch.
        if (platform::Node* node = tooltips.Get()) {
            node->SetActive(demoMode);
        }
    }
    if (!demoMode) {
        StatusText().HideTimer();
    }
}

void GameManager::Quit() {
    GetScene().Quit();
}

// Gates.

bool GameManager::GetSecondaryButtonAllowed() const {
    if (!creationMode) {
        return true;
    }
    // This is the exact opposite of AlignmentDone, so both must change together if the required
    // number of positions changes.
    const bool alignmentPending = Alignment().GetAlignmentPositionsCollected() <= 3 && performObjectAlignment;
    // In creation mode the button waits until set-up is complete and no obstacle or character is
    // half made.
    return Alignment().GetFloorHeightSet() && !alignmentPending && !Obstacles().GetCreationInProgress() &&
           !Characters().GetHeightAdjustmentInProgress();
}

bool GameManager::GetOptionButtonAllowed() const {
    if (!creationMode) {
        return true;
    }
    // Deleting is stricter than editing: during an edit the secondary button stays available to
    // leave it, while this gate closes so that the edited object cannot be deleted.
    return GetSecondaryButtonAllowed() && !Obstacles().GetEditModeActive() &&
           !Characters().GetEditModeActive();
}

bool GameManager::GetTriggerButtonAllowed() const {
    // This gate, the grip gate and the left stick gate open in demo mode alone; elsewhere the grip
    // belongs to the menu.
    return demoMode;
}

bool GameManager::GetGrabButtonAllowed() const {
    return demoMode;
}

bool GameManager::GetLeftJoystickAllowed() const {
    return demoMode;
}

// Handlers.

void GameManager::HandlePrimaryButton() {
    if (demoMode) {
        // A selected trail takes over the button: it resumes or halts that recorder, and only
        // without a selection does the press start the fleeing.
        if (Rewindable* rewindable = currentRewindable.Get()) {
            rewindable->HandleResumeOrHalt(true);
        } else {
            Characters().StartFleeing();
        }
        return;
    }
    if (creationMode) {
        // Each press serves the first unfinished set-up step: floor height, then object alignment,
        // then placing characters or obstacles.
        if (!Alignment().GetFloorHeightSet()) {
            Alignment().AdjustFloorHeightToCurrentTip(primaryController);
        } else if (Alignment().GetAlignmentPositionsCollected() <= 3 && performObjectAlignment) {
            Alignment().HandleAlignmentInput(primaryController);
        } else if (Characters().GetCreationMode()) {
            Characters().HandleCharacterCreation(primaryController, floorLayer);
        } else {
            Obstacles().HandleObstaclePlacement(primaryController, floorLayer);
        }
        return;
    }
    Characters().HandleDestinationInput(primaryController, floorLayer, false);
}

void GameManager::HandleSecondaryButton() {
    if (demoMode) {
        if (Rewindable* rewindable = currentRewindable.Get()) {
            // The material is restored before the handle is reset, since afterwards the recorder
            // could no longer be reached and its trail would stay highlighted.
            rewindable->RestoreOriginalTrailMaterial();
            currentRewindable.Reset();
        }
        Characters().ResetCharacters();
        Obstacles().RemoveAllArcades();
        return;
    }
    if (!creationMode) {
        Characters().ResetCharacters();
        return;
    }
    if (Characters().GetCreationMode()) {
        platform::Node* hit = Characters().GetCharacterHitByRay(primaryController);
        // Leaving wins over the hit: pressing while pointing at a second character only ends the
        // current edit, and another press is needed to edit that one.
        if (Characters().GetEditModeActive()) {
            Characters().ExitCharacterEditMode();
        } else if (hit != nullptr) {
            Characters().EnterCharacterEditMode(hit);
        }
        return;
    }
    platform::Node* hit = Obstacles().GetObstacleHitByRay(primaryController);
    if (Obstacles().GetEditModeActive()) {
        Obstacles().ExitObstacleEditMode();
    } else if (hit != nullptr) {
        // The ray hits a child of the obstacle's root.
        Obstacles().EnterObstacleEditMode(hit->GetParent());
    }
}

void GameManager::HandleOptionButton() {
    if (demoMode) {
        platform::Log::Info("Option button demo mode");
        return;
    }
    if (!creationMode) {
        // No rewind start or stop exists for target selection.
        platform::Log::Info("Option button target selection");
        return;
    }
    if (Characters().GetCreationMode()) {
        if (platform::Node* hit = Characters().GetCharacterHitByRay(primaryController)) {
            Characters().DeleteCharacter(hit, false);
        }
        return;
    }
    if (platform::Node* hit = Obstacles().GetObstacleHitByRay(primaryController)) {
        // The parent is passed for the same reason as in HandleSecondaryButton: the hit node is a
        // child, while a character hit is used directly.
        Obstacles().DeleteObstacle(hit->GetParent(), false);
    }
}

void GameManager::HandleTriggerButton() {
    if (!demoMode) {
        return;
    }
    const float right = hmd->GetRightTriggerInput();
    const float left = hmd->GetLeftTriggerInput();
    // The right trigger places fires and the left one arcades, whichever hand points.
    if (right > left) {
        Fires().SpawnFire(primaryController, fireSpawnLayers);
    } else {
        Obstacles().HandleArcadePlacement(primaryController, floorLayer);
    }
}

void GameManager::HandleGrabButton() {
    if (!demoMode) {
        return;
    }
    const HMD::RayHit hit = Characters().GetRewindTrailRaycastHit(primaryController);
    if (hit) {
        // Also when the same trail is hit again.
        if (Rewindable* previous = currentRewindable.Get()) {
            previous->RestoreOriginalTrailMaterial();
        }
        // A hit on a node without a trail mesh yields an empty handle, so the old selection is
        // dropped and nothing new is highlighted.
        currentRewindable = RecorderOfTrailMesh(*hit);
        if (Rewindable* selected = currentRewindable.Get()) {
            selected->HighlightTrail(activeRewindableMaterial);
            selected->HandleRewindTrailSelected(hit->point);
        }
        return;
    }
    // Pointing the grip at nothing deselects.
    if (Rewindable* previous = currentRewindable.Get()) {
        previous->RestoreOriginalTrailMaterial();
        currentRewindable.Reset();
    }
}

void GameManager::HandleLeftJoystickInput() {
    Rewindable* rewindable = currentRewindable.Get();
    // The stick has an effect only with a trail selected; otherwise the deflection is ignored.
    if (!demoMode || rewindable == nullptr) {
        return;
    }
    // Right steps forward and left steps back, one state per call, so the joystick cooldown sets
    // the pace while the stick is held.
    if (hmd->GetLeftJoystickInput().x > 0.0F) {
        rewindable->GoToNextState();
    } else if (hmd->GetLeftJoystickInput().x < 0.0F) {
        rewindable->GoToPreviousState();
    }
}

// Scenes without a save/load flow or a menu (test fixtures) leave those slots empty.

bool GameManager::SaveLoadInProgress() {
    const SaveLoadManager* saveLoad = ManagerCollection::saveLoadManager;
    return saveLoad != nullptr && saveLoad->GetInProgress();
}

void GameManager::SetMenuVisibility(bool visible) {
    if (UIManager* menu = ManagerCollection::uiManager) {
        menu->SetVisibility(visible);
    }
}

platform::Handle<Rewindable> GameManager::RecorderOfTrailMesh(const platform::RaycastHit& hit) {
    // Both a hit without a node and a node without a TrailMesh end as an empty result, which
    // callers treat as no selection.
    const TrailMesh* trail = hit.node != nullptr ? hit.node->GetComponent<TrailMesh>() : nullptr;
    return trail != nullptr ? trail->rewindable : nullptr;
}

}  // namespace roomevac
