/*
 * Declares the demo's options and plays the bundled session with them. Parsing fills the optional
 * members; Execute hands on those that were given, plays, and turns the report into the exit code.
 */
#include "app/commands/DemoCommand.h"

#include <iostream>

#include "app/commands/CommandSupport.h"
#include "app/demo/DemoRun.h"
#include "app/runner/RunReport.h"

namespace roomevac {

DemoCommand::DemoCommand(CLI::App& app)
    : SubCommand(app, "demo", "Play the bundled demo session, in a window when there is a display") {
    command->add_option("--report", reportPath, "Also write the JSON report to FILE")->type_name("FILE");
    command->add_option("--data-dir", dataDir, "Persistent data directory (default: a fresh one)")
        ->type_name("DIR");
    command
        ->add_option("--out", outDir,
                     "Folder for the screenshots and the report (default: a new roomevac-demo-N here)")
        ->type_name("DIR");
}

int DemoCommand::Execute() {
    // An option that was not given leaves its field untouched, so the defaults of DemoRun::Options
    // stand.
    DemoRun::Options options;
    if (dataDir.has_value()) {
        options.dataDir = *dataDir;
    }
    if (outDir.has_value()) {
        options.outDir = *outDir;
    }
    // The demo names its folder last; only failures follow.
    return CommandSupport::SettleReport(DemoRun::Play(options, std::cout), reportPath);
}

}  // namespace roomevac
