#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace gfx {
class WindowTarget;
}  // namespace gfx

namespace roomevac {

class SimulatorLoop;

/// The application on the desktop: the simulator loop (the default scene seen from a simulated
/// headset whose head and controllers follow the mouse and keyboard) in a window.
class DesktopSimulator {
public:
    /// Longest frame time given to the scene, seconds: a stall of the window does not jump the run.
    static constexpr float MAX_FRAME_SECONDS = 0.1F;

    /// Opens the window and builds the scene, keeping save files in `dataDirectory` (none: the
    /// platform's default); screenshots go to the working folder. Throws gfx::GfxUnavailableError when
    /// there is no window system.
    explicit DesktopSimulator(const std::optional<std::filesystem::path>& dataDirectory = std::nullopt);
    ~DesktopSimulator();
    DesktopSimulator(const DesktopSimulator&) = delete;
    DesktopSimulator& operator=(const DesktopSimulator&) = delete;

    /// Runs frame after frame until the window is closed or the application quits.
    void Run();

private:
    std::unique_ptr<gfx::WindowTarget> window;
    std::unique_ptr<SimulatorLoop> loop;
};

}  // namespace roomevac
