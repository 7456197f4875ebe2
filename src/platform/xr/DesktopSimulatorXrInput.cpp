/*
 * Turns mouse and keyboard state into a head pose, two controller poses and button, trigger, grip
 * and stick values. SetInputState gathers input in `pending`, and RefreshFrame then consumes it in
 * a fixed order: ApplyMovement integrates it into heading, aim offsets, reach and head position,
 * UpdatePoses derives the poses from those, and UpdateControls maps held keys to controls. The
 * queries read only the stored results, so new input shows after the next RefreshFrame. The
 * constructor and SetHead also call UpdatePoses, so poses are current without a refresh.
 */
#include "platform/xr/DesktopSimulatorXrInput.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr float PLAY_AREA_HALF_SIZE = 1.5F;  ///< Half the side of the square play area, metres.

// Display text only: the bindings themselves are coded in ApplyMovement and UpdateControls, so a
// changed key needs its line edited here too. Static storage keeps the span from GetControls
// valid.
constexpr std::array<DesktopSimulatorXrInput::Control, 20> CONTROLS{{
    {"Mouse", "Look around (aims at the menu while it is shown)"},
    {"Alt + mouse", "Aim the pointing controller about the view"},
    {"R", "Centre the aim, pull the controller back"},
    {"Wheel", "Reach the pointing controller out / in"},
    {"W A S D", "Walk"},
    {"Q / E", "Crouch / rise"},
    {"Shift", "Move faster"},
    {"Space or 1", "A button"},
    {"2", "B button"},
    {"3", "X button"},
    {"4", "Y button"},
    {"M", "Menu button"},
    {"Left mouse", "Right index trigger; clicks the control the ray points at"},
    {"Right mouse", "Left index trigger"},
    {"G or middle mouse", "Right grip (G opens and closes the menu)"},
    {"F", "Left grip"},
    {"Arrow keys", "Left thumbstick"},
    {"I J K L", "Right thumbstick"},
    {"Z / C", "Left / right thumbstick click"},
    {"V", "Both thumbstick clicks"},
}};

// Opposite keys held together cancel to 0.
float Axis(bool positive, bool negative) {
    return (positive ? 1.0F : 0.0F) - (negative ? 1.0F : 0.0F);
}

/// A stick deflection from four keys, no longer than 1 on the diagonals.
Vec2 Stick(const DesktopInputState& input, DesktopKey up, DesktopKey down, DesktopKey left,
           DesktopKey right) {
    Vec2 value{Axis(input.IsHeld(right), input.IsHeld(left)), Axis(input.IsHeld(up), input.IsHeld(down))};
    const float length = value.Length();
    // Up and right give (1, 1) of length 1.41, scaled to about (0.71, 0.71). With no key held the
    // length is 0 and the division is skipped.
    return length > 1.0F ? value * (1.0F / length) : value;
}

float Held(bool held) {
    return held ? 1.0F : 0.0F;
}

}  // namespace

DesktopSimulatorXrInput::DesktopSimulatorXrInput() {
    const float h = PLAY_AREA_HALF_SIZE;
    playArea = {{-h, 0.0F, -h}, {-h, 0.0F, h}, {h, 0.0F, h}, {h, 0.0F, -h}};
    UpdatePoses();
}

std::span<const DesktopSimulatorXrInput::Control> DesktopSimulatorXrInput::GetControls() {
    return CONTROLS;
}

void DesktopSimulatorXrInput::SetInputState(const DesktopInputState& state) {
    // The unapplied movements are saved before the assignment below overwrites them; held keys and
    // buttons simply take the newest state.
    const Vec2 mouse = pending.mouseDelta;
    const float scroll = pending.scroll;
    const float seconds = pending.deltaSeconds;
    pending = state;
    pending.mouseDelta = mouse;
    // One non-finite axis drops the whole delta, so the sum can't be poisoned by a NaN.
    if (std::isfinite(state.mouseDelta.x) && std::isfinite(state.mouseDelta.y)) {
        pending.mouseDelta = mouse + state.mouseDelta;
    }
    pending.scroll = scroll + (std::isfinite(state.scroll) ? state.scroll : 0.0F);
    pending.deltaSeconds =
        seconds + (std::isfinite(state.deltaSeconds) ? std::max(state.deltaSeconds, 0.0F) : 0.0F);
}

