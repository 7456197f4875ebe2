// The session's life through the real runtime while the user takes the headset off and puts it on
// again, looks away into the system's UI, or the runtime ends or loses the session. Our test layer plays
// those over Monado's session, which itself runs on (see the layer's HeadsetSimulation).

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/headset/HeadsetApplication.h"
#include "app/headset/OpenXrHeadset.h"
#include "platform/openxr/MonadoRemote.h"
#include "platform/openxr/OpenXrSession.h"
#include "platform/openxr/OpenXrXrInput.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/TempDirectory.h"
#include "platform/xr/ScriptedXrInput.h"
#include "support/MonadoRuntime.h"

namespace roomevac {
namespace {

using platform::XrButton;
using platform::XrSide;
using testing::MonadoRuntime;

// Bounds the polling loops below. A loop that runs out of time falls through to the assertions
// after it, which name what was never reached.
constexpr auto DEADLINE = std::chrono::seconds(8);

/// What the input read at one turn of the loop.
struct Sample {
    XrSessionState state = XR_SESSION_STATE_UNKNOWN;
    bool running = false;
    long frames = 0;
    bool inUse = false;  ///< Either controller.
    bool held = false;   ///< Button A.
    float trigger = 0.0F;
    bool hand = false;  ///< Left hand bones.

    // The 0.5 threshold sits below the 0.8 that HoldInput sends. The hand is left out, so a test
    // that needs it checks `hand` as well.
    [[nodiscard]] bool ReadsInput() const { return inUse && held && trigger > 0.5F; }
    // Not the opposite of ReadsInput: with A held and the trigger at 0.3, both are false. The
    // trigger is compared with exactly zero, so a small leftover value counts as input.
    [[nodiscard]] bool ReadsNothing() const { return !inUse && !held && trigger == 0.0F && !hand; }
};

// The values follow the order of Sample's fields, so a field added or moved there must be matched
// here. The caller refreshes the input first.
Sample Read(platform::OpenXrSession& session, const platform::OpenXrXrInput& input, long frames) {
    return {session.GetState(),
            session.IsRunning(),
            frames,
            input.IsControllerInUse(XrSide::left) || input.IsControllerInUse(XrSide::right),
            input.IsButtonHeld(XrButton::one),
            input.GetTrigger(XrSide::right),
            !input.GetHandBones(XrSide::left).empty()};
}

/// The session states the application went through, from its log lines.
std::vector<std::string> StatesLogged(const platform::CaptureLogSink& log) {
    const std::string prefix = "OpenXR session ";
    std::vector<std::string> states;
    for (const auto& entry : log.Entries()) {
        // Searching back from position 0 matches at the very start of the text or not at all, so a
        // line that mentions the prefix further on is skipped. "OpenXR session idle" gives "idle".
        if (entry.text.rfind(prefix, 0) == 0) {
            states.push_back(entry.text.substr(prefix.size()));
        }
    }
    return states;
}

/// The session states from the first FOCUSED on.
std::vector<std::string> FromFocus(std::vector<std::string> states) {
    // Drops the start-up states, which the tests do not compare. Without any "focused" the result
    // is empty, so a comparison with an expected list fails.
    const auto focused = std::find(states.begin(), states.end(), "focused");
    return {focused, states.end()};
}

class OpenXrLifecycleTest : public ::testing::Test {
protected:
    /// False (the test skips) when the runtime is not built.
    bool StartRuntime(const std::string& headsetScript) {
        // The tests call this before they make a session or an application, so that the layer and
        // its script are chosen by then.
        if (!runtime.Start()) {
            return false;
        }
        MonadoRuntime::UseTestLayer(ROOMEVAC_FB_LAYER_DIR, headsetScript);
        return true;
    }
    /// The remote driver holds both controllers in use, A and the right trigger pressed, the left hand
    /// tracked.
    void HoldInput() {
        // Made here and not with the fixture, because the port is asked of a runtime that
        // StartRuntime has already started.
        remote = std::make_unique<platform::MonadoRemote>(runtime.GetPort());
        script.SetButtonHeld(XrButton::one, true);
        script.SetTrigger(XrSide::right, 0.8F);
        script.SetHandTracked(XrSide::left, script.GetScriptedControllerPose(XrSide::left));
        script.RefreshFrame();
    }
    // Needs HoldInput first, as `remote` is null until then. A failed assertion here leaves this
    // helper alone: the failure is recorded, but the calling loop goes on.
    void SendInput() { ASSERT_TRUE(remote->Send(script)); }

