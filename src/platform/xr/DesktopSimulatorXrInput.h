#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/xr/DesktopInputState.h"
#include "platform/xr/XrInput.h"

namespace platform {

/// XR input simulated with mouse and keyboard. The mouse turns the head; the pointing controller is
/// held in front of the head, below and to its side, and aims at the point `aimDistance` metres
/// along the gaze, so its ray crosses the screen centre there; with Alt held (or `freeAim` set) the
/// mouse moves that aim point about the view instead of the head. While `tipTarget` is set the
/// pointing controller's tip is held on that spot (a touch; T also presses A). The other controller
/// is held still in front of the head.
/// WASD walk, Q/E crouch and rise, the wheel reaches the pointing controller out along its ray, and
/// keys and mouse buttons press the controller buttons, triggers, grips and thumbsticks (see
/// GetControls). Both controllers are always in use; no hand is tracked. The head starts at
/// (0, 1.6, 0) looking along +z with the controllers about (±0.2, 1.3, 0.35).
///
/// The window hands its state over with SetInputState each frame; RefreshFrame applies it, so the
/// queries report the state as of the last frame refresh (a fixed-step refresh keeps it).
class DesktopSimulatorXrInput final : public XrInput {
public:
    /// One line of the controls list: the keys and what they do.
    struct Control {
        std::string_view keys;
        std::string_view action;
    };

    float lookSensitivity = 0.15F;  ///< Head turn per pixel of mouse movement, degrees. [Limit: >= 0]
    float maxPitch = 85.0F;         ///< Furthest the head looks up or down, degrees. [Limit: 0..89]
    float maxAimOffset = 50.0F;     ///< Furthest the free aim turns from the gaze, degrees. [Limit: 0..89]
    float moveSpeed = 1.4F;         ///< Walking speed, metres per second. [Limit: >= 0]
    float fastMoveFactor = 3.0F;    ///< Speed factor while Shift is held. [Limit: >= 0]
    float climbSpeed = 0.8F;        ///< Crouching and rising speed, metres per second. [Limit: >= 0]
    float minHeadHeight = 0.3F;     ///< Lowest head height, metres.
    float maxHeadHeight = 2.4F;     ///< Highest head height, metres. [Limit: >= minHeadHeight]
    float aimDistance =
        3.0F;  ///< Distance along the aim at which the pointing ray crosses it, metres. [Limit: > 0]
    float reachPerStep = 0.05F;  ///< Reach change per wheel step, metres. [Limit: >= 0]
    float maxReach =
        1.5F;  ///< Furthest reach of the pointing controller along its ray, metres. [Limit: >= 0]
    float maxFrameSeconds =
        0.25F;  ///< Longest frame time applied to movement; a stall moves no further. [Limit: > 0]
    XrSide pointingSide = XrSide::right;  ///< The controller that the mouse aims.
    /// The mouse moves the aim about the view as with Alt held (the menu is operated so).
    bool freeAim = false;
    /// How far along the aim (from the eye, a unit direction) the pointing ray is to cross it, metres;
    /// asked whenever the poses are updated, so the ray meets the aim at what the eye sees there in the
    /// same frame. None, or no answer: `aimDistance`.
    std::function<std::optional<float>(const Vec3& eye, const Vec3& direction)> aimDepth;
    /// Where the pointing controller's tip is held instead of following the aim (a touch); none: free.
    std::optional<Vec3> tipTarget;
    /// The controller tip in the controller's own axes, metres.
    Vec3 tipOffset{0.0F, -0.01F, 0.06F};
    /// Where each controller is held in the head's own axes (x right, y up, z forward), metres.
    std::array<Vec3, 2> controllerOffsets{Vec3{-0.2F, -0.3F, 0.35F}, Vec3{0.2F, -0.3F, 0.35F}};

    DesktopSimulatorXrInput();

    /// The controls, in the order an overlay lists them.
    [[nodiscard]] static std::span<const Control> GetControls();

    /// Hands over this frame's desktop input; the next RefreshFrame applies it. Movements given since the
    /// last refresh add up; non-finite movements are ignored.
    void SetInputState(const DesktopInputState& state);
    /// Puts the head at `position` with a heading (degrees about +y from +z) and a pitch (degrees,
    /// positive looks down), centres the aim and pulls the pointing controller back.
    void SetHead(const Vec3& position, float yawDegrees, float pitchDegrees = 0.0F);

    void RefreshFrame() override;
    void RefreshFixed() override {}

    [[nodiscard]] bool IsButtonHeld(XrButton button) const override { return buttons[ButtonIndex(button)]; }
    [[nodiscard]] float GetTrigger(XrSide side) const override { return triggers[SideIndex(side)]; }
    [[nodiscard]] float GetGrip(XrSide side) const override { return grips[SideIndex(side)]; }
    [[nodiscard]] Vec2 GetThumbstick(XrSide side) const override { return sticks[SideIndex(side)]; }
    [[nodiscard]] Pose GetHeadPose() const override { return head; }
    [[nodiscard]] Pose GetControllerPose(XrSide side) const override { return controllers[SideIndex(side)]; }
    [[nodiscard]] bool IsControllerInUse(XrSide /*side*/) const override { return true; }
    [[nodiscard]] std::optional<Pose> GetHandPointerPose(XrSide /*side*/) const override {
        return std::nullopt;
    }
    [[nodiscard]] bool IsHandPinching(XrSide /*side*/) const override { return false; }
    [[nodiscard]] std::vector<Pose> GetHandBones(XrSide /*side*/) const override { return {}; }
    [[nodiscard]] std::vector<Vec3> GetPlayAreaOutline() const override { return playArea; }

    /// The world point the pointing controller aims at (its ray passes through it), as of the last refresh.
    [[nodiscard]] Vec3 GetAimPoint() const { return aimPoint; }
    /// How far the pointing controller is reached out along its ray, metres.
    [[nodiscard]] float GetReach() const { return reach; }

private:
    DesktopInputState pending;
    // Head and aim, as integrated from the input.
    Vec3 headPosition{0.0F, 1.6F, 0.0F};
    float yaw = 0.0F;         // degrees about +y
    float pitch = 0.0F;       // degrees, positive looks down
    float aimYaw = 0.0F;      // free-aim offset from the gaze, degrees
    float aimPitch = 0.0F;    // free-aim offset from the gaze, degrees
    float reach = 0.0F;       // metres
    bool wasFreeAim = false;  // `freeAim` as of the last refresh
    // State reported by the queries.
    std::array<bool, XR_BUTTON_COUNT> buttons{};
    std::array<float, 2> triggers{};
    std::array<float, 2> grips{};
    std::array<Vec2, 2> sticks{};
    Pose head;
    std::array<Pose, 2> controllers;
    Vec3 aimPoint;
    std::vector<Vec3> playArea;

    void ApplyMovement(const DesktopInputState& input);
    void UpdatePoses();
    void UpdateControls(const DesktopInputState& input);
};

}  // namespace platform
