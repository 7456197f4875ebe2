/*
 * Takes an OpenXrSession through its whole life against a Monado runtime: created headless,
 * focused in the stage space, then ended on request. A separate case checks the typed error given
 * when the loader finds no runtime. The session's state moves on as its events are polled, so the
 * tests wait through PollUntil, which polls and then asks a condition. The fixture starts the
 * runtime before the test body and skips the test where that fails.
 */
#include "platform/openxr/OpenXrSession.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/openxr/OpenXrError.h"
#include "support/MonadoRuntime.h"

namespace platform {
namespace {

using roomevac::testing::MonadoRuntime;

/// Polls until `done` holds or five seconds have passed; whether it held.
template <typename Done>
bool PollUntil(OpenXrSession& session, Done done) {
    // The steady clock keeps the five seconds true even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        const bool alive = session.PollEvents();
        // Asked after the poll, so a state that this poll brought in counts at once. The poll's
        // own result is handed over too, which lets a caller wait for the session's end, when it
        // turns false.
        if (done(alive)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(OpenXrSessionUnavailableTest, WithoutARuntimeTheSessionSaysSo) {
    // The OpenXR loader takes the runtime's manifest from this variable ahead of the installed
    // one, so a path that does not exist hides a runtime the machine may have. The last argument
    // replaces a value already set.
    setenv("XR_RUNTIME_JSON", "/nonexistent/roomevac-no-runtime.json", 1);
    try {
        OpenXrSession session(true);
        FAIL() << "a session started without a runtime";
    } catch (const OpenXrUnavailableError& missing) {
        EXPECT_EQ(missing.GetReason(), OpenXrUnavailableError::Reason::noRuntime);
        EXPECT_NE(std::string(missing.what()).find("no OpenXR runtime"), std::string::npos) << missing.what();
    }
}

class OpenXrSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtime.Start()) {
            // The skip macro returns from SetUp, and googletest then leaves out the test body, so
            // no session is tried without a runtime.
            GTEST_SKIP() << MonadoRuntime::SKIPPED;
        }
    }
    MonadoRuntime runtime;
};

TEST_F(OpenXrSessionTest, HeadlessSessionRunsToFocusInTheStageAndEndsOnRequest) {
    OpenXrSession session(true);
    const OpenXrContext& context = session.GetContext();
    // What Monado offers of our list is enabled; what it lacks (the FB extensions) is not.
    for (const char* offered :
         {"XR_MND_headless", "XR_EXT_hand_tracking", "XR_EXT_local_floor", "XR_KHR_convert_timespec_time",
          "XR_MNDX_egl_enable", "XR_KHR_opengl_enable"}) {
        EXPECT_TRUE(context.HasExtension(offered)) << offered;
    }
    EXPECT_FALSE(context.HasExtension("XR_FB_passthrough"));
    EXPECT_FALSE(context.HasExtension("XR_FB_spatial_entity"));

    // Null because a headless session has no graphics binding to hand over.
    session.CreateSession(nullptr);
    EXPECT_EQ(session.GetBaseSpaceType(), XR_REFERENCE_SPACE_TYPE_STAGE);
    ASSERT_TRUE(PollUntil(session, [&](bool) { return session.IsFocused(); }))
        << "state " << session.GetState();
    EXPECT_TRUE(session.IsRunning());
    // OpenXR counts zero and negative times as invalid, so a usable clock must read above zero.
    EXPECT_GT(session.Now(), 0);
    const TrackingOrigin origin = session.GetTrackingOrigin();
    EXPECT_EQ(origin.position, Vec3::Zero());
    EXPECT_EQ(origin.yawDegrees, 0.0F);

    session.RequestExit();
    // Waits for the poll to return false rather than for a state, because that is how the session
    // tells its caller to stop polling.
    ASSERT_TRUE(PollUntil(session, [](bool alive) { return !alive; })) << "state " << session.GetState();
    EXPECT_EQ(session.GetState(), XR_SESSION_STATE_EXITING);
    EXPECT_FALSE(session.IsRunning());
}

}  // namespace
}  // namespace platform
