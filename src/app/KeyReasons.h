#pragma once

#include <optional>
#include <string>

#include "app/PressHolder.h"

namespace roomevac {

class DefaultScene;

/// Why a key of the simulator cannot act in the scene's current step, in one line for the context
/// line ("V: ..."); none when the step gives it nothing to refuse.
class KeyReasons {
public:
    KeyReasons() = delete;

    /// For a controller key or mouse button that was pressed and not taken.
    [[nodiscard]] static std::optional<std::string> WhyNot(const PressHolder::Control& control,
                                                           const DefaultScene& content);
    /// For G in demo mode when the grip found no trail to rewind.
    [[nodiscard]] static std::string WhyNoMenu();
};

}  // namespace roomevac
