#include "app/trial/TrialRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "content/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/storage/TempDirectory.h"
#include "rewind/Rewindable.h"
#include "rewind/TrailMesh.h"

namespace roomevac {
namespace {

using platform::Vec3;

TEST(TrialRunnerTest, TheTrialWalksOnceAtFiveTimesTheSpeedAndLeavesAPickableTube) {
    TrialRunner runner({});
    const TrialReport report = runner.Run();

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    // Started a tenth of a second after the start, arrived once, and the clock came back.
    ASSERT_TRUE(report.walkStartTime.has_value());
    EXPECT_GE(*report.walkStartTime, 0.1F);
    EXPECT_LT(*report.walkStartTime, 0.2F);
    ASSERT_TRUE(report.arrivalTime.has_value());
    EXPECT_EQ(report.arrivals, 1U);
    EXPECT_FLOAT_EQ(report.walkTimeScale, 5.0F);
    EXPECT_FLOAT_EQ(report.walkFixedStep, report.fixedStep / 10.0F);
    EXPECT_EQ(runner.GetScene()->GetTimeScale(), 1.0F);

    // 4.4 m at a walking pace of 1.3 m/s: over three seconds of game time, five times fewer real ones.
    const float walked = *report.arrivalTime - *report.walkStartTime;
    EXPECT_GT(walked, 3.0F);
    EXPECT_LT(walked, 4.0F);
    ASSERT_FALSE(report.trajectory.empty());
    EXPECT_LT(Vec3::Distance(report.trajectory.front().position, report.start), 0.05F);
    EXPECT_LT(Vec3::Distance(report.trajectory.back().position, report.target), 0.5F);
    for (std::size_t i = 1; i < report.trajectory.size(); ++i) {
        EXPECT_GT(report.trajectory[i].time, report.trajectory[i - 1].time);
    }

    // Recording stopped on arrival, with snapshots every quarter second of scaled time, each on the first
    // frame past its interval (a frame is five 72nds of a second of game time).
    EXPECT_FALSE(report.recordingAtEnd);
    const float frame = report.walkTimeScale / TrialOptions{}.frameRate;
    EXPECT_GE(report.snapshots, static_cast<std::int32_t>(walked / (TrialScene::SAVE_INTERVAL + frame)));
    EXPECT_GE(report.tubeVertices, 8U);
    EXPECT_EQ(report.tubeTriangles * 3, 6 * report.tubeVertices - 12);

    // A ray from above onto the middle of the walk hits the tube, which leads to the recorder.
    const Vec3 middle = (report.start + report.target) * 0.5F;
    const auto hit = platform::Physics::Raycast(*runner.GetScene(), middle + Vec3{0.0F, 2.0F, 0.0F},
                                                {0.0F, -1.0F, 0.0F}, Layers::REWIND_TRAIL_MASK);
    ASSERT_TRUE(hit.has_value());
    const TrailMesh* tube = hit->node->GetComponent<TrailMesh>();
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->rewindable.Get(), runner.GetContent()->recorder);
}

TEST(TrialRunnerTest, ScreenshotFolderThatCannotBeMadeIsRefusedBeforeTheWalk) {
    const platform::TempDirectory dir;
    std::ofstream(dir.Path() / "taken") << "a file, not a folder";
    TrialOptions options;
    options.screenshotDir = dir.Path() / "taken" / "pictures";
    options.screenshotter = [](const platform::Scene&, const std::filesystem::path&) {
        return std::optional<std::string>();
    };

    const TrialReport report = TrialRunner(options).Run();

    ASSERT_FALSE(report.Succeeded());
    EXPECT_EQ(report.error->rfind("Cannot create the folder " + options.screenshotDir->string() + ": ", 0),
              0U)
        << *report.error;
    EXPECT_EQ(report.frames, 0);
}

TEST(TrialRunnerTest, TrialsAreRepeatable) {
    TrialReport first = TrialRunner({}).Run();
    TrialReport second = TrialRunner({}).Run();
    first.wallClockSeconds = 0.0;
    second.wallClockSeconds = 0.0;

    EXPECT_EQ(first.ToJson(), second.ToJson());
}

}  // namespace
}  // namespace roomevac
