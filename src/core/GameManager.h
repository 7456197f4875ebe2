#pragma once

#include <memory>
#include <vector>

#include "device/HMD.h"
#include "platform/math/Vec3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/ui/Toggle.h"

namespace roomevac {

class Rewindable;

/// The interaction controller: owns the device, runs the start-up sequence and, once per frame, performs
/// at most one user action chosen by a fixed order of tests with early returns. Holds the creation,
/// target-selection and demo modes the rest of the system keys on.
class GameManager : public platform::Component {
public:
    // Scene settings.
    HMD* hmd = nullptr;                 ///< The device; read by other managers through the registry.
    platform::NodeHandle floorPointer;  ///< Pointer marker moved to where the primary ray meets the floor.
    int floorLayer = 0;                 ///< Layer mask of what counts as floor for pointing.
    int fireSpawnLayers = 0;  ///< Layer mask of surfaces for fires; the pointer's mask in demo mode.
    platform::Handle<platform::Toggle> creationModeToggle;  ///< Menu toggle that shows creation mode.
    std::vector<platform::NodeHandle> tooltipParents;       ///< Tooltip groups, active exactly in demo mode.
    bool reverseHandRoles = false;  ///< false: the right controller points and acts; true: the left.
    float pointerLength = 10.0F;    ///< Length of the drawn controller ray, metres. [> 0]
    float interactionCooldown =
        1.0F;  ///< Seconds before the next button, trigger, grip or demo toggle. [>= 0]
    float interactionCooldownJoystick = 0.25F;  ///< Seconds before the next left-stick step. [>= 0]
    bool useZeroAsFloorHeight = false;          ///< Skip the floor step and put the floor at height 0.
    bool performObjectAlignment = false;        ///< Include the three-point object alignment in set-up.
    float triggerClickThreshold = 0.5F;         ///< Index-trigger value that counts as a press. [0..1]
    float grabClickThreshold = 0.5F;            ///< Grip value that counts as a press in demo mode. [0..1]
    float joystickAntiDriftThreshold = 0.1F;    ///< The left stick's |x| must exceed this. [0..1]
    std::shared_ptr<platform::Material> activeRewindableMaterial;  ///< Look of the selected rewind trail.

    // Run-time state.
    float lastInteraction = 0.0F;                    ///< Game time of the last accepted interaction, seconds.
    bool primaryController = true;                   ///< The pointing controller: true = right, false = left.
    bool creationMode = true;                        ///< Creation mode (the initial mode).
    bool demoMode = false;                           ///< Demo mode (the run).
    platform::Handle<Rewindable> currentRewindable;  ///< Recorder whose trail is selected in demo mode.

    /// Restarts the interaction cooldowns: `lastInteraction` = now.
    void UpdateLastInteractionTime();
    /// Switches between creation mode (true) and target selection (false).
    void SetCreationMode(bool mode);
    /// Ends the application through the platform.
    void Quit();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Frame loop.
    void UpdateSaveLoadInProgress();
    void UpdateUIHidden();
    void UpdateUIActive();
    [[nodiscard]] bool GetDemoModeToggleAllowed() const;
    void ToggleDemoMode();
    /// now - lastInteraction > `cooldown` (strictly).
    [[nodiscard]] bool CooldownPassed(float cooldown) const;
    /// The object alignment has been executed, or is not part of set-up.
    [[nodiscard]] bool AlignmentDone() const;

    // Gates.
    [[nodiscard]] bool GetSecondaryButtonAllowed() const;
    [[nodiscard]] bool GetOptionButtonAllowed() const;
    [[nodiscard]] bool GetTriggerButtonAllowed() const;
    [[nodiscard]] bool GetGrabButtonAllowed() const;
    [[nodiscard]] bool GetLeftJoystickAllowed() const;

    // Handlers.
    void HandlePrimaryButton();
    void HandleSecondaryButton();
    void HandleOptionButton();
    void HandleTriggerButton();
    void HandleGrabButton();
    void HandleLeftJoystickInput();

    [[nodiscard]] static bool SaveLoadInProgress();
    static void SetMenuVisibility(bool visible);
    /// The recorder of the trail mesh on the hit collider's node, or none.
    [[nodiscard]] static platform::Handle<Rewindable> RecorderOfTrailMesh(const platform::RaycastHit& hit);
};

}  // namespace roomevac
