/*
 * Plays a long session for a given number of game minutes, then prints memory use over time and a
 * count of the messages. The run fills the checkpoints while it plays and returns the report. The
 * exit code joins two verdicts: the report's own and whether any error message appeared.
 */
#include "app/commands/SoakCommand.h"

#include <iostream>
#include <vector>

#include "app/commands/CommandSupport.h"
#include "app/runner/RunReport.h"
#include "app/soak/SoakRun.h"
#include "platform/session/SessionFileReader.h"

namespace roomevac {

SoakCommand::SoakCommand(CLI::App& app)
    : SubCommand(
          app, "soak",
          "Long use: load / build / run / rewind / reset / save cycles with 30 people, memory per minute") {
    // A session plays at most a day of game time.
    command->add_option("--minutes", minutes, "Game minutes to play (default 60, at most 1440)")
        ->check(CLI::Range(0.1F, platform::SessionFileReader::MAX_SESSION_SECONDS / 60.0F));
    command->add_option("--report", reportPath, "Write the JSON report to FILE")->type_name("FILE");
}

int SoakCommand::Execute() {
    // Filled by Run through a reference and printed even when the run failed, so the memory up to
    // then can still be seen.
    std::vector<SoakRun::Checkpoint> checkpoints;
    const RunReport report = SoakRun::Run(minutes, checkpoints);
    std::cout << "minute  resident MB  peak MB\n";
    for (const auto& point : checkpoints) {
        std::cout << point.minute << "  " << point.memory.residentKb / 1024.0 << "  "
                  << point.memory.peakKb / 1024.0 << '\n';
    }
    const std::size_t errors = TellMessages(report);
    const int code = CommandSupport::FinishPlay(report, reportPath);
    // Decided after FinishPlay, so the report is written first; a single error message then fails
    // a run that otherwise succeeded.
    return errors == 0 ? code : CommandSupport::EXIT_RUN_FAILED;
}

std::size_t SoakCommand::TellMessages(const RunReport& report) {
    std::size_t errors = 0;
    std::size_t saves = 0;
    for (const auto& message : report.messages) {
        errors += message.kind == "error" ? 1 : 0;
        saves += message.kind == "success" ? 1 : 0;
    }
    std::cout << saves << " saves, " << errors << " error messages, " << report.characters.size()
              << " people at the end, " << report.wallClockSeconds << " s wall clock\n";
    return errors;
}

}  // namespace roomevac
