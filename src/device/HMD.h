#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"

namespace roomevac {

/// The device: controllers, tracked hands, pointing rays and the one visible ray. Positions are world
/// metres; rays are cast with unlimited length against a 32-bit layer mask. An operation without a
/// position to give returns `platform::Vec3::NoHit()` (recognise it with `IsNoHit()`).
class HMD : public platform::Component {
public:
    /// Side names for `hand` and `controller` parameters: false = left, true = right.
    static constexpr bool LEFT_HAND = false;
    static constexpr bool RIGHT_HAND = true;
    static constexpr bool LEFT_CONTROLLER = false;
    static constexpr bool RIGHT_CONTROLLER = true;

    /// A side or no side, in settings.
    // NOLINTNEXTLINE(readability-identifier-naming): the device's established name for it.
    enum class noneLeftRightEnum : std::int32_t { none = 0, left = 1, right = 2 };

    /// Empty, or the first hit of a ray (point, node, collider).
    using RayHit = std::optional<platform::RaycastHit>;

    HMD() = default;
    ~HMD() override;
    HMD(const HMD&) = delete;
    HMD& operator=(const HMD&) = delete;

    // Hands.
    /// Draws the hand's pointing ray `length` metres long; hides the ray when the hand has no ray.
    virtual void DrawHandRay(bool hand, float length) = 0;
    /// First point where the hand's ray hits `layerMask`, else the no-hit point.
    virtual platform::Vec3 GetFloorPointerPosHand(bool hand, int layerMask) = 0;
    virtual bool IsUserPinching(bool hand) = 0;
    /// The index fingertip, or the no-hit point without hand tracking data.
    virtual platform::Vec3 GetIndexTipPosition(bool hand) = 0;

    // Controller ray and pointing.
    /// Draws the straight ray along the controller's forward axis; hides it when the controller is inactive.
    virtual void DrawControllerRay(bool controller, float length) = 0;
    /// Moves the far end of the drawn ray.
    virtual void SetControllerRayEndPoint(platform::Vec3 point) = 0;
    virtual void HideControllerRay() = 0;
    /// First hit of the controller's forward ray; empty without a hit or when the controller is inactive.
    virtual RayHit GetFloorPointerHitController(bool controller, int layerMask) = 0;
    /// The hit point of GetFloorPointerHitController, else the no-hit point.
    virtual platform::Vec3 GetFloorPointerPosController(bool controller, int layerMask) = 0;
    /// Same ray and result as GetFloorPointerHitController; used for picking objects.
    virtual RayHit GetControllerRaycastHit(bool controller, int layerMask) = 0;
    /// The node of GetControllerRaycastHit's hit, or nullptr.
    virtual platform::Node* GetTransformHitByRay(bool controller, int layerMask) = 0;
    /// The controller's tip point, or the no-hit point when the controller is inactive.
    virtual platform::Vec3 GetControllerTipPosition(bool controller) = 0;

    // Buttons and axes. Button queries report the held state in every frame, not edges.
    /// A (right) or X (left) held.
    virtual bool GetPrimaryButtonReleased() = 0;
    /// B (right) or Y (left) held.
    virtual bool GetSecondaryButtonReleased() = 0;
    /// The left controller's menu button held.
    virtual bool GetOptionButtonReleased() = 0;
    /// Each axis -1..1, x to the right.
    virtual platform::Vec2 GetLeftJoystickInput() = 0;
    virtual platform::Vec2 GetRightJoystickInput() = 0;
    /// Thumbstick click held.
    virtual bool GetLeftJoystickPressedDown() = 0;
    virtual bool GetRightJoystickPressedDown() = 0;
    /// Grip value 0..1 of the hand pressing further (ties: the right hand).
    virtual float GetGrabInput() = 0;
    /// Index-trigger value 0..1 of the hand pressing further (ties: the right hand).
    virtual float GetTriggerInput() = 0;
    virtual float GetLeftTriggerInput() = 0;
    virtual float GetRightTriggerInput() = 0;

    // Play area.
    /// Height of the play-area floor; 0 when the device reports none.
    virtual float GetFloorY() = 0;
};

}  // namespace roomevac
