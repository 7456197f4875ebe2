/*
 * Runs the default scene on an OpenXR headset until the session ends. The headset and its services
 * come first because the scene is built from them; then each pass polls the headset, begins a
 * frame, ticks the scene by the elapsed display time and ends the frame with the scene.
 */
#include "app/headset/HeadsetApplication.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "app/common/InterruptSignal.h"
#include "app/headset/HeadsetServices.h"
#include "app/headset/OpenXrHeadset.h"
#include "content/DefaultScene.h"
#include "platform/anchors/AnchorService.h"
#include "platform/openxr/OpenXrSession.h"
#include "platform/openxr/OpenXrXrInput.h"
#include "platform/openxr/PassthroughLayer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/xr/RoomModel.h"

namespace roomevac {
namespace {

constexpr int IDLE_POLL_MILLISECONDS = 20;
constexpr double NANOSECONDS = 1e9;

}  // namespace

platform::OpenXrSession::Ending HeadsetApplication::Run() {
    OpenXrHeadset headset;
    platform::OpenXrSession& session = headset.GetSession();
    platform::OpenXrContext& context = session.GetContext();
    const platform::TrackingOrigin origin = session.GetTrackingOrigin();
    HeadsetSceneServices services = UseHeadsetServices(headset);
    std::cout << "roomevac: on " << headset.Describe() << std::endl;

    platform::Scene scene;
    DefaultScene::Options options{headset.GetInput(), origin, dataDirectory, {}};
    options.makeAnchorService = std::move(services.makeAnchorService);
    options.roomModel = std::move(services.roomModel);
    DefaultScene content = DefaultScene::Build(scene, options);
    // The stand-in room is drawn only where the real one does not show.
    content.passthroughRoom->SetActive(!headset.ShowsRealRoom());

    XrTime lastDisplayTime = 0;
    while (headset.Poll()) {
        if (!headset.IsRunning()) {
            // Interrupts are checked here too, as the check at the end of a frame is not reached
            // while the session is not running.
            if (InterruptSignal::Received() != 0 && !session.IsExitRequested()) {
                session.RequestExit();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_POLL_MILLISECONDS));
            continue;
        }
        const float period = headset.BeginFrame();
        const XrTime displayTime = context.predictedDisplayTime;
        // The first frame has no predecessor, so it uses the period. Later, a difference of
        // 20,000,000 ns gives 0.02 s; subtracting as integers first keeps the precision a float
        // would lose on large timestamps.
        const float elapsed =
            lastDisplayTime == 0
                ? period
                : static_cast<float>(static_cast<double>(displayTime - lastDisplayTime) / NANOSECONDS);
        lastDisplayTime = displayTime;
        // A 3 s gap advances the scene by 0.1 s only, and a display time that goes backwards
        // advances it by 0.
        scene.Tick(std::clamp(elapsed, 0.0F, MAX_FRAME_SECONDS));
        headset.EndFrame(scene);
        if ((scene.IsQuitRequested() || InterruptSignal::Received() != 0) && !session.IsExitRequested()) {
            // Only asks for the end; the loop goes on until Poll returns false.
            session.RequestExit();
        }
    }
    endingText = session.DescribeEnding();
    return session.GetEnding();
}

}  // namespace roomevac
