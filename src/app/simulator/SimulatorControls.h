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

    /// An overlay with the few lines a newcomer needs first and the full help: the simulator's own
    /// keys, then the controllers'.
    [[nodiscard]] static gfx::ControlsOverlay MakeOverlay();
};

}  // namespace roomevac
