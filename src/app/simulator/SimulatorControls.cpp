/*
 * Builds the help overlay from two fixed tables and the controller key list of the XR input. The
 * compact table fills the short help, while the full help has two sections, the simulator's own
 * keys followed by the controller keys. The tables hold only text, so a change to what a key does
 * must be repeated here by hand.
 */
#include "app/simulator/SimulatorControls.h"

#include <array>

#include "platform/xr/DesktopSimulatorXrInput.h"

namespace roomevac {
namespace {

using Line = gfx::ControlsOverlay::Line;

// The array size must match the rows: one row too many does not compile, but one too few leaves an
// empty line in the help.
constexpr std::array<Line, 9> OWN{{
    {"F1", "Help: compact, all controls, hidden"},
    {"F3", "Frame rate and times (whole frame, simulation, drawing)"},
    {"F12", "Screenshot (numbered PNG in the working folder)"},
    {"O", "Overview camera on/off: mouse orbits, wheel zooms"},
    {"Home", "Reset the view (head back to the start, overview behind it)"},
    {"T", "Touch: tip onto the surface under the cross-hair and press A (floor, alignment, room anchor)"},
    {"N", "Start the three-point room alignment"},
    {"B", "Obstacles and exits from the room (set-up)"},
    {"Esc", "Give the mouse back"},
}};

constexpr std::array<Line, 10> COMPACT{{
    {"F1", "All controls"},
    {"Mouse", "Look (Alt + mouse: aim)"},
    {"W A S D, Q / E", "Walk, crouch / rise"},
    {"T", "Touch the surface under the cross-hair"},
    {"Space", "A: place, set, start the run"},
    {"2 / M", "B: edit or reset / option: delete"},
    {"G", "Menu on/off: aim at it, click"},
    {"V", "Demo mode on/off; clicks: fire / arcade"},
    {"O / Home", "Overview camera / reset the view"},
    {"F12", "Screenshot"},
}};

}  // namespace

gfx::ControlsOverlay SimulatorControls::MakeOverlay() {
    gfx::ControlsOverlay overlay;
    overlay.compactLines.assign(COMPACT.begin(), COMPACT.end());
    std::vector<Line> controller;
    // Taken from the input's own list, so a controller key added there shows up in the full help
    // without a change here.
    for (const platform::DesktopSimulatorXrInput::Control& control :
         platform::DesktopSimulatorXrInput::GetControls()) {
        controller.push_back({control.keys, control.action});
    }
    overlay.fullSections = {std::vector<Line>(OWN.begin(), OWN.end()), controller};
    return overlay;
}

}  // namespace roomevac
