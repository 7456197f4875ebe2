/*
 * Keeps two copies of the XR state: setters write `script`, queries read `current`, and a refresh
 * copies the first over the second. A change therefore stays invisible to queries until the next
 * refresh, while Aim and PlaceTip work at once on the scripted controller pose.
 */
#include "platform/xr/ScriptedXrInput.h"

#include <algorithm>
#include <cmath>

#include "platform/xr/XrHandBone.h"

namespace platform {
namespace {

constexpr float PLAY_AREA_HALF_SIZE = 1.5F;  ///< Half the side of the default square play area, metres.

// A NaN or infinity leaves the old value; 1.7 for a trigger becomes 1. The test comes first
// because std::clamp would pass a NaN through.
void AssignClamped(float& target, float value, float low, float high) {
    if (std::isfinite(value)) {
        target = std::clamp(value, low, high);
    }
}

}  // namespace

ScriptedXrInput::ScriptedXrInput() {
    script.head.position = {0.0F, 1.6F, 0.0F};
    script.controllers[SideIndex(XrSide::left)].position = {-0.2F, 1.3F, 0.35F};
    script.controllers[SideIndex(XrSide::right)].position = {0.2F, 1.3F, 0.35F};
    const float h = PLAY_AREA_HALF_SIZE;
    script.playArea = {{-h, 0.0F, -h}, {-h, 0.0F, h}, {h, 0.0F, h}, {h, 0.0F, -h}};
    // Lets queries made before the first refresh report the starting state.
    current = script;
}

bool ScriptedXrInput::IsButtonHeld(XrButton button) const {
    // The script keeps the button held while its controller is out of use, so it shows again once
    // the controller is back in use.
    return current.buttons[ButtonIndex(button)] && current.inUse[SideIndex(SideOf(button))];
}

Vec2 ScriptedXrInput::GetThumbstick(XrSide side) const {
    return current.inUse[SideIndex(side)] ? current.sticks[SideIndex(side)] : Vec2{};
}

void ScriptedXrInput::SetTrigger(XrSide side, float value) {
    AssignClamped(script.triggers[SideIndex(side)], value, 0.0F, 1.0F);
}

void ScriptedXrInput::SetGrip(XrSide side, float value) {
    AssignClamped(script.grips[SideIndex(side)], value, 0.0F, 1.0F);
}

void ScriptedXrInput::SetThumbstick(XrSide side, Vec2 value) {
    Vec2& stick = script.sticks[SideIndex(side)];
    AssignClamped(stick.x, value.x, -1.0F, 1.0F);
    AssignClamped(stick.y, value.y, -1.0F, 1.0F);
}

void ScriptedXrInput::SetHandTracked(XrSide side, const Pose& wrist) {
    const std::size_t i = SideIndex(side);
    script.handBones[i] = OpenHandBonePoses(side, wrist);
    // Reads the bones set just above, so the two assignments must stay in this order.
    script.handPointers[i] =
        Pose{script.handBones[i][BoneIndex(XrHandBone::index1)].position, wrist.rotation};
}

void ScriptedXrInput::SetHandUntracked(XrSide side) {
    const std::size_t i = SideIndex(side);
    script.handBones[i].clear();
    script.handPointers[i].reset();
    script.pinching[i] = false;
}

void ScriptedXrInput::Aim(XrSide side, const Vec3& worldPoint) {
    Pose& pose = script.controllers[SideIndex(side)];
    const Vec3 direction = (worldPoint - pose.position).Normalized();
    // A zero direction has no rotation to look along, so the old one stays.
    if (direction.SqrLength() > 0.0F) {
        pose.rotation = Quat::LookRotation(direction);
    }
}

void ScriptedXrInput::PlaceTip(XrSide side, const Vec3& worldPoint) {
    if (!std::isfinite(worldPoint.x) || !std::isfinite(worldPoint.y) || !std::isfinite(worldPoint.z)) {
        return;
    }
    Pose& pose = script.controllers[SideIndex(side)];
    // Solves position + rotation * offset = point: without rotation, offset (0, 0, 0.1) and point
    // (0, 1, 1) give position (0, 1, 0.9). Turning the controller afterwards moves the tip away
    // again.
    pose.position = worldPoint - pose.rotation * tipOffset;
}

}  // namespace platform
