/*
 * Plays a session's steps in order against scripted XR input and a host, driven by one call of
 * Advance per frame with the current time. Each call first lets go of controls whose time is up,
 * then runs steps until one has to wait for its time or its condition. A step that holds a control
 * for a limited time stores a due time in that control's slot, which a later call acts on. The
 * first failure is recorded with its step and ends the playing.
 */
#include "platform/session/SessionPlayer.h"

#include <algorithm>
#include <sstream>

namespace platform {
namespace {

Pose Changed(Pose pose, const PoseChange& change) {
    if (change.position.has_value()) {
        pose.position = *change.position;
    }
    if (change.forward.has_value()) {
        // The whole rotation is replaced, so nothing of the earlier turn is kept; without a new
        // direction the pose keeps its rotation.
        pose.rotation = Quat::LookRotation(*change.forward);
    }
    return pose;
}

}  // namespace

SessionPlayer::SessionPlayer(const SessionFile& session, ScriptedXrInput& xrInput, SessionHost& sessionHost)
    : steps(session.steps), input(xrInput), host(sessionHost) {}

bool SessionPlayer::IsFinished() const {
    if (IsFailed()) {
        return true;
    }
    // Running the last step is not enough: a timed hold still pending keeps the session going
    // until it is let go. A hold without a duration has an empty slot and does not delay the end.
    return next >= steps.size() &&
           std::none_of(releases.begin(), releases.end(), [](const auto& due) { return due.has_value(); });
}

void SessionPlayer::Advance(float now) {
    if (IsFailed()) {
        return;
    }
    // Done before any step can return early, so a timed hold ends on time even while a step is
    // waiting.
    ReleaseDue(now);
    while (next < steps.size()) {
        const SessionStep& step = steps[next];
        if (step.at.has_value() && now < *step.at) {
            return;
        }
        if (step.until.has_value()) {
            // The timeout counts from the first frame in which the step's own time has come, not
            // from the start of the session.
            if (!waitStart.has_value()) {
                waitStart = now;
            }
            // The condition is asked before the timeout, so one met in the very frame of the
            // deadline still passes. With a wait begun at 10 s and a timeout of 5 s, an unmet
            // condition fails in the first frame at or after 15 s.
            if (!host.IsConditionMet(*step.until)) {
                if (now - *waitStart >= step.timeout) {
                    std::ostringstream what;
                    what << "timed out after " << step.timeout << " s waiting for " << step.until->Describe();
                    Fail(next, what.str());
                }
                return;
            }
        }
        // Cleared so that the next waiting step starts its own count.
        waitStart.reset();
        ++next;
        Run(next - 1, now);
        if (IsFailed()) {
            return;
        }
    }
}

void SessionPlayer::ReleaseDue(float now) {
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        if (releases[slot].has_value() && now >= *releases[slot]) {
            Release(slot);
        }
    }
}

void SessionPlayer::Run(std::size_t index, float now) {
    const SessionStep& step = steps[index];
    if (step.caption.has_value()) {
        host.ShowCaption(*step.caption);
    }
    ApplyInput(step, now);
    // A failure here skips the step's screenshot, but the caption and input before it have already
    // taken effect.
    if (step.ui.has_value() && !host.OperateUi(*step.ui, step.value)) {
        Fail(index, "the menu control \"" + *step.ui + "\" could not be operated");
        return;
    }
    if (step.screenshot.has_value() && !host.TakeScreenshot(*step.screenshot)) {
        Fail(index, "the screenshot \"" + *step.screenshot + "\" could not be taken");
    }
}

void SessionPlayer::ApplyInput(const SessionStep& step, float now) {
    // Poses first, so that aim and tip start from where the step puts the controller.
    if (step.head.has_value()) {
        input.SetHeadPose(Changed(input.GetScriptedHeadPose(), *step.head));
    }
    if (step.controllerPose.has_value() && step.controllerPoseSide.has_value()) {
        const XrSide side = *step.controllerPoseSide;
        input.SetControllerPose(side, Changed(input.GetScriptedControllerPose(side), *step.controllerPose));
    }
    for (const XrSide side : {XrSide::left, XrSide::right}) {
        if (step.inUse[side].has_value()) {
            input.SetControllerInUse(side, *step.inUse[side]);
        }
    }
    const XrSide pointing = step.controller.value_or(primary);
    if (step.aim.has_value()) {
        input.Aim(pointing, *step.aim);
    }
    if (step.tip.has_value()) {
        input.PlaceTip(pointing, *step.tip);
    }

    // Releases come before holds, so a button named in both ends up held.
    for (const XrButton button : step.release) {
        Release(ButtonIndex(button));
    }
    for (const XrButton button : step.hold) {
        input.SetButtonHeld(button, true);
        SetSlot(ButtonIndex(button), step.forSeconds, now);
    }
    for (const XrSide side : {XrSide::left, XrSide::right}) {
        const std::size_t s = SideIndex(side);
        if (step.trigger[side].has_value()) {
            input.SetTrigger(side, *step.trigger[side]);
            SetSlot(TRIGGER_SLOT + s, step.forSeconds, now);
        }
        if (step.grip[side].has_value()) {
            input.SetGrip(side, *step.grip[side]);
            SetSlot(GRIP_SLOT + s, step.forSeconds, now);
        }
        if (step.stick[side].has_value()) {
            input.SetThumbstick(side, *step.stick[side]);
            SetSlot(STICK_SLOT + s, step.forSeconds, now);
        }
    }
}

void SessionPlayer::SetSlot(std::size_t slot, const std::optional<float>& forSeconds, float now) {
    // Held at 2 s for 0.5 s, a control is due at 2.5 s. Without a duration any earlier due time is
    // dropped, and the control stays as set until a later step changes it.
    releases[slot] = forSeconds.has_value() ? std::optional<float>(now + *forSeconds) : std::nullopt;
}

// Slots run buttons first, then triggers, grips and sticks, with left before right in each pair;
// the comparisons below depend on that order.
void SessionPlayer::Release(std::size_t slot) {
    releases[slot].reset();
    if (slot < XR_BUTTON_COUNT) {
        input.SetButtonHeld(static_cast<XrButton>(slot), false);
        return;
    }
    const auto side = [](std::size_t first, std::size_t s) {
        return s == first ? XrSide::left : XrSide::right;
    };
    if (slot < GRIP_SLOT) {
        input.SetTrigger(side(TRIGGER_SLOT, slot), 0.0F);
    } else if (slot < STICK_SLOT) {
        input.SetGrip(side(GRIP_SLOT, slot), 0.0F);
    } else {
        input.SetThumbstick(side(STICK_SLOT, slot), Vec2{});
    }
}

void SessionPlayer::Fail(std::size_t index, const std::string& what) {
    failure =
        "step " + std::to_string(index + 1) + " (line " + std::to_string(steps[index].line) + "): " + what;
}

}  // namespace platform