// The position is taken as given; its height is clamped only by the next ApplyMovement.
void DesktopSimulatorXrInput::SetHead(const Vec3& position, float yawDegrees, float pitchDegrees) {
    headPosition = position;
    yaw = std::isfinite(yawDegrees) ? yawDegrees : 0.0F;
    pitch = std::isfinite(pitchDegrees) ? std::clamp(pitchDegrees, -maxPitch, maxPitch) : 0.0F;
    aimYaw = 0.0F;
    aimPitch = 0.0F;
    reach = 0.0F;
    UpdatePoses();
}

void DesktopSimulatorXrInput::RefreshFrame() {
    ApplyMovement(pending);
    UpdatePoses();
    UpdateControls(pending);
    // Movements are applied once; held keys and buttons stay until the next state replaces them.
    pending.mouseDelta = {};
    pending.scroll = 0.0F;
    pending.deltaSeconds = 0.0F;
}

void DesktopSimulatorXrInput::ApplyMovement(const DesktopInputState& input) {
    const float turnX = input.mouseDelta.x * lookSensitivity;
    // No sign change is needed: mouse y grows downwards and positive pitch looks down. 100 pixels
    // at 0.15 turn 15 degrees.
    const float turnY = input.mouseDelta.y * lookSensitivity;
    // Acts only on the refresh where `freeAim` goes off. Letting go of Alt does not recentre, so
    // that offset stays until R, SetHead or the end of a free aim.
    if (wasFreeAim && !freeAim) {
        // The aim moved about the menu goes back to the gaze when the menu goes.
        aimYaw = 0.0F;
        aimPitch = 0.0F;
    }
    wasFreeAim = freeAim;
    if (freeAim || input.IsHeld(DesktopKey::leftAlt)) {
        aimYaw = std::clamp(aimYaw + turnX, -maxAimOffset, maxAimOffset);
        aimPitch = std::clamp(aimPitch + turnY, -maxAimOffset, maxAimOffset);
    } else {
        // Wrapping keeps the angle small and so precise: 350 + 20 becomes 10. The sign is kept, so
        // yaw may be negative.
        yaw = std::fmod(yaw + turnX, 360.0F);
        pitch = std::clamp(pitch + turnY, -maxPitch, maxPitch);
    }
    // Comes after the mouse step, so R also cancels this frame's aim movement, but before the
    // wheel step, which then counts from 0.
    if (input.IsHeld(DesktopKey::r)) {
        aimYaw = 0.0F;
        aimPitch = 0.0F;
        reach = 0.0F;
    }
    reach = std::clamp(reach + input.scroll * reachPerStep, 0.0F, maxReach);

    // A one-second stall counts as 0.25 s, a walk of 0.35 m at 1.4 m/s.
    const float seconds = std::min(input.deltaSeconds, maxFrameSeconds);
    const float speed = moveSpeed * (input.IsHeld(DesktopKey::leftShift) ? fastMoveFactor : 1.0F);
    // Uses yaw without pitch, so looking up or down neither slows the walk nor changes the height.
    const Quat heading = Quat::AngleAxis(yaw, Vec3::Up());
    const Vec3 walk = heading * Vec3{Axis(input.IsHeld(DesktopKey::d), input.IsHeld(DesktopKey::a)), 0.0F,
                                     Axis(input.IsHeld(DesktopKey::w), input.IsHeld(DesktopKey::s))};
    // Normalizing keeps a diagonal walk at the same speed as a straight one.
    headPosition += walk.Normalized() * (speed * seconds);
    const float climb = Axis(input.IsHeld(DesktopKey::e), input.IsHeld(DesktopKey::q));
    headPosition.y = std::clamp(headPosition.y + climb * climbSpeed * seconds, minHeadHeight, maxHeadHeight);
}

