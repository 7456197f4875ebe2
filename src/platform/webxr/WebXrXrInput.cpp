/*
 * Serves controller, hand and head input from a snapshot of the frame block that the page writes.
 * RefreshFrame copies the block and updates the remembered head and aim poses; the buttons, axes
 * and hand queries read only that copy, so their answers stay the same until the next refresh.
 * Poses are converted from WebXR's axes to the scene's on the way out.
 */
#include "platform/webxr/WebXrXrInput.h"

#include <algorithm>

#include "platform/webxr/WebXrPose.h"
#include "platform/xr/XrHandBone.h"

namespace platform {
namespace {

// WebXR joint indices (XRHand order).
enum WebXrJoint : std::size_t {
    wrist = 0,
    thumbMetacarpal = 1,
    thumbProximal = 2,
    thumbDistal = 3,
    thumbTip = 4,
    // The gaps in the numbering at 5, 10 and 15 are the metacarpals of the index, middle and ring
    // fingers, which no entry of the bone table uses. The little finger's metacarpal is used and
    // so is listed.
    indexProximal = 6,
    indexIntermediate = 7,
    indexDistal = 8,
    indexTip = 9,
    middleProximal = 11,
    middleIntermediate = 12,
    middleDistal = 13,
    middleTip = 14,
    ringProximal = 16,
    ringIntermediate = 17,
    ringDistal = 18,
    ringTip = 19,
    pinkyMetacarpal = 20,
    pinkyProximal = 21,
    pinkyIntermediate = 22,
    pinkyDistal = 23,
    pinkyTip = 24,
};

// For each XrHandBone, the WebXR joint that stands for it (WebXR has no forearm and one thumb bone less).
constexpr std::array<std::size_t, XR_HAND_BONE_COUNT> BONE_JOINTS{wrist,
                                                                  wrist,
                                                                  thumbMetacarpal,
                                                                  thumbMetacarpal,
                                                                  thumbProximal,
                                                                  thumbDistal,
                                                                  indexProximal,
                                                                  indexIntermediate,
                                                                  indexDistal,
                                                                  middleProximal,
                                                                  middleIntermediate,
                                                                  middleDistal,
                                                                  ringProximal,
                                                                  ringIntermediate,
                                                                  ringDistal,
                                                                  pinkyMetacarpal,
                                                                  pinkyProximal,
                                                                  pinkyIntermediate,
                                                                  pinkyDistal,
                                                                  thumbTip,
                                                                  indexTip,
                                                                  middleTip,
                                                                  ringTip,
                                                                  pinkyTip};

float Unit(float value) {
    return std::clamp(value, 0.0F, 1.0F);
}

float Axis(float value) {
    return std::clamp(value, -1.0F, 1.0F);
}

}  // namespace

std::vector<Pose> HandBonesFromWebXrJoints(const WebXrHandData& hand) {
    std::vector<Pose> bones;
    bones.reserve(XR_HAND_BONE_COUNT);
    // The table's order is the order of the result, and joints may repeat: the first two bones
    // both take the wrist and the next two the thumb metacarpal. Should XR_HAND_BONE_COUNT grow
    // without new entries, the missing ones would be 0 and silently read as the wrist.
    for (const std::size_t joint : BONE_JOINTS) {
        bones.push_back(FromWebXr(hand.joints[joint]));
    }
    return bones;
}

void WebXrXrInput::RefreshFrame() {
    state = written;
    // Without a view there is no usable viewer pose, so the head stays where it was last seen, or
    // at its starting height of 1.6 before the first one.
    if (state.viewCount > 0.0F) {
        head = FromWebXr(state.viewer);
    }
    for (std::size_t side = 0; side < 2; ++side) {
        // A connected controller takes precedence over a tracked hand on the same side. With
        // neither, the last aim is kept, so GetControllerPose does not jump to the origin.
        if (state.controllers[side].connected > 0.0F) {
            aims[side] = FromWebXr(state.controllers[side].aim);
        } else if (state.hands[side].tracked > 0.0F) {
            aims[side] = FromWebXr(state.hands[side].aim);
        }
    }
}

bool WebXrXrInput::IsButtonHeld(XrButton button) const {
    // The button itself decides the side, which is why pairs such as one and three can share a
    // case and read the same field of different controllers.
    const WebXrControllerData& controller = state.controllers[SideIndex(SideOf(button))];
    if (controller.connected <= 0.0F) {
        return false;
    }
    switch (button) {
        case XrButton::one:
        case XrButton::three:
            return controller.lowerButton >= PRESSED;
        case XrButton::two:
        case XrButton::four:
            return controller.upperButton >= PRESSED;
        case XrButton::start:
            return controller.menuButton >= PRESSED;
        case XrButton::leftStickClick:
        case XrButton::rightStickClick:
            return controller.stickClick >= PRESSED;
    }
    // Reached only for a value outside the cases above, which reads as not held.
    return false;
}

float WebXrXrInput::GetTrigger(XrSide side) const {
    const WebXrControllerData& controller = state.controllers[SideIndex(side)];
    // Out-of-range readings are clamped, so 1.2 gives 1, and a missing controller reads as fully
    // released whatever its fields hold.
    return controller.connected > 0.0F ? Unit(controller.trigger) : 0.0F;
}

float WebXrXrInput::GetGrip(XrSide side) const {
    const WebXrControllerData& controller = state.controllers[SideIndex(side)];
    return controller.connected > 0.0F ? Unit(controller.squeeze) : 0.0F;
}

// The vertical axis is negated before clamping: a raw stickY of -0.8, pushed away from the user,
// comes out as 0.8. A missing controller reads as centred.
Vec2 WebXrXrInput::GetThumbstick(XrSide side) const {
    const WebXrControllerData& controller = state.controllers[SideIndex(side)];
    if (controller.connected <= 0.0F) {
        return {};
    }
    // WebXR's stick y grows towards the user; pushed away is up.
    return {Axis(controller.stickX), Axis(-controller.stickY)};
}

bool WebXrXrInput::IsControllerInUse(XrSide side) const {
    return state.controllers[SideIndex(side)].connected > 0.0F;
}

std::optional<Pose> WebXrXrInput::GetHandPointerPose(XrSide side) const {
    const WebXrHandData& hand = state.hands[SideIndex(side)];
    // Unlike GetControllerPose, this does not fall back to the last known pose: losing the hand
    // shows at once as no value.
    if (hand.tracked <= 0.0F) {
        return std::nullopt;
    }
    return FromWebXr(hand.aim);
}

bool WebXrXrInput::IsHandPinching(XrSide side) const {
    const WebXrHandData& hand = state.hands[SideIndex(side)];
    // This check has to come first: joints that were never written all sit at the origin, so the
    // fingertips would be 0 apart and read as a pinch.
    if (hand.tracked <= 0.0F) {
        return false;
    }
    // The comparison is strict: tips 0.015 apart pinch, tips exactly 0.02 apart do not. Both
    // points are mirrored alike, so the conversion leaves their distance unchanged.
    return Vec3::Distance(FromWebXr(hand.joints[thumbTip]).position,
                          FromWebXr(hand.joints[indexTip]).position) < PINCH_DISTANCE;
}

std::vector<Pose> WebXrXrInput::GetHandBones(XrSide side) const {
    const WebXrHandData& hand = state.hands[SideIndex(side)];
    // The result is either empty or holds one pose for every bone, never a partly filled hand.
    if (hand.tracked <= 0.0F) {
        return {};
    }
    return HandBonesFromWebXrJoints(hand);
}

}  // namespace platform
