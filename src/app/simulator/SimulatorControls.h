#pragma once

#include <span>

#include "gfx/ControlsOverlay.h"

namespace roomevac {

/// The desktop simulator's own keys (views, help, screenshots, touches) and the short help shown at
/// start. The controller keys are DesktopSimulatorXrInput's; the keys themselves are listed once in
/// ROOMEVAC_DESKTOP_KEYS.
class SimulatorControls {
public:
    SimulatorControls() = delete;

    /// The simulator's own keys, in the order the full help lists them.
    [[nodiscard]] static std::span<const gfx::ControlsOverlay::Line> Own();
    /// The few lines a newcomer needs first.
    [[nodiscard]] static std::span<const gfx::ControlsOverlay::Line> Compact();
    /// An overlay with both lists set.
    [[nodiscard]] static gfx::ControlsOverlay MakeOverlay();
};

}  // namespace roomevac
