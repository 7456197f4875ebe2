// "Obstacles from the room" on a headset's room model: the default scene's maker reads an
// OpenXrRoomModel through the loader, the test layer's XR_FB_scene and Monado, in a headless session
// whose events are pumped once a frame as the session loop does. The layer serves the simulator's
// stand-in room as a headset scene, so both paths must make the same room.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/demo/OffscreenScreenshotter.h"
#include "app/runner/Runner.h"
#include "e2e/StandInRoom.h"
#include "environment/RoomObstacleMaker.h"
#include "platform/openxr/HeadlessXr.h"
#include "platform/openxr_fb/OpenXrRoomModel.h"
#include "platform/session/SessionFileReader.h"

namespace roomevac {
namespace {

using platform::Vec3;
using platform::testing::HeadlessXr;

const std::filesystem::path SESSION = std::filesystem::path(ROOMEVAC_E2E_SESSIONS) / "room_obstacles.json";
/// Two paths make the same box when every corner agrees this well, metres.
constexpr float SAME_BOX = 0.001F;
/// The headset scene's door frames stand 1 cm proud of their walls, as headsets report them, and
/// move their exits by as much; metres.
constexpr float SAME_EXIT = 0.015F;

/// A run of `session` whose room model is the headset's, read through `xr`.
RunReport RunOnHeadset(HeadlessXr& xr, const platform::SessionFile& session, RunOptions options) {
    options.roomModel = std::make_shared<platform::OpenXrRoomModel>(xr.context);
    options.frameObserver = [&xr](const platform::Scene&) {
        xr.PumpEvents();
        return true;
    };
    Runner runner(session, options);
    return runner.Run();
}

/// The four floor corners of an obstacle and its height: the same box however its root is turned.
struct Footprint {
    std::array<Vec3, 4> corners;
    float height = 0.0F;
};

Footprint FootprintOf(const RunReport::ObstacleRecord& obstacle) {
    // The root stands at the front right corner; the box spans -x and +z of it.
    Footprint footprint{{}, obstacle.scale.y};
    const std::array<std::array<float, 2>, 4> unit{{{0, 0}, {-1, 0}, {-1, 1}, {0, 1}}};
    for (std::size_t i = 0; i < unit.size(); ++i) {
        footprint.corners.at(i) =
            obstacle.position + obstacle.rotation * Vec3{unit.at(i)[0] * obstacle.scale.x, 0.0F,
                                                         unit.at(i)[1] * obstacle.scale.z};
    }
    return footprint;
}

/// The largest distance from a corner of `a` to the nearest corner of `b`, or from height to height.
float Deviation(const Footprint& a, const Footprint& b) {
    float worst = std::fabs(a.height - b.height);
    for (const Vec3& corner : a.corners) {
        float nearest = std::numeric_limits<float>::max();
        for (const Vec3& other : b.corners) {
            nearest = std::min(nearest, Vec3::Distance(corner, other));
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

/// For every obstacle of `expected`, the deviation of the closest obstacle of `actual`.
std::vector<float> ObstacleDeviations(const RunReport& expected, const RunReport& actual) {
    std::vector<float> deviations;
    for (const auto& obstacle : expected.obstacles) {
        float best = std::numeric_limits<float>::max();
        for (const auto& other : actual.obstacles) {
            best = std::min(best, Deviation(FootprintOf(obstacle), FootprintOf(other)));
        }
        deviations.push_back(best);
    }
    return deviations;
}

/// For every destination of `expected`, the distance to the closest destination of `actual`.
std::vector<float> DestinationDeviations(const RunReport& expected, const RunReport& actual) {
    std::vector<float> deviations;
    for (const Vec3& destination : expected.destinations) {
        float best = std::numeric_limits<float>::max();
        for (const Vec3& other : actual.destinations) {
            best = std::min(best, Vec3::Distance(destination, other));
        }
        deviations.push_back(best);
    }
    return deviations;
}

float Largest(const std::vector<float>& values) {
    return values.empty() ? 0.0F : *std::max_element(values.begin(), values.end());
}

class OpenXrRoomObstaclesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ROOMEVAC_REQUIRE_OPENXR_RUNTIME();
        ::setenv("ROOMEVAC_FB_LAYER_SCENE", ROOMEVAC_FB_STANDIN_ROOM, 1);
    }
    platform::testing::LayerFiles files;
};

TEST_F(OpenXrRoomObstaclesTest, TheHeadsetsRoomKeepsEveryoneOutOfWallsAndFurnitureAsTheSimulatorsDoes) {
    const platform::SessionFile session = platform::SessionFileReader::Read(SESSION);
    // The simulator's path, over the stand-in room's own model.
    RunOptions simulatorOptions;
    simulatorOptions.screenshotter = [](const platform::Scene&, const std::filesystem::path&) {
        return std::optional<std::string>();
    };
    const RunReport simulator = Runner(session, simulatorOptions).Run();
    ASSERT_TRUE(simulator.Succeeded()) << *simulator.error;

    // The headset's path, drawn from above at its end.
    RunOptions options;
    options.screenshotDir = std::filesystem::current_path() / "openxr-room-obstacles";
    std::filesystem::create_directories(*options.screenshotDir);
    auto screenshots = std::make_shared<OffscreenScreenshotter>();
    std::optional<std::string> noScreenshot;
    options.screenshotter = [&](const platform::Scene& scene, const std::filesystem::path& file) {
        noScreenshot = screenshots->Take(scene, file);
        return std::optional<std::string>();  // a machine without offscreen drawing still runs the room
    };
    HeadlessXr xr;
    ASSERT_TRUE(xr.IsReady());
    const RunReport headset = RunOnHeadset(xr, session, options);

    ASSERT_TRUE(headset.Succeeded()) << *headset.error;
    EXPECT_EQ(headset.obstacles.size(), 13U);  // made once: the second run of the action found them
    EXPECT_EQ(headset.destinations.size(), 2U);
    ASSERT_EQ(headset.characters.size(), 4U);
    EXPECT_EQ(testing::StandInRoom().ExpectEveryoneLeavesThroughADoor(headset), (std::array<int, 2>{2, 2}));

    // The same obstacles and exits as the simulator's path.
    ASSERT_EQ(headset.obstacles.size(), simulator.obstacles.size());
    ASSERT_EQ(headset.destinations.size(), simulator.destinations.size());
    const std::vector<float> obstacles = ObstacleDeviations(simulator, headset);
    const std::vector<float> exits = DestinationDeviations(simulator, headset);
    EXPECT_LT(Largest(obstacles), SAME_BOX);
    EXPECT_LT(Largest(exits), SAME_EXIT);
    EXPECT_GT(Largest(exits), SAME_EXIT / 2.0F) << "the exits come from the simulator's door frames, "
                                                   "not from the headset's";
    float arrivals = 0.0F;
    for (std::size_t i = 0; i < headset.characters.size(); ++i) {
        arrivals = std::max(arrivals,
                            Vec3::Distance(headset.characters[i].position, simulator.characters[i].position));
    }
    EXPECT_LT(arrivals, 0.5F) << "everyone ends at the door they take in the simulator";
    std::cout << "headset vs simulator: obstacles within " << Largest(obstacles) * 1000.0F
              << " mm, exits within " << Largest(exits) * 1000.0F << " mm, arrivals within " << arrivals
              << " m\n";

    if (noScreenshot.has_value()) {
        EXPECT_NE(noScreenshot->find("offscreen drawing is not available"), std::string::npos)
            << *noScreenshot;
    } else {
        const std::filesystem::path png = *options.screenshotDir / "room_obstacles_from_above.png";
        EXPECT_GT(std::filesystem::file_size(png), 0U);
        std::cout << "from above: " << png.string() << "\n";
    }
}

struct NoRoomModelCase {
    const char* what;
    std::vector<std::string> extensions;
    const char* failures;  ///< What the layer makes fail, as "query=refuse".
    const char* message;
};

void PrintTo(const NoRoomModelCase& row, std::ostream* out) {
    *out << row.what;
}

class OpenXrNoRoomModelTest : public OpenXrRoomObstaclesTest,
                              public ::testing::WithParamInterface<NoRoomModelCase> {};

TEST_P(OpenXrNoRoomModelTest, TheActionSaysSoAndMakesNothing) {
    const NoRoomModelCase& row = GetParam();
    files.Fail(row.failures);
    HeadlessXr xr(row.extensions);
    ASSERT_TRUE(xr.IsReady());
    const std::string session = R"({ "settings": { "GameManager.useZeroAsFloorHeight": true }, "steps": [
        { "at": 0.5, "ui": "RoomObstacleMaker.CreateObstaclesFromRoom" },
        { "until": { "message": ")" +
                                std::string(row.message) + R"(" }, "timeout": 1 } ] })";

