#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/session/SessionCondition.h"
#include "platform/xr/XrButton.h"
#include "platform/xr/XrSide.h"

namespace platform {

/// A value given for either side, each optional.
template <class T>
struct SideValues {
    std::optional<T> left;
    std::optional<T> right;

    [[nodiscard]] std::optional<T>& operator[](XrSide side) { return side == XrSide::right ? right : left; }
    [[nodiscard]] const std::optional<T>& operator[](XrSide side) const {
        return side == XrSide::right ? right : left;
    }
    [[nodiscard]] bool Empty() const { return !left.has_value() && !right.has_value(); }
};

/// A new position and/or forward direction; what is not given stays as it was.
struct PoseChange {
    std::optional<Vec3> position;  ///< World metres.
    std::optional<Vec3> forward;   ///< World direction, non-zero.
};

/// One step of a scripted session: when it runs, then what it does.
struct SessionStep {
    int line = 0;  ///< Line of the step in its session file.

    // When: exactly one of `at` and `until`.
    std::optional<float> at;                ///< Game time to wait for, seconds. [Limit: >= 0]
    std::optional<SessionCondition> until;  ///< Condition to wait for.
    float timeout = 0.0F;                   ///< Longest wait for `until`, seconds. [Limit: > 0]

    // Input: scripted device state from the moment the step runs.
    std::vector<XrButton> hold;     ///< Buttons pressed.
    std::vector<XrButton> release;  ///< Buttons let go.
    SideValues<float> trigger;      ///< Index triggers. [Limit: 0..1]
    SideValues<float> grip;         ///< Grips. [Limit: 0..1]
    SideValues<Vec2> stick;         ///< Thumbsticks. [Limit: each axis -1..1]
    std::optional<PoseChange> head;
    std::optional<XrSide> controllerPoseSide;  ///< Controller that `controllerPose` moves.
    std::optional<PoseChange> controllerPose;
    SideValues<bool> inUse;            ///< Controllers in use or not.
    std::optional<Vec3> aim;           ///< World point the controller's forward ray is turned through.
    std::optional<Vec3> tip;           ///< World point the controller's tip is moved to.
    std::optional<XrSide> controller;  ///< Controller for `aim` and `tip`; the primary one when empty.
    std::optional<float> forSeconds;   ///< `for`: hold, trigger, grip and stick are released after this
                                       ///< long, seconds. [Limit: > 0]

    // Other actions.
    std::optional<std::string> ui;          ///< Menu control to operate.
    std::optional<nlohmann::json> value;    ///< The control's new value: a number, a bool or an entry index.
    std::optional<std::string> screenshot;  ///< Plain file name of a screenshot to take.
    std::optional<std::string> caption;     ///< Says what the session does from here on, to a watcher.
};

}  // namespace platform
