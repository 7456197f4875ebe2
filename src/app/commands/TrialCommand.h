#pragma once

#include <optional>
#include <string>

#include "app/commands/SubCommand.h"

namespace roomevac {

struct TrialReport;

/// `roomevac trial`: plays the developer trial scene headless; tells the arrival and the trail tube's size.
class TrialCommand : public SubCommand {
public:
    explicit TrialCommand(CLI::App& app);

    int Execute() override;

private:
    static void Describe(const TrialReport& report);

    std::optional<std::string> reportPath;
    std::optional<std::string> screenshotDir;
};

}  // namespace roomevac