    // Declared first, so it is destroyed last and outlives the remote connected to it.
    MonadoRuntime runtime;
    std::unique_ptr<platform::MonadoRemote> remote;
    platform::ScriptedXrInput script;
    std::shared_ptr<platform::CaptureLogSink> log = std::make_shared<platform::CaptureLogSink>();
    // Must stay below `log`, from which it is initialised. It is attached before the test body
    // starts, so states logged while the session is being created are captured too.
    platform::ScopedLogSink attached{log};
};

// Runs the loop until the headset has been off and reads input again, keeping one sample per turn,
// then checks the recorded samples instead of asserting on timing inside the loop.
TEST_F(OpenXrLifecycleTest, HeadsetTakenOffMakesNoFramesAndReadsNoInputUntilPutOnAgain) {
    // On for 0.4 s, off for 0.5 s, then on with no time limit, so the last step holds while the
    // loop waits for input to return.
    if (!StartRuntime("on:0.4 off:0.5 on")) {
        GTEST_SKIP() << MonadoRuntime::SKIPPED;
    }
    OpenXrHeadset headset(false, OpenXrHeadset::Graphics::preferEgl);
    platform::OpenXrSession& session = headset.GetSession();
    platform::OpenXrXrInput& input = *headset.GetInput();
    HoldInput();
    platform::Scene scene;
    // The application's loop: frames only while the session runs; the runtime refuses any other.
    std::vector<Sample> samples;
    // Remembers that idle was seen. Without it the loop would stop at the first focus, before the
    // headset ever came off.
    bool wasOff = false;
    const auto end = std::chrono::steady_clock::now() + DEADLINE;
    while (std::chrono::steady_clock::now() < end) {
        SendInput();
        // Polled before IsRunning is asked, so that each turn acts on the events that have just
        // arrived.
        ASSERT_TRUE(headset.Poll()) << "the session ended";
        if (!headset.IsRunning()) {
            // Refreshed while off as well, so the sample shows what the input reads now and not
            // what the last frame left behind.
            input.RefreshFrame();
            samples.push_back(Read(session, input, headset.GetFrameCount()));
            wasOff = wasOff || session.GetState() == XR_SESSION_STATE_IDLE;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        headset.BeginFrame();
        input.RefreshFrame();
        headset.EndFrame(scene);
        samples.push_back(Read(session, input, headset.GetFrameCount()));
        // Focus alone is not enough to stop, since the input may take further turns to read as
        // held.
        if (wasOff && session.IsFocused() && samples.back().ReadsInput()) {
            break;
        }
    }
    // Checked before samples.back() is used: `wasOff` is set after a sample is pushed, so the list
    // cannot be empty once this passes.
    ASSERT_TRUE(wasOff) << "never off";
    ASSERT_TRUE(session.IsFocused() && samples.back().ReadsInput()) << "not on again with input";

    // The whole list is compared, so a skipped, repeated or extra state fails as much as a wrong
    // one.
    EXPECT_EQ(FromFocus(StatesLogged(*log)),
              (std::vector<std::string>{"focused", "visible", "synchronized", "stopping", "idle", "ready",
                                        "synchronized", "visible", "focused"}));
    const auto firstOff =
        std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return !s.running; });
    // If the first sample were already not running, the stretch found would be start-up and not
    // the headset coming off.
    ASSERT_NE(firstOff, samples.begin());
    EXPECT_TRUE(std::any_of(samples.begin(), firstOff, [](const Sample& s) { return s.ReadsInput(); }))
        << "input was never read before the headset came off";
    const auto lastOff = std::find_if(firstOff, samples.end(), [](const Sample& s) { return s.running; });
    // The off turns sleep 10 ms each, so 0.5 s gives at most about 50 of them. At least 11 are
    // needed for the checks below to mean something.
    ASSERT_GT(lastOff - firstOff, 10) << "off for too few turns to tell";
    for (auto off = firstOff; off != lastOff; ++off) {
        EXPECT_EQ(off->frames, firstOff->frames) << "a frame while the headset was off";
        EXPECT_TRUE(off->ReadsNothing()) << "input read while off, state " << off->state;
    }
    // With 7 frames counted at the first off turn, the last sample must show 9 or more.
    EXPECT_GE(samples.back().frames, firstOff->frames + 2) << "frames did not resume";
}

TEST_F(OpenXrLifecycleTest, WithoutFocusTheControllersAndHandsReadAsPutAway) {
    if (!StartRuntime("on:0.4 unfocused:0.5 on")) {
        GTEST_SKIP() << MonadoRuntime::SKIPPED;
    }
    platform::OpenXrSession session(true);
    session.CreateSession(nullptr);
    platform::OpenXrXrInput input(session);
    HoldInput();
    std::vector<Sample> samples;
    bool wasUnfocused = false;
    const auto end = std::chrono::steady_clock::now() + DEADLINE;
    while (std::chrono::steady_clock::now() < end) {
        SendInput();
        ASSERT_TRUE(session.PollEvents()) << "the session ended";
        // This loop makes no frames, so it supplies the time for the input itself before
        // refreshing.
        session.GetContext().predictedDisplayTime = session.Now();
        input.RefreshFrame();
        samples.push_back(Read(session, input, 0));
        wasUnfocused = wasUnfocused || session.GetState() == XR_SESSION_STATE_VISIBLE;
        if (wasUnfocused && session.IsFocused() && samples.back().ReadsInput() && samples.back().hand) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(wasUnfocused) << "never unfocused";
    ASSERT_TRUE(session.IsFocused() && samples.back().ReadsInput() && samples.back().hand)
        << "focused again without input";

    // Losing focus goes no lower than visible: there is no "synchronized" or "stopping" as when
    // the headset comes off.
    EXPECT_EQ(FromFocus(StatesLogged(*log)), (std::vector<std::string>{"focused", "visible", "focused"}));
    const auto isVisible = [](const Sample& s) { return s.state == XR_SESSION_STATE_VISIBLE; };
    const auto first = std::find_if(samples.begin(), samples.end(), isVisible);
    // An empty range makes any_of false, so this also fails when the very first sample is already
    // visible.
    EXPECT_TRUE(std::any_of(samples.begin(), first, [](const Sample& s) { return s.ReadsInput() && s.hand; }))
        << "input was never read before focus went";
    const auto last = std::find_if_not(first, samples.end(), isVisible);
    // At 20 ms a turn, 0.5 s gives at most about 25 turns, and at least 6 are needed.
    ASSERT_GT(last - first, 5) << "unfocused for too few turns to tell";
    for (auto unfocused = first; unfocused != last; ++unfocused) {
        // The session must go on running here, so the empty input has to follow from the missing
        // focus and not from a stopped session.
        EXPECT_TRUE(unfocused->running) << "the session stopped";
        EXPECT_TRUE(unfocused->ReadsNothing()) << "input read without focus";
    }
}

struct ExitRow {
    std::string name;
    std::string headsetScript;
    XrSessionState askedIn;  ///< The application asks to exit once the session is here.
    std::vector<std::string> states;
    // PrintToStringParamName builds the test's name from this, so names must be unique and hold
    // just letters, digits and underscores.
    friend void PrintTo(const ExitRow& row, std::ostream* out) { *out << row.name; }
};

class OpenXrExitTest : public OpenXrLifecycleTest, public ::testing::WithParamInterface<ExitRow> {};

TEST_P(OpenXrExitTest, AnExitAskedForEndsTheSessionAsAsked) {
    if (!StartRuntime(GetParam().headsetScript)) {
        GTEST_SKIP() << MonadoRuntime::SKIPPED;
    }
    platform::OpenXrSession session(true);
    session.CreateSession(nullptr);
    const auto end = std::chrono::steady_clock::now() + DEADLINE;
    bool alive = true;
    while (alive && std::chrono::steady_clock::now() < end) {
        alive = session.PollEvents();
        // The state can last for many turns, so IsExitRequested keeps the request from being
        // repeated.
        if (alive && session.GetState() == GetParam().askedIn && !session.IsExitRequested()) {
            session.RequestExit();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(alive) << "still running in state " << session.GetState();
    // Tells an exit the application asked for from one the runtime imposed.
    EXPECT_EQ(session.GetEnding(), platform::OpenXrSession::Ending::requested);
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(FromFocus(StatesLogged(*log)), GetParam().states);
}

// Asked while unfocused, the running session is taken down through "synchronized" and "stopping"
// to "exiting". Asked while off, it has already stopped, so the list ends at "idle".
INSTANTIATE_TEST_SUITE_P(
    WhereAsked, OpenXrExitTest,
    ::testing::Values(ExitRow{"unfocused",
                              "on:0.2 unfocused",
                              XR_SESSION_STATE_VISIBLE,
                              {"focused", "visible", "synchronized", "stopping", "exiting"}},
                      ExitRow{"off",
                              "on:0.2 off",
                              XR_SESSION_STATE_IDLE,
                              {"focused", "visible", "synchronized", "stopping", "idle"}}),
    ::testing::PrintToStringParamName());

struct EndingRow {
    std::string name;
    std::string headsetScript;
    std::string lastState;
    std::string message;  ///< In the warning the user sees.
    friend void PrintTo(const EndingRow& row, std::ostream* out) { *out << row.name; }
};

class OpenXrEndingTest : public OpenXrLifecycleTest, public ::testing::WithParamInterface<EndingRow> {};

TEST_P(OpenXrEndingTest, TheApplicationEndsCleanlyAndSaysWhy) {
    if (!StartRuntime(GetParam().headsetScript)) {
        GTEST_SKIP() << MonadoRuntime::SKIPPED;
    }
    // Declared before the application, so the directory is still there while the application is
    // destroyed.
    platform::TempDirectory data;
    HeadsetApplication application(data.Path());
    // Run has to return by itself once the script ends the session; DEADLINE does not bound it.
    EXPECT_NO_THROW(application.Run());

    // The application's own loop went through the headset coming off and on before the end.
    const std::vector<std::string> states = FromFocus(StatesLogged(*log));
    const std::vector<std::string> offAndOn{"focused", "visible",      "synchronized", "stopping", "idle",
                                            "ready",   "synchronized", "visible",      "focused"};
    // Guards the iterator arithmetic below, which would run past the end of a shorter list.
    ASSERT_GE(states.size(), offAndOn.size());
    EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + offAndOn.size()), offAndOn);
    // States between the ninth and the last are not compared. A list that stopped after the nine
    // would end in "focused", which neither row accepts.
    EXPECT_EQ(states.back(), GetParam().lastState);
    EXPECT_TRUE(std::any_of(log->Entries().begin(), log->Entries().end(),
                            [](const platform::CaptureLogSink::Entry& entry) {
                                // Level and text must match in the same entry, so the message
                                // logged at another level does not count.
                                return entry.level == platform::Log::Level::warning &&
                                       entry.text.find(GetParam().message) != std::string::npos;
                            }))
        << "no warning saying \"" << GetParam().message << "\"";
}

// Both rows give the headset another 0.3 s on before the ending, time to regain focus and complete
// the nine states checked first.
INSTANTIATE_TEST_SUITE_P(
    Endings, OpenXrEndingTest,
    ::testing::Values(EndingRow{"lost", "on:0.3 off:0.3 on:0.3 lost", "loss pending",
                                "lost the session (the headset was disconnected or the runtime failed)"},
                      EndingRow{"exit", "on:0.3 off:0.3 on:0.3 exit", "exiting",
                                "ended the session; the application ends"}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace roomevac
