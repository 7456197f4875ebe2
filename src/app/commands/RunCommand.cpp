/*
 * Plays a session file either headless or through an OpenXR runtime, with the same base options
 * for both. The headset path adds the device's services, the headset itself and, if asked, a
 * remote that receives the scripted input. Both paths end in the same report handling, but on a
 * headset the session's ending has the last word on the exit code.
 */
#include "app/commands/RunCommand.h"

#include <cstdint>
#include <iostream>
#include <memory>

#include "app/commands/CommandSupport.h"
#include "app/common/InterruptSignal.h"
#include "app/headset/HeadsetServices.h"
#include "app/headset/OpenXrHeadset.h"
#include "app/runner/RunReport.h"
#include "platform/openxr/MonadoRemote.h"
#include "platform/openxr/OpenXrError.h"
#include "platform/openxr/OpenXrSession.h"

namespace roomevac {

RunCommand::RunCommand(CLI::App& app)
    : SubCommand(app, "run", "Play a scripted session headless and report what it showed") {
    command->add_option("SESSION", sessionPath, "The session file (JSON)")->required();
    command->add_option("--report", reportPath, "Write the JSON report to FILE")->type_name("FILE");
    command
        ->add_option("--data-dir", dataDir,
                     "Persistent data directory (default: the session's, else a fresh one)")
        ->type_name("DIR");
    command
        ->add_option("--screenshots", screenshotDir, "Folder for the session's screenshots (default: here)")
        ->type_name("DIR");
    command->add_flag("--xr", onHeadset, "Play through the OpenXR runtime: it paces and shows the frames");
    command->add_flag("--xr-headless", headless, "With --xr: a session without frames (XR_MND_headless)");
    command
        ->add_option("--xr-remote", remotePort,
                     "With --xr: send the session's input to the runtime's remote driver on 127.0.0.1:PORT "
                     "(Monado) and read it back through OpenXR")
        ->type_name("PORT")
        ->check(CLI::Range(1, 65535));
}

int RunCommand::Execute() {
    RunOptions options = CommandSupport::HeadlessOptions();
    if (dataDir.has_value()) {
        options.dataDir = *dataDir;
    }
    if (screenshotDir.has_value()) {
        options.screenshotDir = *screenshotDir;
    }
    if (OnHeadset()) {
        return RunOnHeadset(options);
    }
    return CommandSupport::FinishPlay(Runner::RunFile(sessionPath, options), reportPath);
}

bool RunCommand::OnHeadset() const {
    // Either headset option alone already asks for the runtime.
    return onHeadset || headless || remotePort.has_value();
}

// Takes the options by value, so the headset's parts are added to a copy while progress and
// screenshots stay as the headless options set them.
int RunCommand::RunOnHeadset(RunOptions options) const {
    // Stays in scope to the end of the function, past HeadsetExitCode, which asks InterruptSignal
    // whether a signal arrived.
    const InterruptSignal interrupt;
    std::unique_ptr<OpenXrHeadset> headset;
    std::unique_ptr<platform::MonadoRemote> remote;
    // Covers both constructors: an OpenXrUnavailableError from either ends the command with the
    // no-headset code before the session file is played.
    try {
        headset = std::make_unique<OpenXrHeadset>(headless);
        if (remotePort.has_value()) {
            // The narrowing loses nothing, because the option's check admits only 1 to 65535.
            remote = std::make_unique<platform::MonadoRemote>(static_cast<std::uint16_t>(*remotePort));
        }
    } catch (const platform::OpenXrUnavailableError& missing) {
        return CommandSupport::NoHeadset(missing);
    }
    // The headset's passthrough, anchors and room model, as on an interactive start.
    HeadsetSceneServices services = UseHeadsetServices(*headset);
    options.makeAnchorService = std::move(services.makeAnchorService);
    options.roomModel = std::move(services.roomModel);
    std::cout << "roomevac: on " << headset->Describe() << std::endl;
    // A plain pointer, and the callback below holds a reference: `headset` and `remote` keep
    // ownership here and must outlive RunFile.
    options.headset = headset.get();
    if (remote != nullptr) {
        options.forwardInput = [&remote](const platform::XrInput& script) { remote->Send(script); };
    }
    const RunReport report = Runner::RunFile(sessionPath, options);
    // A session without frames, as with --xr-headless, has no times to tell.
    if (headset->GetFrameCount() > 0) {
        std::cout << "frames through the runtime: " << headset->GetFrameCount() << ", work "
                  << headset->GetFrameTimes().GetMeanMilliseconds() << " ms mean (smoothed), "
                  << headset->GetMaxWorkSeconds() * 1000.0 << " ms at most, budget "
                  << headset->GetFrameTimes().GetBudgetMilliseconds() << " ms\n";
    }
    // FinishPlay runs whichever way the session ended, so the report is still written and a
    // failure told even when the ending replaces its code.
    return CommandSupport::HeadsetExitCode(headset->GetSession().GetEnding(),
                                           CommandSupport::FinishPlay(report, reportPath));
}

}  // namespace roomevac
