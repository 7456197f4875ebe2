// roomevac: the desktop simulator, scripted headless runs and the bundled demo.

#include <array>
#include <exception>
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "app/commands/CommandSupport.h"
#include "app/commands/DemoCommand.h"
#include "app/commands/EvaluateCommand.h"
#include "app/commands/RunCommand.h"
#include "app/commands/SimulatorCommand.h"
#include "app/commands/SoakCommand.h"
#include "app/commands/SweepCommand.h"
#include "app/commands/TrialCommand.h"
#include "platform/scene/Log.h"

// Parses the command line and runs exactly one command, whose return value becomes the exit code.
// An exception that reaches this level is printed and turned into EXIT_RUN_FAILED.
int main(int argc, char** argv) {
    try {
        CLI::App app{
            "RoomEvac: build an evacuation scenario in your room and watch everyone flee.\n"
            "Without a command it opens the desktop simulator."};
        // At most one subcommand is accepted, and none is fine.
        app.require_subcommand(0, 1);
        roomevac::SimulatorCommand simulator(app);
        roomevac::RunCommand run(app);
        roomevac::DemoCommand demo(app);
        roomevac::TrialCommand trial(app);
        roomevac::EvaluateCommand evaluate(app);
        roomevac::SoakCommand soak(app);
        roomevac::SweepCommand sweep(app);
        // The simulator is left out because it is the fallback, run when none of these was parsed.
        // A new subcommand must be added here, or its parsed form would start the simulator.
        const std::array<roomevac::SubCommand*, 6> commands{&run, &demo, &trial, &evaluate, &soak, &sweep};

        // This macro returns from main by itself on a parse error or a help request, so nothing
        // below runs then.
        CLI11_PARSE(app, argc, argv);

        // Warnings and errors reach the terminal; a run's report keeps every line.
        platform::ScopedLogSink console(
            std::make_shared<platform::ConsoleLogSink>(platform::Log::Level::warning));
        for (roomevac::SubCommand* command : commands) {
            if (command->Parsed()) {
                return command->Execute();
            }
        }
        return simulator.Execute();
    } catch (const std::exception& failed) {
        std::cerr << "roomevac: " << failed.what() << '\n';
        return roomevac::CommandSupport::EXIT_RUN_FAILED;
    }
}
