#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/session/SessionFile.h"
#include "platform/session/SessionHost.h"
#include "platform/xr/ScriptedXrInput.h"

namespace platform {

/// Plays the steps of a session against a scripted XR input as game time advances.
///
/// Each Advance (once per frame, before the scene's frame):
///  1. releases the controls whose `for` has run out;
///  2. runs the steps in file order while they are due: an `at` step once `now` has reached it, an
///     `until` step once the host says its condition holds; a step that is not due ends the pass, and
///     an `until` step that has waited `timeout` seconds fails the play;
///  3. a step that runs shows its caption, sets its inputs (pose changes first, then controllers in use, aim
///  or tip,
///     buttons and axes), then operates its menu control, then asks for its screenshot.
/// A control set again before its release keeps only the newer step's release time.
class SessionPlayer {
public:
    SessionPlayer(const SessionFile& session, ScriptedXrInput& input, SessionHost& host);

    /// The controller that `aim` and `tip` move when a step names none. Right unless told otherwise.
    void SetPrimaryController(XrSide side) { primary = side; }

    /// Plays what is due at game time `now`, seconds.
    void Advance(float now);

    /// Nothing more will happen: every step has run and every release is done, or the play failed.
    [[nodiscard]] bool IsFinished() const;
    [[nodiscard]] bool IsFailed() const { return !failure.empty(); }
    /// Why the play failed, e.g. `step 12 (line 40): timed out after 30 s waiting for status "..."`.
    [[nodiscard]] const std::string& GetFailure() const { return failure; }
    /// Index of the next step to run (the steps' count once all have run).
    [[nodiscard]] std::size_t GetNextStep() const { return next; }

private:
    // Controls that `for` releases: buttons, then triggers, grips and sticks per side.
    static constexpr std::size_t TRIGGER_SLOT = XR_BUTTON_COUNT;
    static constexpr std::size_t GRIP_SLOT = TRIGGER_SLOT + 2;
    static constexpr std::size_t STICK_SLOT = GRIP_SLOT + 2;
    static constexpr std::size_t SLOT_COUNT = STICK_SLOT + 2;

    std::vector<SessionStep> steps;
    ScriptedXrInput& input;
    SessionHost& host;
    XrSide primary = XrSide::right;
    std::size_t next = 0;
    std::optional<float> waitStart;                         // when the current `until` step began to wait
    std::array<std::optional<float>, SLOT_COUNT> releases;  // due times, seconds
    std::string failure;

    void ReleaseDue(float now);
    void Run(std::size_t index, float now);
    void ApplyInput(const SessionStep& step, float now);
    void SetSlot(std::size_t slot, const std::optional<float>& forSeconds, float now);
    void Release(std::size_t slot);
    void Fail(std::size_t index, const std::string& what);
};

}  // namespace platform