void DesktopSimulatorXrInput::UpdatePoses() {
    head.position = headPosition;
    // Pitch is applied first, about the head's own right axis, then yaw about the vertical; the
    // other order would tilt the horizon.
    head.rotation = Quat::AngleAxis(yaw, Vec3::Up()) * Quat::AngleAxis(pitch, Vec3::Right());

    const Quat aim =
        head.rotation * Quat::AngleAxis(aimYaw, Vec3::Up()) * Quat::AngleAxis(aimPitch, Vec3::Right());
    if (aimDepth) {
        if (const std::optional<float> depth = aimDepth(head.position, aim.Forward())) {
            // The answer replaces `aimDistance` itself, so a later update without an answer keeps
            // the last depth.
            aimDistance = *depth;
        }
    }
    aimPoint = head.position + aim.Forward() * aimDistance;

    const std::size_t pointing = SideIndex(pointingSide);
    for (std::size_t side = 0; side < controllers.size(); ++side) {
        const Vec3 held = head.TransformPoint(controllerOffsets[side]);
        if (side != pointing) {
            controllers[side] = {held, head.rotation};
            continue;
        }
        // Aims from the controller, not the eye, so the two lines meet at the aim point. From the
        // starting pose, (0.2, 1.3, 0.35) towards (0, 1.6, 3) gives (-0.2, 0.3, 2.65) before
        // normalizing.
        Vec3 forward = (aimPoint - held).Normalized();
        // With the aim point exactly at the controller there is no direction to take, so the aim's
        // own is used.
        if (forward == Vec3::Zero()) {
            forward = aim.Forward();
        }
        controllers[side] = {held + forward * reach, Quat::LookRotation(forward, head.Up())};
        if (tipTarget.has_value()) {
            // Touching: the controller keeps its turn and moves so that its tip is on the spot.
            const Quat turn = controllers[side].rotation;
            // Solves tip = position + turn * tipOffset for the position, which discards the reach
            // while a target is set.
            controllers[side].position = *tipTarget - turn * tipOffset;
        }
    }
}

void DesktopSimulatorXrInput::UpdateControls(const DesktopInputState& input) {
    const bool bothClicks = input.IsHeld(DesktopKey::v);
    // T touches: the tip is put on the spot (tipTarget) and A pressed there.
    buttons[ButtonIndex(XrButton::one)] =
        input.IsHeld(DesktopKey::space) || input.IsHeld(DesktopKey::digit1) || input.IsHeld(DesktopKey::t);
    buttons[ButtonIndex(XrButton::two)] = input.IsHeld(DesktopKey::digit2);
    buttons[ButtonIndex(XrButton::three)] = input.IsHeld(DesktopKey::digit3);
    buttons[ButtonIndex(XrButton::four)] = input.IsHeld(DesktopKey::digit4);
    buttons[ButtonIndex(XrButton::start)] = input.IsHeld(DesktopKey::m);
    buttons[ButtonIndex(XrButton::leftStickClick)] = bothClicks || input.IsHeld(DesktopKey::z);
    buttons[ButtonIndex(XrButton::rightStickClick)] = bothClicks || input.IsHeld(DesktopKey::c);

    // Mouse buttons are tied to fixed sides; changing `pointingSide` does not swap them.
    triggers[SideIndex(XrSide::right)] = Held(input.IsHeld(DesktopMouseButton::left));
    triggers[SideIndex(XrSide::left)] = Held(input.IsHeld(DesktopMouseButton::right));
    grips[SideIndex(XrSide::right)] =
        Held(input.IsHeld(DesktopKey::g) || input.IsHeld(DesktopMouseButton::middle));
    grips[SideIndex(XrSide::left)] = Held(input.IsHeld(DesktopKey::f));

    sticks[SideIndex(XrSide::left)] = Stick(input, DesktopKey::arrowUp, DesktopKey::arrowDown,
                                            DesktopKey::arrowLeft, DesktopKey::arrowRight);
    sticks[SideIndex(XrSide::right)] =
        Stick(input, DesktopKey::i, DesktopKey::k, DesktopKey::j, DesktopKey::l);
}

}  // namespace platform
