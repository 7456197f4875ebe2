#pragma once

#include <optional>
#include <string>

#include "app/simulator/PressHolder.h"

namespace roomevac {

class DefaultScene;

/// Why a key of the simulator cannot act in the scene's current step, in one line for the context
/// line ("V: ..."); none when the step gives it nothing to refuse.
class KeyReasons {
public:
    KeyReasons() = delete;

    struct Reason {
        std::string text;
        /// The press changes nothing even where the system takes it (a run with nobody to run, a
        /// placement off the floor): said at once, not only when the press goes unanswered.
        bool sure = false;
    };
    /// For a controller key or mouse button pressed in the scene's current step.
    [[nodiscard]] static std::optional<Reason> WhyNot(const PressHolder::Control& control,
                                                      const DefaultScene& content);
    /// For G in demo mode when the grip found no trail to rewind.
    [[nodiscard]] static std::string WhyNoMenu();
};

}  // namespace roomevac
