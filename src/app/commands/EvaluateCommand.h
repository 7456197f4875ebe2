#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/commands/SubCommand.h"
#include "evaluation/Evaluation.h"

namespace roomevac {

/// `roomevac evaluate ENVIRONMENT`: evacuates a saved environment headless and writes the result files.
class EvaluateCommand : public SubCommand {
public:
    explicit EvaluateCommand(CLI::App& app);

    int Execute() override;

private:
    /// Says how the first run went and which files were written.
    void Describe(const std::vector<EvaluatedRun>& runs) const;

    Evaluation::Options options;
    std::string environmentPath;
    std::vector<std::string> fireTexts;
    std::vector<std::string> settingTexts;
    std::string outputDir = ".";
    std::int64_t seed = 1;  // signed, so that a negative seed is refused rather than wrapped
};

}  // namespace roomevac
