#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/xr/XrInput.h"

namespace platform {

/// XR input driven by code or by a session file: setters change the scripted state, which the
/// queries report from the next refresh on. Starts with the head at (0, 1.6, 0) looking along +z,
/// the controllers at (-0.2, 1.3, 0.35) and (0.2, 1.3, 0.35) looking along +z and both in use, no
/// hand tracked, nothing pressed, and a 3 m x 3 m square play area at height 0 around the origin.
/// Both refreshes take the whole scripted state.
class ScriptedXrInput final : public XrInput {
public:
    ScriptedXrInput();

    void RefreshFrame() override { current = script; }
    void RefreshFixed() override { current = script; }

    [[nodiscard]] bool IsButtonHeld(XrButton button) const override;
    [[nodiscard]] float GetTrigger(XrSide side) const override { return current.triggers[SideIndex(side)]; }
    [[nodiscard]] float GetGrip(XrSide side) const override { return current.grips[SideIndex(side)]; }
    [[nodiscard]] Vec2 GetThumbstick(XrSide side) const override;
    [[nodiscard]] Pose GetHeadPose() const override { return current.head; }
    [[nodiscard]] Pose GetControllerPose(XrSide side) const override {
        return current.controllers[SideIndex(side)];
    }
    [[nodiscard]] bool IsControllerInUse(XrSide side) const override {
        return current.inUse[SideIndex(side)];
    }
    [[nodiscard]] std::optional<Pose> GetHandPointerPose(XrSide side) const override {
        return current.handPointers[SideIndex(side)];
    }
    [[nodiscard]] bool IsHandPinching(XrSide side) const override {
        return current.pinching[SideIndex(side)];
    }
    [[nodiscard]] std::vector<Pose> GetHandBones(XrSide side) const override {
        return current.handBones[SideIndex(side)];
    }
    [[nodiscard]] std::vector<Vec3> GetPlayAreaOutline() const override { return current.playArea; }

    // Scripted state. Values outside their range are clamped; non-finite values are ignored.
    void SetButtonHeld(XrButton button, bool held) { script.buttons[ButtonIndex(button)] = held; }
    void SetTrigger(XrSide side, float value);
    void SetGrip(XrSide side, float value);
    void SetThumbstick(XrSide side, Vec2 value);
    void SetHeadPose(const Pose& pose) { script.head = pose; }
    void SetControllerPose(XrSide side, const Pose& pose) { script.controllers[SideIndex(side)] = pose; }
    void SetControllerInUse(XrSide side, bool inUse) { script.inUse[SideIndex(side)] = inUse; }
    void SetHandPointerPose(XrSide side, const std::optional<Pose>& pose) {
        script.handPointers[SideIndex(side)] = pose;
    }
    void SetHandPinching(XrSide side, bool pinching) { script.pinching[SideIndex(side)] = pinching; }
    /// Any number of bones is kept as given (a full hand has XR_HAND_BONE_COUNT); empty: not tracked.
    void SetHandBones(XrSide side, std::vector<Pose> bones) {
        script.handBones[SideIndex(side)] = std::move(bones);
    }
    /// A tracked open hand at `wrist`: its full skeleton, and a valid pointer pose at the index
    /// knuckle pointing along the wrist's forward axis.
    void SetHandTracked(XrSide side, const Pose& wrist);
    /// No skeleton, no pointer pose, no pinch.
    void SetHandUntracked(XrSide side);
    void SetPlayAreaOutline(std::vector<Vec3> outline) { script.playArea = std::move(outline); }

    /// The controller tip's offset in the controller's own axes (x right, y up, z forward), metres;
    /// the device's tip offset, used by PlaceTip.
    void SetControllerTipOffset(const Vec3& offset) { tipOffset = offset; }
    [[nodiscard]] const Vec3& GetControllerTipOffset() const { return tipOffset; }

    /// Turns the controller about its position so that its forward ray passes through `worldPoint`.
    /// A point at the controller's position leaves the rotation as it is.
    void Aim(XrSide side, const Vec3& worldPoint);
    /// Moves the controller, keeping its rotation, so that its tip (position + rotation * tip offset)
    /// is at `worldPoint`.
    void PlaceTip(XrSide side, const Vec3& worldPoint);

    /// The scripted state, as the next refresh will take it.
    [[nodiscard]] const Pose& GetScriptedHeadPose() const { return script.head; }
    [[nodiscard]] const Pose& GetScriptedControllerPose(XrSide side) const {
        return script.controllers[SideIndex(side)];
    }

private:
    struct State {
        std::array<bool, XR_BUTTON_COUNT> buttons{};
        std::array<float, 2> triggers{};  ///< 0..1
        std::array<float, 2> grips{};     ///< 0..1
        std::array<Vec2, 2> sticks{};     ///< Each axis -1..1.
        Pose head;
        std::array<Pose, 2> controllers;
        std::array<bool, 2> inUse{true, true};
        std::array<std::optional<Pose>, 2> handPointers;
        std::array<bool, 2> pinching{};
        std::array<std::vector<Pose>, 2> handBones;
        std::vector<Vec3> playArea;
    };

    State script;   // what the setters change
    State current;  // what the queries report
    Vec3 tipOffset;
};

}  // namespace platform
