/*
 * Starts the interactive program when no command is given: a desktop window or the headset
 * application. The options are registered on the app itself and parsed into this object, and
 * Execute then picks one branch. Each branch blocks until its application ends and turns a missing
 * display or headset into a message and an exit code.
 */
#include "app/commands/SimulatorCommand.h"

#include <cstdlib>
#include <iostream>

#include "app/commands/CommandSupport.h"
#include "app/common/InterruptSignal.h"
#include "app/headset/HeadsetApplication.h"
#include "app/simulator/DesktopSimulator.h"
#include "app/trial/TrialWindow.h"
#include "gfx/GfxUnavailableError.h"
#include "platform/openxr/OpenXrError.h"

namespace roomevac {

SimulatorCommand::SimulatorCommand(CLI::App& app) {
    app.add_option("--data-dir", dataDir,
                   "Persistent data directory of the desktop simulator (default: $XDG_DATA_HOME/roomevac)")
        ->type_name("DIR");
    app.add_flag("--xr", onHeadset, "Run on a headset through the system's OpenXR runtime");
    app.add_flag("--trial", trialScene, "Open the developer trial scene in the desktop simulator");
}

// --xr wins over --trial, which is only looked at on the desktop.
int SimulatorCommand::Execute() const {
    return onHeadset ? RunOnHeadset() : RunOnDesktop();
}

int SimulatorCommand::RunOnDesktop() const {
    try {
        if (trialScene) {
            // The trial window takes no data directory, so --data-dir has no effect on it.
            TrialWindow trial;
            trial.Run();
            return EXIT_SUCCESS;
        }
        DesktopSimulator simulator(DataDir());
        simulator.Run();
        return EXIT_SUCCESS;
    } catch (const gfx::GfxUnavailableError& noWindow) {
        std::cerr << "roomevac: cannot open the desktop simulator: " << noWindow.what()
                  << "\nWithout a display, try `roomevac demo` or `roomevac run SESSION.json`.\n";
        return CommandSupport::EXIT_RUN_FAILED;
    }
}

int SimulatorCommand::RunOnHeadset() const {
    try {
        // Created before the application and still in scope when HeadsetExitCode asks for a
        // received signal.
        const InterruptSignal interrupt;
        HeadsetApplication application(DataDir());
        const platform::OpenXrSession::Ending ending = application.Run();
        std::cout << "roomevac: " << application.DescribeEnding() << std::endl;
        return CommandSupport::HeadsetExitCode(ending, EXIT_SUCCESS);
    } catch (const platform::OpenXrUnavailableError& missing) {
        return CommandSupport::NoHeadset(missing);
    }
}

// None leaves the choice of the default directory to the application that receives it.
std::optional<std::filesystem::path> SimulatorCommand::DataDir() const {
    if (!dataDir.has_value()) {
        return std::nullopt;
    }
    return std::filesystem::path(*dataDir);
}

}  // namespace roomevac
