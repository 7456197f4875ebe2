#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/headset/OpenXrHeadset.h"
#include "app/runner/Runner.h"
#include "platform/openxr/MonadoRemote.h"
#include "support/FixtureBasics.h"
#include "support/MonadoRuntime.h"

namespace roomevac {
namespace {

using testing::MonadoRuntime;

const std::filesystem::path SESSION = std::filesystem::path(ROOMEVAC_E2E_SESSIONS) / "openxr_short_run.json";
constexpr float SAME_PLACE = 0.01F;  ///< Metres.
/// Taken off 4 s into the run (while the person is being placed) for half a second, then put on again.
constexpr const char* OFF_AND_ON = "on:4 off:0.5 on";

template <typename Entry>
std::vector<std::string> Texts(const std::vector<Entry>& entries) {
    std::vector<std::string> texts;
    for (const Entry& entry : entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

void ExpectSamePlaces(const std::vector<platform::Vec3>& actual,
                      const std::vector<platform::Vec3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_LT(platform::Vec3::Distance(actual[i], expected[i]), SAME_PLACE) << "entry " << i;
    }
}

struct Row {
    std::string name;
    bool headless;  ///< Without frames (XR_MND_headless), else stereo frames.
    OpenXrHeadset::Graphics graphics = OpenXrHeadset::Graphics::preferEgl;
    /// Played by our test layer (MonadoRuntime::UseTestLayer); empty: the runtime alone.
    std::string headsetScript;
    friend void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }
};

/// Skips when the runtime is not built.
class OpenXrRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtime.Start()) {
            GTEST_SKIP() << MonadoRuntime::SKIPPED;
        }
    }
    MonadoRuntime runtime;
};

/// A session played through the runtime, its input sent over the remote driver and read back through
/// OpenXR, shows what the scripted back end shows.
class OpenXrRunTest : public OpenXrRuntimeTest, public ::testing::WithParamInterface<Row> {};

TEST_P(OpenXrRunTest, SessionThroughTheRuntimeShowsWhatTheScriptedBackEndShows) {
    const RunReport scripted = Runner::RunFile(SESSION, {});
    ASSERT_TRUE(scripted.Succeeded()) << *scripted.error;

    if (GetParam().graphics == OpenXrHeadset::Graphics::preferGlx && std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "GLX needs an X display";
    }
    if (!GetParam().headsetScript.empty()) {
        MonadoRuntime::UseTestLayer(ROOMEVAC_FB_LAYER_DIR, GetParam().headsetScript);
    }
    OpenXrHeadset headset(GetParam().headless, GetParam().graphics);
    platform::MonadoRemote remote(runtime.GetPort());
    RunOptions options;
    options.headset = &headset;
    options.forwardInput = [&remote](const platform::XrInput& script) { remote.Send(script); };
    const RunReport played = Runner::RunFile(SESSION, options);
    ASSERT_TRUE(played.Succeeded()) << *played.error;

    EXPECT_EQ(Texts(played.statusTexts), Texts(scripted.statusTexts));
    EXPECT_EQ(Texts(played.messages), Texts(scripted.messages));
    EXPECT_EQ(Texts(played.timerTexts), Texts(scripted.timerTexts));
    ExpectSamePlaces(played.destinations, scripted.destinations);
    ExpectSamePlaces(played.fires, scripted.fires);
    ASSERT_EQ(played.characters.size(), 1U);
    ASSERT_EQ(scripted.characters.size(), 1U);
    EXPECT_TRUE(played.characters[0].arrived);
    EXPECT_TRUE(scripted.characters[0].arrived);
    EXPECT_LT(platform::Vec3::Distance(played.characters[0].position, scripted.characters[0].position),
              SAME_PLACE);
    if (!GetParam().headsetScript.empty()) {
        // The headset came off in the middle of the run and went on again.
        const auto logged = [&played](const std::string& text) {
            return std::any_of(played.log.begin(), played.log.end(),
                               [&text](const auto& entry) { return entry.text == text; });
        };
        EXPECT_TRUE(logged("OpenXR session idle"));
        EXPECT_TRUE(logged("OpenXR session ready"));
    }
    if (!GetParam().headless) {
        const char* binding = GetParam().graphics == OpenXrHeadset::Graphics::preferGlx ? ", GLX," : ", EGL,";
        EXPECT_NE(headset.Describe().find(binding), std::string::npos) << headset.Describe();
        // Every frame went through the runtime, paced by it: the null compositor's 50 ms.
        EXPECT_EQ(headset.GetFrameCount(), played.frames);
        EXPECT_NEAR(headset.GetFrameTimes().GetBudgetMilliseconds(), 50.0F, 0.5F);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, OpenXrRunTest,
                         ::testing::Values(Row{"headless_off_and_on", true, {}, OFF_AND_ON},
                                           Row{"egl_off_and_on", false, {}, OFF_AND_ON},
                                           Row{"glx", false, OpenXrHeadset::Graphics::preferGlx, ""}),
                         testing::CaseName());

TEST_F(OpenXrRuntimeTest, ASessionLostInTheMiddleFailsTheRunAndSaysSo) {
    MonadoRuntime::UseTestLayer(ROOMEVAC_FB_LAYER_DIR, "on:1 lost");
    OpenXrHeadset headset(false);
    RunOptions options;
    options.headset = &headset;
    const RunReport played = Runner::RunFile(SESSION, options);
    ASSERT_FALSE(played.Succeeded());
    EXPECT_NE(played.error->find("lost the session"), std::string::npos) << *played.error;
    EXPECT_FALSE(played.quit);
    EXPECT_GT(played.frames, 0);
}

}  // namespace
}  // namespace roomevac
