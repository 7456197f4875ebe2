#pragma once

#include <utility>

#include "device/HMD.h"
#include "platform/math/Vec3.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Handle.h"
#include "platform/xr/XrHand.h"
#include "platform/xr/XrHandSkeleton.h"
#include "platform/xr/XrRig.h"

namespace roomevac {

/// The headset with two tracked controllers and optical hand tracking, over the platform's XR input.
/// Draws the one pointing ray with a two-point line renderer and can mark a controller's tip. In its
/// frame step it refreshes the XR input (through the rig, which also moves the tracked nodes).
class Quest2HMD : public HMD {
public:
    /// A hand ray: origin and direction; both the no-hit point when the hand has no ray.
    using HandRay = std::pair<platform::Vec3, platform::Vec3>;

    // Scene settings.
    platform::Handle<platform::XrHand> leftHand;   ///< The tracked left hand: pointer pose, pinch.
    platform::Handle<platform::XrHand> rightHand;  ///< The tracked right hand.
    platform::Handle<platform::LineRenderer> ray;  ///< The one visible pointing ray, two points.
    platform::NodeHandle leftController;   ///< Follows the left controller; active while it is in use.
    platform::NodeHandle rightController;  ///< Follows the right controller; active while it is in use.
    platform::NodeHandle controllerTipVisualizer;  ///< Marker shown at a controller tip.
    bool useCustomHandRay = false;  ///< Hand rays from the skeleton (true) or the pointer pose (false).
    noneLeftRightEnum visualizeControllerTip = noneLeftRightEnum::none;  ///< Whose tip the marker follows.
    platform::Vec3
        controllerTipOffset;  ///< Tip in the controller's own axes (x right, y up, z forward), metres.
    /// The XR input layer: the rig that owns the input and moves the tracked nodes.
    platform::Handle<platform::XrRig> xrRig;

    // Found at start.
    platform::Handle<platform::XrHandSkeleton> leftHandSkeleton;   ///< The skeleton on `leftHand`'s node.
    platform::Handle<platform::XrHandSkeleton> rightHandSkeleton;  ///< The skeleton on `rightHand`'s node.

    // Hands.
    void DrawHandRay(bool hand, float length) override;
    platform::Vec3 GetFloorPointerPosHand(bool hand, int layerMask) override;
    bool IsUserPinching(bool hand) override;
    platform::Vec3 GetIndexTipPosition(bool hand) override;

    // Controller ray and pointing.
    void DrawControllerRay(bool controller, float length) override;
    void SetControllerRayEndPoint(platform::Vec3 point) override;
    void HideControllerRay() override;
    RayHit GetFloorPointerHitController(bool controller, int layerMask) override;
    platform::Vec3 GetFloorPointerPosController(bool controller, int layerMask) override;
    RayHit GetControllerRaycastHit(bool controller, int layerMask) override;
    platform::Node* GetTransformHitByRay(bool controller, int layerMask) override;
    platform::Vec3 GetControllerTipPosition(bool controller) override;

    // Buttons and axes.
    bool GetPrimaryButtonReleased() override;
    bool GetSecondaryButtonReleased() override;
    bool GetOptionButtonReleased() override;
    platform::Vec2 GetLeftJoystickInput() override;
    platform::Vec2 GetRightJoystickInput() override;
    bool GetLeftJoystickPressedDown() override;
    bool GetRightJoystickPressedDown() override;
    float GetGrabInput() override;
    float GetTriggerInput() override;
    float GetLeftTriggerInput() override;
    float GetRightTriggerInput() override;

    // Play area.
    float GetFloorY() override;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    /// Held state of a virtual button in this frame.
    [[nodiscard]] bool GetButtonReleased(platform::XrButton button) const;
    [[nodiscard]] HandRay GetHandRayDataBuiltIn(bool hand) const;
    [[nodiscard]] HandRay GetHandRayDataCustom(bool hand) const;
    [[nodiscard]] HandRay GetHandRay(bool hand) const;
    void ShowControllerTipVisualizer(bool controller);
    /// The side's controller node when it is active in the scene, else nullptr.
    [[nodiscard]] platform::Node* ActiveController(bool controller) const;
    [[nodiscard]] const platform::XrInput* Input() const;
};

}  // namespace roomevac
