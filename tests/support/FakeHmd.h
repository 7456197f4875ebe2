#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "device/HMD.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

namespace roomevac::testing {

/// A device for tests: controls are plain fields, controller rays are real ray casts into the scene
/// from each controller's pose, and the drawn ray is recorded. Every button and axis query is appended
/// to `queries`, so tests can see which controls the caller read.
class FakeHmd : public HMD {
public:
    struct Controller {
        bool active = true;  ///< In use: has a pose, a tip and a ray.
        platform::Vec3 position;
        platform::Quat rotation;  ///< Forward (+z) is the pointing direction.
    };

    // Controls.
    bool primaryButton = false;
    bool secondaryButton = false;
    bool optionButton = false;
    bool leftStickClick = false;
    bool rightStickClick = false;
    platform::Vec2 leftStick;
    platform::Vec2 rightStick;
    float leftGrip = 0.0F;
    float rightGrip = 0.0F;
    float leftTrigger = 0.0F;
    float rightTrigger = 0.0F;

    // Controllers: index 0 left, 1 right.
    std::array<Controller, 2> controllers{};
    platform::Vec3 tipOffset;  ///< Tip in the controller's own axes (x right, y up, z forward).

    // The drawn ray.
    bool rayEnabled = false;
    std::array<platform::Vec3, 2> rayPoints{};

    std::vector<std::string> queries;  ///< Names of the button and axis queries made, in order.

    Controller& Side(bool right) { return controllers[right ? 1 : 0]; }
    /// Puts the controller at `origin` pointing at `target`.
    void Aim(bool right, const platform::Vec3& origin, const platform::Vec3& target) {
        Side(right).position = origin;
        Side(right).rotation = platform::Quat::LookRotation(target - origin);
    }
    /// Puts the controller's tip at `point`, keeping its rotation.
    void PlaceTip(bool right, const platform::Vec3& point) {
        Side(right).position = point - Side(right).rotation * tipOffset;
    }

    void DrawHandRay(bool /*hand*/, float /*length*/) override { rayEnabled = false; }
    platform::Vec3 GetFloorPointerPosHand(bool /*hand*/, int /*layerMask*/) override {
        return platform::Vec3::NoHit();
    }
    bool IsUserPinching(bool /*hand*/) override { return false; }
    platform::Vec3 GetIndexTipPosition(bool /*hand*/) override { return platform::Vec3::NoHit(); }

    void DrawControllerRay(bool controller, float length) override {
        const Controller& c = Side(controller);
        if (!c.active) {
            rayEnabled = false;
            return;
        }
        rayPoints = {c.position, c.position + (c.rotation * platform::Vec3::Forward()) * length};
        rayEnabled = true;
    }
    void SetControllerRayEndPoint(platform::Vec3 point) override { rayPoints[1] = point; }
    void HideControllerRay() override { rayEnabled = false; }
    RayHit GetFloorPointerHitController(bool controller, int layerMask) override {
        const Controller& c = Side(controller);
        if (!c.active) {
            return std::nullopt;
        }
        return platform::Physics::Raycast(GetScene(), c.position, c.rotation * platform::Vec3::Forward(),
                                          static_cast<std::uint32_t>(layerMask));
    }
    platform::Vec3 GetFloorPointerPosController(bool controller, int layerMask) override {
        const RayHit hit = GetFloorPointerHitController(controller, layerMask);
        return hit ? hit->point : platform::Vec3::NoHit();
    }
    RayHit GetControllerRaycastHit(bool controller, int layerMask) override {
        return GetFloorPointerHitController(controller, layerMask);
    }
    platform::Node* GetTransformHitByRay(bool controller, int layerMask) override {
        const RayHit hit = GetControllerRaycastHit(controller, layerMask);
        return hit ? hit->node : nullptr;
    }
    platform::Vec3 GetControllerTipPosition(bool controller) override {
        const Controller& c = Side(controller);
        return c.active ? c.position + c.rotation * tipOffset : platform::Vec3::NoHit();
    }

    bool GetPrimaryButtonReleased() override { return Query("primary", primaryButton); }
    bool GetSecondaryButtonReleased() override { return Query("secondary", secondaryButton); }
    bool GetOptionButtonReleased() override { return Query("option", optionButton); }
    platform::Vec2 GetLeftJoystickInput() override { return Query("leftStick", leftStick); }
    platform::Vec2 GetRightJoystickInput() override { return Query("rightStick", rightStick); }
    bool GetLeftJoystickPressedDown() override { return Query("leftStickClick", leftStickClick); }
    bool GetRightJoystickPressedDown() override { return Query("rightStickClick", rightStickClick); }
    float GetGrabInput() override {
        return Query("grab", std::abs(leftGrip) > std::abs(rightGrip) ? leftGrip : rightGrip);
    }
    float GetTriggerInput() override {
        return Query("trigger", std::abs(leftTrigger) > std::abs(rightTrigger) ? leftTrigger : rightTrigger);
    }
    float GetLeftTriggerInput() override { return Query("leftTrigger", leftTrigger); }
    float GetRightTriggerInput() override { return Query("rightTrigger", rightTrigger); }
    float GetFloorY() override { return 0.0F; }

private:
    template <class T>
    T Query(const char* name, T value) {
        queries.emplace_back(name);
        return value;
    }
};

}  // namespace roomevac::testing
