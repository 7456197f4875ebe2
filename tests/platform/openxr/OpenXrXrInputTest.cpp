/*
 * Plays scripted controllers, hands and head poses into a Monado runtime and checks that
 * OpenXrXrInput reads the same state back. Each step goes from a ScriptedXrInput through
 * MonadoRemote to the runtime, and from there through the focused session into the input. The main
 * test runs a table of cases over one session, giving each a fresh script. A second fixture adds a
 * test layer that aims tracked hands, to tell the runtime's aim from the one derived from the
 * joints.
 */
#include "platform/openxr/OpenXrXrInput.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/openxr/MonadoRemote.h"
#include "platform/openxr/OpenXrSession.h"
#include "platform/xr/ScriptedXrInput.h"
#include "platform/xr/XrHandBone.h"
#include "support/MonadoRuntime.h"

namespace platform {
namespace {

using roomevac::testing::MonadoRuntime;

constexpr float NEAR = 1e-3F;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = NEAR) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares two turned axes rather than quaternion components, since q and -q are the same rotation
// but differ in every sign. Forward and up together fix the whole turn; one axis alone would miss
// a roll about it.
void ExpectSameTurn(const Quat& actual, const Quat& expected) {
    ExpectNear(actual * Vec3::Forward(), expected * Vec3::Forward());
    ExpectNear(actual * Vec3::Up(), expected * Vec3::Up());
}

/// A headless session over Monado's remote driver: what the script holds goes to the runtime, and the
/// OpenXR input reads it back.
class OpenXrXrInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtime.Start()) {
            GTEST_SKIP() << MonadoRuntime::SKIPPED;
        }
        // Called through the virtual hook before the session exists, so a derived fixture's layer
        // is in place when the session is made.
        UseLayer();
        session = std::make_unique<OpenXrSession>(true);
        session->CreateSession(nullptr);
        input = std::make_unique<OpenXrXrInput>(*session);
        remote = std::make_unique<MonadoRemote>(runtime.GetPort());
        // Focus arrives through polled events, so they are pumped every 10 ms for up to 5 seconds.
        // The loop also ends early if PollEvents returns false; the assertion after it catches
        // both ways of not getting there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (session->PollEvents() && !session->IsFocused() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(session->IsFocused()) << "state " << session->GetState();
    }

    /// Loads a test layer over the runtime before the session starts; none here.
    virtual void UseLayer() {}

    /// Sends the script, holds it long enough for the runtime to take it, and refreshes the input.
    void Play() {
        script->RefreshFrame();
        // A failed assertion here leaves only Play, not the test that called it, so the caller's
        // checks still run, on old input.
        ASSERT_TRUE(remote->Send(*script));
        // The runtime takes the state in on its own time, with no reply waited for here; reading
        // at once could still see the previous script.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        session->PollEvents();
        // No frame loop runs in this fixture to supply a display time, so the current time is set
        // by hand. It has to be set before the input refreshes.
        session->GetContext().predictedDisplayTime = session->Now();
        input->RefreshFrame();
    }

    // The order matters: members are destroyed from last to first, so the input goes before the
    // session it was built on, and the runtime outlives everything that talks to it.
    MonadoRuntime runtime;
    std::unique_ptr<OpenXrSession> session;
    std::unique_ptr<OpenXrXrInput> input;
    std::unique_ptr<MonadoRemote> remote;
    std::unique_ptr<ScriptedXrInput> script = std::make_unique<ScriptedXrInput>();
};

