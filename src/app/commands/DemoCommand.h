#pragma once

#include <optional>
#include <string>

#include "app/commands/SubCommand.h"

namespace roomevac {

/// `roomevac demo`: plays the bundled demo session, in a window when there is a display.
class DemoCommand : public SubCommand {
public:
    explicit DemoCommand(CLI::App& app);

    int Execute() override;

private:
    std::optional<std::string> reportPath;
    std::optional<std::string> dataDir;
    std::optional<std::string> outDir;
};

}  // namespace roomevac
