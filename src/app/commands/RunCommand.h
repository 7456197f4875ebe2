#pragma once

#include <optional>
#include <string>

#include "app/commands/SubCommand.h"
#include "app/runner/Runner.h"

namespace roomevac {

/// `roomevac run SESSION`: plays a scripted session headless, or through the OpenXR runtime (`--xr`).
class RunCommand : public SubCommand {
public:
    explicit RunCommand(CLI::App& app);

    int Execute() override;

private:
    [[nodiscard]] bool OnHeadset() const;
    /// Plays the session through the runtime: headless with `--xr-headless`, its input sent to the
    /// runtime's remote driver with `--xr-remote`.
    int RunOnHeadset(RunOptions options) const;

    std::string sessionPath;
    std::optional<std::string> reportPath;
    std::optional<std::string> dataDir;
    std::optional<std::string> screenshotDir;
    bool onHeadset = false;
    bool headless = false;
    std::optional<int> remotePort;
};

}  // namespace roomevac