    const RunReport report = RunOnHeadset(xr, platform::SessionFileReader::Parse(session, "inline.json"), {});

    ASSERT_TRUE(report.Succeeded()) << *report.error;
    ASSERT_EQ(report.messages.size(), 1U);
    EXPECT_EQ(report.messages[0].kind, "error");
    EXPECT_EQ(report.messages[0].text, row.message);
    EXPECT_TRUE(report.obstacles.empty());
    EXPECT_TRUE(report.destinations.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenXrNoRoomModelTest,
    ::testing::Values(
        // The runtime offers spatial entities but not the scene model.
        NoRoomModelCase{"without XR_FB_scene",
                        {XR_FB_SPATIAL_ENTITY_EXTENSION_NAME, XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME},
                        "",
                        RoomObstacleMaker::NO_ROOM_MODEL},
        // No Meta extension at all, as on a headset of another make.
        NoRoomModelCase{"without any Meta extension", {}, "", RoomObstacleMaker::NO_ROOM_MODEL},
        // The scene is there, but the runtime refuses the query or fails it.
        NoRoomModelCase{"query refused", platform::testing::FB_EXTENSIONS, "query=refuse",
                        RoomObstacleMaker::ROOM_MODEL_FAILED},
        NoRoomModelCase{"query failed", platform::testing::FB_EXTENSIONS, "query=fail",
                        RoomObstacleMaker::ROOM_MODEL_FAILED}),
    [](const ::testing::TestParamInfo<NoRoomModelCase>& row) {
        std::string name = row.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

}  // namespace
}  // namespace roomevac
