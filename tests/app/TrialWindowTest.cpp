/*
 * Builds a trial scene on the desktop input simulator and checks the caption that WalkCaption
 * returns one frame after the start and again once goalReached is set.
 */
#include "app/trial/TrialWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/TrialScene.h"
#include "platform/scene/Scene.h"
#include "platform/xr/DesktopSimulatorXrInput.h"
#include "trial/CharacterTest.h"

namespace roomevac {
namespace {

TEST(TrialWindowCaption, SaysTheWalkIsOnThenThatItArrivedAndHowToPlayItAgain) {
    platform::Scene scene;
    TrialScene trial = TrialScene::Build(scene, {std::make_shared<platform::DesktopSimulatorXrInput>(), {}});
    scene.Tick(1.0F / 60.0F);
    const std::string walking = TrialWindow::WalkCaption(trial, scene.GetTime());
    EXPECT_EQ(walking.rfind("Walking to the marked post", 0), 0U) << walking;
    // The loop covers at most 60 * 20 = 1200 frames, 20 simulated seconds, and ends early on
    // arrival. The assertion after it stops the test if the limit ran out.
    for (int frame = 0; frame < 60 * 20 && !trial.trial->goalReached; ++frame) {
        scene.Tick(1.0F / 60.0F);
    }
    ASSERT_TRUE(trial.trial->goalReached);
    const std::string arrived = TrialWindow::WalkCaption(trial, scene.GetTime());
    EXPECT_NE(arrived.find("Space plays it again"), std::string::npos) << arrived;
}

}  // namespace
}  // namespace roomevac
