#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace roomevac {

/// `roomevac` without a command: the desktop simulator, its trial scene (`--trial`), or the headset
/// application (`--xr`). Its options live on the app itself.
class SimulatorCommand {
public:
    explicit SimulatorCommand(CLI::App& app);
    // The app writes the parsed options into this object.
    SimulatorCommand(const SimulatorCommand&) = delete;
    SimulatorCommand& operator=(const SimulatorCommand&) = delete;

    /// Runs the chosen one; the program's exit code.
    int Execute() const;

private:
    int RunOnDesktop() const;
    int RunOnHeadset() const;
    [[nodiscard]] std::optional<std::filesystem::path> DataDir() const;

    std::optional<std::string> dataDir;
    bool onHeadset = false;
    bool trialScene = false;
};

}  // namespace roomevac
