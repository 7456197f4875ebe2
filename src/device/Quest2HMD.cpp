/*
 * Implements the device interface on top of an XR rig, reading controller poses from scene nodes
 * and buttons and axes from the rig's input. Update and FixedUpdate refresh the rig, and the
 * queries read whatever state it then holds. Hand pointing goes through GetHandRay and controller
 * pointing through ActiveController, so drawing and casting share the same origin and direction.
 * One line renderer serves both hand and controller rays, so the last draw call determines what is
 * seen. Missing parts lead to neutral results such as no hit, false or zero.
 */
#include "device/Quest2HMD.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"
#include "platform/xr/XrHandBone.h"

namespace roomevac {
namespace {

constexpr std::size_t INDEX_LAST_JOINT = platform::BoneIndex(platform::XrHandBone::index3);
constexpr std::size_t INDEX_TIP = platform::BoneIndex(platform::XrHandBone::indexTip);
// Below this length a finger segment has no usable direction, and dividing by it would blow up
// rounding errors or divide by zero.
constexpr float MIN_FINGER_SEGMENT = 0.00001F;

// Marks the absence of a ray. Callers recognise it by an infinite origin.x, so a real ray must
// have a finite origin.
const Quest2HMD::HandRay NO_HAND_RAY{platform::Vec3::NoHit(), platform::Vec3::NoHit()};

/// The value pressed further; ties go to the right hand.
float Further(float left, float right) {
    // Magnitudes are compared but the original value is returned: 0.7 and 0.4 give 0.7, while 0.5
    // and 0.5 give the right hand's value.
    return std::abs(left) > std::abs(right) ? left : right;
}

}  // namespace

void Quest2HMD::Start() {
    // The skeletons are looked up once and kept, so a hand assigned after this step has no
    // skeleton for the custom ray or the fingertip query.
    if (platform::XrHand* hand = leftHand.Get()) {
        leftHandSkeleton = hand->GetComponent<platform::XrHandSkeleton>();
    }
    if (platform::XrHand* hand = rightHand.Get()) {
        rightHandSkeleton = hand->GetComponent<platform::XrHandSkeleton>();
    }
    // The ray always has its two points, so that its end point can be moved.
    if (platform::LineRenderer* line = ray.Get(); line != nullptr && line->GetPositionCount() < 2) {
        line->SetPositionCount(2);
    }
}

void Quest2HMD::Update() {
    if (platform::XrRig* rig = xrRig.Get()) {
        // The rig is refreshed before the tip marker is placed, so the marker uses the state left
        // by this frame's refresh.
        rig->RefreshFrame();
    }
    switch (visualizeControllerTip) {
        case noneLeftRightEnum::right:
            ShowControllerTipVisualizer(RIGHT_CONTROLLER);
            break;
        case noneLeftRightEnum::left:
            ShowControllerTipVisualizer(LEFT_CONTROLLER);
            break;
        case noneLeftRightEnum::none:
            // The marker is switched off in every frame, so changing the setting to none at run
            // time takes effect at the next update.
            if (platform::Node* marker = controllerTipVisualizer.Get()) {
                marker->SetActive(false);
            }
            break;
    }
}

void Quest2HMD::FixedUpdate() {
    if (platform::XrRig* rig = xrRig.Get()) {
        rig->RefreshFixed();
    }
}

const platform::XrInput* Quest2HMD::Input() const {
    const platform::XrRig* rig = xrRig.Get();
    // Null covers both a missing rig and a rig without input; each query that uses this turns it
    // into a released button or a zero axis.
    return rig != nullptr ? rig->input.get() : nullptr;
}

platform::Node* Quest2HMD::ActiveController(bool controller) const {
    platform::Node* node = controller ? rightController.Get() : leftController.Get();
    // A controller whose node, or a parent of it, is inactive counts as absent, which stops
    // drawing, casting and tip queries alike.
    return node != nullptr && node->IsActiveInHierarchy() ? node : nullptr;
}

// Hands.

Quest2HMD::HandRay Quest2HMD::GetHandRayDataBuiltIn(bool hand) const {
    const platform::XrHand* component = hand ? rightHand.Get() : leftHand.Get();
    if (component == nullptr) {
        return NO_HAND_RAY;
    }
    const std::optional<platform::Pose> pose = component->GetPointerPose();
    // A hand without a pointer pose at the moment is treated like a missing hand, so the ray
    // disappears instead of freezing at an old pose.
    if (!pose) {
        return NO_HAND_RAY;
    }
    return {pose->position, pose->Forward()};
}

Quest2HMD::HandRay Quest2HMD::GetHandRayDataCustom(bool hand) const {
    const platform::XrHandSkeleton* skeleton = hand ? rightHandSkeleton.Get() : leftHandSkeleton.Get();
    if (skeleton == nullptr) {
        return NO_HAND_RAY;
    }
    const std::vector<platform::Pose> bones = skeleton->GetBones();
    // Up to 20 bones: not initialised yet, or the hand is not tracked.
    if (bones.size() <= INDEX_TIP) {
        return NO_HAND_RAY;
    }
    const platform::Vec3 tip = bones[INDEX_TIP].position;
    const platform::Vec3 segment = tip - bones[INDEX_LAST_JOINT].position;
    const float length = segment.Length();
    // The difference is scaled to unit length so that DrawHandRay's length stays in metres: a
    // segment of 0.02 m is divided by 0.02. If tip and joint coincide, the direction is zero and
    // the drawn ray shrinks to a point.
    const platform::Vec3 direction = length > MIN_FINGER_SEGMENT ? segment / length : platform::Vec3::Zero();
    // From the fingertip along the finger's outermost segment.
    return {tip, direction};
}

Quest2HMD::HandRay Quest2HMD::GetHandRay(bool hand) const {
    return useCustomHandRay ? GetHandRayDataCustom(hand) : GetHandRayDataBuiltIn(hand);
}

void Quest2HMD::DrawHandRay(bool hand, float length) {
    platform::LineRenderer* line = ray.Get();
    if (line == nullptr) {
        return;
    }
    const auto [origin, direction] = GetHandRay(hand);
    // The check must come before the end point is computed, since arithmetic on the infinite
    // marker gives no drawable position.
    if (std::isinf(origin.x)) {
        line->SetEnabled(false);
        return;
    }
    line->SetPositions({origin, origin + direction * length});
    line->SetEnabled(true);
}

platform::Vec3 Quest2HMD::GetFloorPointerPosHand(bool hand, int layerMask) {
    const auto [origin, direction] = GetHandRay(hand);
    if (std::isinf(origin.x)) {
        return platform::Vec3::NoHit();
    }
    const auto hit =
        platform::Physics::Raycast(GetScene(), origin, direction, static_cast<std::uint32_t>(layerMask));
    return hit ? hit->point : platform::Vec3::NoHit();
}

bool Quest2HMD::IsUserPinching(bool hand) {
    const platform::XrHand* component = hand ? rightHand.Get() : leftHand.Get();
    return component != nullptr && component->IsPinching();
}

platform::Vec3 Quest2HMD::GetIndexTipPosition(bool hand) {
    // The skeleton, whatever useCustomHandRay says.
    const platform::XrHandSkeleton* skeleton = hand ? rightHandSkeleton.Get() : leftHandSkeleton.Get();
    if (skeleton == nullptr) {
        return platform::Vec3::NoHit();
    }
    const std::vector<platform::Pose> bones = skeleton->GetBones();
    // Index INDEX_TIP must exist, so the list needs at least one entry more than that number; a
    // shorter list means no fingertip.
    return bones.size() > INDEX_TIP ? bones[INDEX_TIP].position : platform::Vec3::NoHit();
}

// Controller ray and pointing.

void Quest2HMD::DrawControllerRay(bool controller, float length) {
    platform::LineRenderer* line = ray.Get();
    if (line == nullptr) {
        return;
    }
    const platform::Node* node = ActiveController(controller);
    if (node == nullptr) {
        // The points stay as they were.
        line->SetEnabled(false);
        return;
    }
    // Drawn every frame: set the two points in place rather than building a new list.
    const platform::Vec3 origin = node->GetPosition();
    if (line->GetPositionCount() != 2) {
        line->SetPositionCount(2);
    }
    line->SetPosition(0, origin);
    // The end point is rewritten at full length on every call, so a shortened ray needs
    // SetControllerRayEndPoint again after each draw.
    line->SetPosition(1, origin + node->Forward() * length);
    line->SetEnabled(true);
}

void Quest2HMD::SetControllerRayEndPoint(platform::Vec3 point) {
    if (platform::LineRenderer* line = ray.Get()) {
        // The second point must exist before index 1 is written. Visibility is left alone, so
        // moving the end of a hidden ray does not show it.
        if (line->GetPositionCount() < 2) {
            line->SetPositionCount(2);
        }
        line->SetPosition(1, point);
    }
}

void Quest2HMD::HideControllerRay() {
    if (platform::LineRenderer* line = ray.Get()) {
        line->SetEnabled(false);
    }
}

// This is the single place where a controller ray is cast; the other hit queries delegate to it,
// so pointing and picking cannot disagree for the same mask.
HMD::RayHit Quest2HMD::GetFloorPointerHitController(bool controller, int layerMask) {
    const platform::Node* node = ActiveController(controller);
    if (node == nullptr) {
        return std::nullopt;
    }
    return platform::Physics::Raycast(GetScene(), node->GetPosition(), node->Forward(),
                                      static_cast<std::uint32_t>(layerMask));
}

HMD::RayHit Quest2HMD::GetControllerRaycastHit(bool controller, int layerMask) {
    return GetFloorPointerHitController(controller, layerMask);
}

platform::Vec3 Quest2HMD::GetFloorPointerPosController(bool controller, int layerMask) {
    const RayHit hit = GetFloorPointerHitController(controller, layerMask);
    return hit ? hit->point : platform::Vec3::NoHit();
}

platform::Node* Quest2HMD::GetTransformHitByRay(bool controller, int layerMask) {
    const RayHit hit = GetControllerRaycastHit(controller, layerMask);
    return hit ? hit->node : nullptr;
}

platform::Vec3 Quest2HMD::GetControllerTipPosition(bool controller) {
    const platform::Node* node = ActiveController(controller);
    if (node == nullptr) {
        return platform::Vec3::NoHit();
    }
    // Unit axes: the node's scale plays no part.
    return node->GetPosition() + node->Right() * controllerTipOffset.x + node->Up() * controllerTipOffset.y +
           node->Forward() * controllerTipOffset.z;
}

void Quest2HMD::ShowControllerTipVisualizer(bool controller) {
    platform::Node* marker = controllerTipVisualizer.Get();
    if (marker == nullptr) {
        return;
    }
    const platform::Vec3 tip = GetControllerTipPosition(controller);
    // Without an active controller the marker is hidden rather than left at its last position or
    // moved to infinity.
    if (tip.IsNoHit()) {
        marker->SetActive(false);
        return;
    }
    marker->SetPosition(tip);
    marker->SetActive(true);
}

// Buttons and axes.

bool Quest2HMD::GetButtonReleased(platform::XrButton button) const {
    const platform::XrInput* input = Input();
    // True for as long as the button is down, despite the method's name, so callers need a
    // cooldown to avoid repeated actions.
    return input != nullptr && input->IsButtonHeld(button);
}

bool Quest2HMD::GetPrimaryButtonReleased() {
    // Either controller's button counts, and the result does not say which hand pressed it.
    return GetButtonReleased(platform::XrButton::one) || GetButtonReleased(platform::XrButton::three);
}

bool Quest2HMD::GetSecondaryButtonReleased() {
    return GetButtonReleased(platform::XrButton::two) || GetButtonReleased(platform::XrButton::four);
}

bool Quest2HMD::GetOptionButtonReleased() {
    return GetButtonReleased(platform::XrButton::start);
}

bool Quest2HMD::GetLeftJoystickPressedDown() {
    return GetButtonReleased(platform::XrButton::leftStickClick);
}

bool Quest2HMD::GetRightJoystickPressedDown() {
    return GetButtonReleased(platform::XrButton::rightStickClick);
}

platform::Vec2 Quest2HMD::GetLeftJoystickInput() {
    const platform::XrInput* input = Input();
    return input != nullptr ? input->GetThumbstick(platform::XrSide::left) : platform::Vec2{};
}

platform::Vec2 Quest2HMD::GetRightJoystickInput() {
    const platform::XrInput* input = Input();
    return input != nullptr ? input->GetThumbstick(platform::XrSide::right) : platform::Vec2{};
}

float Quest2HMD::GetLeftTriggerInput() {
    const platform::XrInput* input = Input();
    return input != nullptr ? input->GetTrigger(platform::XrSide::left) : 0.0F;
}

float Quest2HMD::GetRightTriggerInput() {
    const platform::XrInput* input = Input();
    return input != nullptr ? input->GetTrigger(platform::XrSide::right) : 0.0F;
}

float Quest2HMD::GetTriggerInput() {
    // Only the larger value is returned; a caller that needs to know the hand has to read both
    // triggers itself.
    return Further(GetLeftTriggerInput(), GetRightTriggerInput());
}

float Quest2HMD::GetGrabInput() {
    const platform::XrInput* input = Input();
    if (input == nullptr) {
        return 0.0F;
    }
    return Further(input->GetGrip(platform::XrSide::left), input->GetGrip(platform::XrSide::right));
}

// Play area.

float Quest2HMD::GetFloorY() {
    const platform::XrInput* input = Input();
    if (input == nullptr) {
        return 0.0F;
    }
    const std::vector<platform::Vec3> outline = input->GetPlayAreaOutline();
    // The first outline point stands for the whole floor, and an empty outline falls back to 0.
    return outline.empty() ? 0.0F : outline.front().y;
}

}  // namespace roomevac
