#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/commands/SubCommand.h"

namespace roomevac {

struct RunReport;

/// `roomevac soak`: the long-use run; memory at each minute, and whether anything went wrong.
class SoakCommand : public SubCommand {
public:
    explicit SoakCommand(CLI::App& app);

    int Execute() override;

private:
    /// Tells the saves and error messages; the number of errors.
    static std::size_t TellMessages(const RunReport& report);

    float minutes = 60.0F;
    std::optional<std::string> reportPath;
};

}  // namespace roomevac