TEST_F(OpenXrXrInputTest, ControlsReadBackAsTheScriptHoldsThem) {
    struct Row {
        std::string name;
        std::function<void(ScriptedXrInput&)> hold;
        std::function<void(const OpenXrXrInput&)> check;
    };
    // Checks all seven buttons, not just the held one, so a binding that sets two buttons or the
    // wrong one fails too. The button is captured by value because the returned check outlives
    // this call.
    const auto onlyHeld = [](XrButton held) {
        return [held](const OpenXrXrInput& read) {
            for (const XrButton button :
                 {XrButton::one, XrButton::two, XrButton::three, XrButton::four, XrButton::start,
                  XrButton::leftStickClick, XrButton::rightStickClick}) {
                EXPECT_EQ(read.IsButtonHeld(button), button == held) << "button " << ButtonIndex(button);
            }
        };
    };
    const auto press = [](XrButton button) {
        return [button](ScriptedXrInput& s) { s.SetButtonHeld(button, true); };
    };
    const std::vector<Row> rows{
        // The remote driver's Index controllers stand in for Touch: A/B right, X/Y and menu left.
        {"A", press(XrButton::one), onlyHeld(XrButton::one)},
        {"B", press(XrButton::two), onlyHeld(XrButton::two)},
        {"X", press(XrButton::three), onlyHeld(XrButton::three)},
        {"Y", press(XrButton::four), onlyHeld(XrButton::four)},
        {"menu", press(XrButton::start), onlyHeld(XrButton::start)},
        {"leftStickClick", press(XrButton::leftStickClick), onlyHeld(XrButton::leftStickClick)},
        {"rightStickClick", press(XrButton::rightStickClick), onlyHeld(XrButton::rightStickClick)},
        {"triggers and grips per side",
         [](ScriptedXrInput& s) {
             s.SetTrigger(XrSide::left, 0.8F);
             s.SetTrigger(XrSide::right, 0.3F);
             s.SetGrip(XrSide::left, 0.25F);
             s.SetGrip(XrSide::right, 0.7F);
         },
         [](const OpenXrXrInput& read) {
             EXPECT_NEAR(read.GetTrigger(XrSide::left), 0.8F, NEAR);
             EXPECT_NEAR(read.GetTrigger(XrSide::right), 0.3F, NEAR);
             EXPECT_NEAR(read.GetGrip(XrSide::left), 0.25F, NEAR);
             EXPECT_NEAR(read.GetGrip(XrSide::right), 0.7F, NEAR);
         }},
        {"thumbsticks",
         [](ScriptedXrInput& s) {
             s.SetThumbstick(XrSide::left, {0.6F, -0.2F});
             s.SetThumbstick(XrSide::right, {-0.5F, 0.9F});
         },
         [](const OpenXrXrInput& read) {
             EXPECT_NEAR(read.GetThumbstick(XrSide::left).x, 0.6F, NEAR);
             EXPECT_NEAR(read.GetThumbstick(XrSide::left).y, -0.2F, NEAR);
             EXPECT_NEAR(read.GetThumbstick(XrSide::right).x, -0.5F, NEAR);
             EXPECT_NEAR(read.GetThumbstick(XrSide::right).y, 0.9F, NEAR);
         }},
        {"head and controller poses in the scene's axes",
         [](ScriptedXrInput& s) {
             s.SetHeadPose({{0.3F, 1.5F, -0.2F}, Quat::AngleAxis(30.0F, Vec3::Up())});
             s.SetControllerPose(XrSide::left, {{-0.3F, 1.1F, 0.4F}, Quat::AngleAxis(-20.0F, Vec3::Right())});
             // Gives the right controller a turn aimed at a point instead of a spelled-out
             // rotation, so the check takes the expected pose from the script.
             s.Aim(XrSide::right, {1.0F, 0.0F, 2.0F});
         },
         [this](const OpenXrXrInput& read) {
             // The same numbers go in and come out, so the conversion to the runtime's axes and
             // the one back must cancel; a sign flipped on one side only would show here.
             ExpectNear(read.GetHeadPose().position, {0.3F, 1.5F, -0.2F});
             ExpectSameTurn(read.GetHeadPose().rotation, Quat::AngleAxis(30.0F, Vec3::Up()));
             for (const XrSide side : {XrSide::left, XrSide::right}) {
                 EXPECT_TRUE(read.IsControllerInUse(side));
                 // Goes through the fixture's member at check time, since the script is replaced
                 // for each row and a pointer captured while building the table would be stale.
                 ExpectNear(read.GetControllerPose(side).position, script->GetControllerPose(side).position);
                 ExpectSameTurn(read.GetControllerPose(side).rotation,
                                script->GetControllerPose(side).rotation);
                 ExpectNear(read.GetGripPose(side).position, script->GetControllerPose(side).position);
             }
         }},
        {"a controller put away is not in use and holds nothing",
         [](ScriptedXrInput& s) {
             s.SetControllerInUse(XrSide::right, false);
             // The button stays held in the script on purpose: A belongs to the right controller,
             // so it must read as released once that controller is out of use.
             s.SetButtonHeld(XrButton::one, true);
         },
         [](const OpenXrXrInput& read) {
             EXPECT_FALSE(read.IsControllerInUse(XrSide::right));
             EXPECT_TRUE(read.IsControllerInUse(XrSide::left));
             EXPECT_FALSE(read.IsButtonHeld(XrButton::one));
         }},
        {"a tracked hand gives the whole skeleton around the controller",
         [](ScriptedXrInput& s) {
             s.SetHandTracked(XrSide::left, s.GetScriptedControllerPose(XrSide::left));
         },
         [this](const OpenXrXrInput& read) {
             ASSERT_TRUE(read.HasHandTracking());
             const std::vector<Pose> bones = read.GetHandBones(XrSide::left);
             ASSERT_EQ(bones.size(), XR_HAND_BONE_COUNT);
             // A loose bound of 25 cm: the wrist only has to be near the scripted controller, not
             // at it.
             EXPECT_LT(Vec3::Distance(bones[BoneIndex(XrHandBone::wristRoot)].position,
                                      script->GetControllerPose(XrSide::left).position),
                       0.25F);
             // Guards against a skeleton of the right size whose joints all sit at one point.
             EXPECT_GT(Vec3::Distance(bones[BoneIndex(XrHandBone::indexTip)].position,
                                      bones[BoneIndex(XrHandBone::index3)].position),
                       0.0F);
             // Without an aim from the runtime the hand points from its index knuckle.
             ASSERT_TRUE(read.GetHandPointerPose(XrSide::left).has_value());
             ExpectNear(read.GetHandPointerPose(XrSide::left)->position,
                        bones[BoneIndex(XrHandBone::index1)].position);
             // Only the left hand was tracked, and an untracked hand gives no bones rather than a
             // default skeleton.
             EXPECT_TRUE(read.GetHandBones(XrSide::right).empty());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh script for each row keeps buttons and poses held by one row from leaking into
        // the next, while the session and remote are shared by all of them.
        script = std::make_unique<ScriptedXrInput>();
        row.hold(*script);
        Play();
        row.check(*input);
    }
}

/// The same over our test layer, which aims each tracked hand (XR_FB_hand_tracking_aim) from its
/// index fingertip.
class OpenXrHandAimTest : public OpenXrXrInputTest {
protected:
    void UseLayer() override { MonadoRuntime::UseTestLayer(ROOMEVAC_FB_LAYER_DIR, ""); }
};

TEST_F(OpenXrHandAimTest, TheHandPointsWhereTheRuntimeAimsIt) {
    // Without the extension the pointer would fall back to the index knuckle, so this is settled
    // before any position is compared.
    ASSERT_TRUE(session->GetContext().HasExtension(XR_FB_HAND_TRACKING_AIM_EXTENSION_NAME));
    script = std::make_unique<ScriptedXrInput>();
    script->SetHandTracked(XrSide::right, script->GetScriptedControllerPose(XrSide::right));
    Play();
    const std::vector<Pose> bones = input->GetHandBones(XrSide::right);
    ASSERT_EQ(bones.size(), XR_HAND_BONE_COUNT);
    const std::optional<Pose> pointer = input->GetHandPointerPose(XrSide::right);
    ASSERT_TRUE(pointer.has_value());
    ExpectNear(pointer->position, bones[BoneIndex(XrHandBone::indexTip)].position);
    // The fallback starts exactly at the index knuckle, so a pointer more than 1 cm from it cannot
    // be the fallback.
    EXPECT_GT(Vec3::Distance(pointer->position, bones[BoneIndex(XrHandBone::index1)].position), 0.01F)
        << "the pointer is the one worked out from the joints";
    // The left hand is not tracked in this script, so it must have no pointer even with the aiming
    // layer loaded.
    EXPECT_FALSE(input->GetHandPointerPose(XrSide::left).has_value());
}

}  // namespace
}  // namespace platform
