#pragma once

#include <string>

#include "app/commands/SubCommand.h"

namespace roomevac {

/// `roomevac sweep plan|run|slurm|merge|task`: every combination of fire positions, closed exits,
/// crowds and seeds of one environment, each variant its own `evaluate` process.
class SweepCommand : public SubCommand {
public:
    explicit SweepCommand(CLI::App& app);

    int Execute() override;

private:
    int Plan() const;
    int Run() const;
    int Slurm() const;
    int Merge() const;
    int Task() const;

    CLI::App* plan = nullptr;
    CLI::App* run = nullptr;
    CLI::App* slurm = nullptr;
    CLI::App* merge = nullptr;
    CLI::App* task = nullptr;

    std::string sweepFile;
    std::string outDir;
    int jobs = 0;  ///< 0: every core this process may use.
    bool resume = false;
    int perTask = 0;  ///< 0: as few as keep the array within Slurm's limit.
    int cpusPerTask = 1;
    std::string partition;
    std::string timeLimit;
    int block = -1;
};

}  // namespace roomevac
