/*
 * Plays the trial through TrialRunner, settles the report and its exit code, and prints a summary
 * when the trial succeeded.
 */
#include "app/commands/TrialCommand.h"

#include <iostream>

#include "app/commands/CommandSupport.h"
#include "app/trial/TrialReport.h"
#include "app/trial/TrialRunner.h"

namespace roomevac {

TrialCommand::TrialCommand(CLI::App& app)
    : SubCommand(app, "trial",
                 "Play the developer trial scene headless: one recorded walk at five times the speed") {
    command->add_option("--report", reportPath, "Write the JSON report to FILE")->type_name("FILE");
    command
        ->add_option("--screenshots", screenshotDir,
                     "Folder for a screenshot at the start and at the arrival")
        ->type_name("DIR");
}

int TrialCommand::Execute() {
    TrialOptions options;
    // The screenshotter is taken from the headless options only when a folder was given; otherwise
    // both fields keep their defaults.
    if (screenshotDir.has_value()) {
        options.screenshotDir = *screenshotDir;
        options.screenshotter = CommandSupport::HeadlessOptions().screenshotter;
    }
    TrialRunner runner(options);
    const TrialReport report = runner.Run();
    const int code = CommandSupport::SettleReport(report, reportPath);
    // Describe dereferences arrivalTime, so it is called only for a trial that succeeded.
    if (report.Succeeded()) {
        Describe(report);
    }
    return code;
}

void TrialCommand::Describe(const TrialReport& report) {
    // Precondition: arrivalTime holds a value. A missing walk start counts as 0; an arrival at 14
    // s after a start at 2 s gives 12 s.
    const float walked = *report.arrivalTime - report.walkStartTime.value_or(0.0F);
    std::cout << "trial: arrived at " << *report.arrivalTime << " s of game time, " << walked
              << " s after the walk started at " << report.walkTimeScale << " times the speed; "
              << report.snapshots << " snapshots\ntrail tube: " << report.tubeVertices << " vertices, "
              << report.tubeTriangles << " triangles\n";
    for (const std::string& file : report.screenshots) {
        std::cout << "screenshot: " << file << '\n';
    }
}

}  // namespace roomevac
