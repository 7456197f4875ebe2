/*
 * Plays short JSON session scripts frame by frame against a scripted input device and a recording
 * host, then checks the state both are left in. Each test loads a script, which builds the player
 * around the shared device and host, and then runs numbered frames whose times come from the frame
 * number. A frame advances the player first and refreshes the device second, and the checks read
 * the device after both. Timed presses, poses, waits on a condition, timeouts and failed controls
 * are all observed this way.
 */
#include "platform/session/SessionPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/session/SessionFileReader.h"

namespace platform {
namespace {

// One second is 64 frames, so a script time of 0.0625 s is 4 frames and 1.5 s falls exactly on
// frame 96.
constexpr float DT = 1.0F / 64.0F;  // exact in binary, so frame times are exact

// Stands in for the application: it answers conditions through a replaceable function and records
// the other requests in the order they came.
class FakeHost : public SessionHost {
public:
    // Says no by default, so a wait that is not given its own answer can end only by its timeout.
    std::function<bool(const SessionCondition&)> condition = [](const SessionCondition&) { return false; };
    std::vector<std::pair<std::string, std::optional<nlohmann::json>>> operated;
    std::vector<std::string> screenshots;
    std::vector<std::string> captions;
    bool uiWorks = true;

    bool IsConditionMet(const SessionCondition& c) override { return condition(c); }
    bool OperateUi(const std::string& control, const std::optional<nlohmann::json>& value) override {
        // The request is recorded before the answer is given, so a refused control shows up here
        // too.
        operated.emplace_back(control, value);
        return uiWorks;
    }
    bool TakeScreenshot(const std::string& file) override {
        screenshots.push_back(file);
        return true;
    }
    void ShowCaption(const std::string& text) override { captions.push_back(text); }
};

// The player works on the input and host beside it. They are declared before it, so they are
// destroyed after it.
class SessionPlayerTest : public ::testing::Test {
protected:
    ScriptedXrInput input;
    FakeHost host;
    std::unique_ptr<SessionPlayer> player;

    // Must run before Frame, since the player is null until then. The name given to the parser is
    // just a label here, as the text is passed in directly.
    void Load(const std::string& text) {
        player = std::make_unique<SessionPlayer>(SessionFileReader::Parse(text, "s.json"), input, host);
    }
    /// One frame as the application runs it: the player, then the device's refresh.
    void Frame(int k) {
        // The time is absolute, not a step since the last frame, so a test may jump from frame 0
        // straight to frame 32.
        player->Advance(static_cast<float>(k) * DT);
        input.RefreshFrame();
    }
    /// Frames from..to-1 in which `probe` held.
    std::vector<int> FramesWhere(int from, int to, const std::function<bool()>& probe) {
        // Really runs the frames, so the player has moved on to frame to-1 when this returns. The
        // probe is asked after the frame is complete.
        std::vector<int> frames;
        for (int k = from; k < to; ++k) {
            Frame(k);
            if (probe()) {
                frames.push_back(k);
            }
        }
        return frames;
    }
};

// The expected counterpart of FramesWhere, with the same excluded end: Range(0, 24) is 0 to 23.
std::vector<int> Range(int from, int to) {
    std::vector<int> frames;
    for (int k = from; k < to; ++k) {
        frames.push_back(k);
    }
    return frames;
}

TEST_F(SessionPlayerTest, InputsAreSetAtTheirTimeAndReleasedWhenForRunsOut) {
    Load(R"({ "steps": [
        { "at": 1.0, "hold": ["A"], "for": 0.0625 },
        { "at": 1.5, "trigger": { "right": 0.8 }, "stick": { "left": [0.5, -0.5] }, "for": 0.125 },
        { "at": 1.75, "hold": ["X"] },
        { "at": 2.0, "grip": { "left": 0.7 }, "release": ["X"] }
    ] })");
    // The values are recorded for the whole run first and compared afterwards, with the frame
    // number traced so that a mismatch names its frame.
    std::vector<bool> a;
    std::vector<float> trigger;
    std::vector<Vec2> stick;
    std::vector<bool> x;
    std::vector<float> grip;
    for (int k = 0; k < 160; ++k) {
        Frame(k);
        a.push_back(input.IsButtonHeld(XrButton::one));
        trigger.push_back(input.GetTrigger(XrSide::right));
        stick.push_back(input.GetThumbstick(XrSide::left));
        x.push_back(input.IsButtonHeld(XrButton::three));
        grip.push_back(input.GetGrip(XrSide::left));
    }
    for (int k = 0; k < 160; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a[k], k >= 64 && k < 68);  // 1.0 s for 4 frames
        // 1.5 s is frame 96 and 0.125 s is 8 frames, so frame 103 is the last one with the axes
        // on.
        const bool axesOn = k >= 96 && k < 104;
        EXPECT_EQ(trigger[k], axesOn ? 0.8F : 0.0F);
        EXPECT_EQ(stick[k], axesOn ? Vec2(0.5F, -0.5F) : Vec2());
        EXPECT_EQ(x[k], k >= 112 && k < 128);  // held until the step that lets it go
        // The grip step has no "for", so its value stays until the end of the run.
        EXPECT_EQ(grip[k], k >= 128 ? 0.7F : 0.0F);
    }
    EXPECT_TRUE(player->IsFinished());
    EXPECT_FALSE(player->IsFailed());
}

// B is pressed at frame 0 with its release due at frame 16, then pressed again at frame 8 with a
// release at frame 24. Y is pressed again at frame 4 without a release. In both cases the second
// press must cancel the release of the first.
TEST_F(SessionPlayerTest, ANewerPressKeepsOnlyItsOwnReleaseTime) {
    Load(R"({ "steps": [
        { "at": 0.0, "hold": ["B", "Y"], "for": 0.25 },
        { "at": 0.0625, "hold": ["Y"] },
        { "at": 0.125, "hold": ["B"], "for": 0.25 }
    ] })");
    const auto b = FramesWhere(0, 64, [&] { return input.IsButtonHeld(XrButton::two); });
    // Had the release of the first press survived, the frames would stop at 15.
    EXPECT_EQ(b, Range(0, 24));                       // until 0.125 + 0.25 s
    EXPECT_TRUE(input.IsButtonHeld(XrButton::four));  // the later press has no release
    EXPECT_TRUE(player->IsFinished());
}

// The single step has run at frame 0, so the next step index is past the end, yet the play goes on
// until the release at 0.5 s, which is frame 32.
TEST_F(SessionPlayerTest, TheFinishWaitsForTheLastRelease) {
    Load(R"({ "steps": [ { "at": 0.0, "hold": ["A"], "for": 0.5 } ] })");
    Frame(0);
    EXPECT_EQ(player->GetNextStep(), 1U);
    EXPECT_FALSE(player->IsFinished());
    Frame(32);
    EXPECT_FALSE(input.IsButtonHeld(XrButton::one));
    EXPECT_TRUE(player->IsFinished());
}

TEST_F(SessionPlayerTest, AimTurnsThePrimaryOrNamedControllerThroughItsTarget) {
    Load(R"({ "steps": [
        { "at": 0, "aim": [1.0, 0.0, 2.0] },
        { "at": 0, "aim": [-1.0, 0.5, 3.0], "controller": "left" }
    ] })");
    Frame(0);
    // Projects the way to the target onto the forward direction and checks that the point at that
    // distance is the target. For the right controller the way is (0.8, -1.3, 1.65), about 2.25
    // long. A distance above zero rules out pointing directly away.
    const auto expectThrough = [](const Pose& pose, const Vec3& target) {
        const Vec3 toTarget = target - pose.position;
        const float along = Vec3::Dot(toTarget, pose.Forward());
        EXPECT_GT(along, 0.0F);
        EXPECT_LT(Vec3::Distance(pose.position + pose.Forward() * along, target), 1e-5F);
    };
    expectThrough(input.GetControllerPose(XrSide::right), {1.0F, 0.0F, 2.0F});
    expectThrough(input.GetControllerPose(XrSide::left), {-1.0F, 0.5F, 3.0F});
    // Aiming turns the controller where it stands, so its position must be unchanged.
    EXPECT_EQ(input.GetControllerPose(XrSide::right).position, Vec3(0.2F, 1.3F, 0.35F));
}

// One step both turns the controller and places its tip. The turn has to come first, because
// turning afterwards would swing the tip off the point.
TEST_F(SessionPlayerTest, TipStepPutsTheTipOnThePointAfterTheStepsPoseChange) {
    Load(R"({ "steps": [
        { "at": 0, "controllerPose": { "side": "left", "forward": [1, -1, 0] }, "tip": [0.3, 0.0, 0.6] }
    ] })");
    // With an offset from the grip position, placing the controller itself on the point would not
    // pass.
    input.SetControllerTipOffset({0.0F, -0.01F, 0.05F});
    // The tip names no side and so goes to the primary controller, which is made the same one the
    // pose change names.
    player->SetPrimaryController(XrSide::left);
    Frame(0);
    const Pose pose = input.GetControllerPose(XrSide::left);
    EXPECT_LT(Vec3::Distance(pose.Forward(), Vec3(1.0F, -1.0F, 0.0F).Normalized()), 1e-5F);
    const Vec3 tip = pose.position + pose.rotation * input.GetControllerTipOffset();
    EXPECT_LT(Vec3::Distance(tip, {0.3F, 0.0F, 0.6F}), 1e-6F);
    EXPECT_EQ(input.GetControllerPose(XrSide::right).position, Vec3(0.2F, 1.3F, 0.35F));
}

// The first step gives the head a position and no direction, the second a direction and no
// position. Each must leave the other part as it was.
TEST_F(SessionPlayerTest, HeadAndInUseStepsChangeOnlyWhatTheyName) {
    Load(R"({ "steps": [
        { "at": 0, "head": { "position": [1, 1.5, 2] }, "inUse": { "right": false } },
        { "at": 0.5, "head": { "forward": [-1, 0, 0] }, "inUse": { "right": true, "left": false } }
    ] })");
    Frame(0);
    EXPECT_EQ(input.GetHeadPose().position, Vec3(1.0F, 1.5F, 2.0F));
    EXPECT_EQ(input.GetHeadPose().rotation, Quat::Identity());
    EXPECT_FALSE(input.IsControllerInUse(XrSide::right));
    EXPECT_TRUE(input.IsControllerInUse(XrSide::left));
    Frame(32);
    EXPECT_EQ(input.GetHeadPose().position, Vec3(1.0F, 1.5F, 2.0F));
    EXPECT_LT(Vec3::Distance(input.GetHeadPose().Forward(), Vec3(-1.0F, 0.0F, 0.0F)), 1e-5F);
    EXPECT_TRUE(input.IsControllerInUse(XrSide::right));
    EXPECT_FALSE(input.IsControllerInUse(XrSide::left));
}

TEST_F(SessionPlayerTest, UntilWaitsForTheConditionThenRunsTheFollowingSteps) {
    Load(R"({ "steps": [
        { "until": { "status": "Character creation mode" }, "timeout": 5, "hold": ["A"] },
        { "at": 0.25, "ui": "traceLengthSlider", "value": 0.5, "screenshot": "after.png", "caption": "Traces" }
    ] })");
    // Frame 40 is 0.625 s: past the second step's 0.25 s, but well before the 5 s timeout at frame
    // 320.
    int shownFrom = 40;
    int frame = 0;
    std::vector<SessionCondition> asked;
    // Reads the frame counter by reference, which is why the loop below counts in a variable
    // declared outside it.
    host.condition = [&](const SessionCondition& c) {
        asked.push_back(c);
        return frame >= shownFrom;
    };
    for (frame = 0; frame < 40; ++frame) {
        Frame(frame);
    }
    // The hold belongs to the waiting step itself and must not take effect until the wait ends.
    EXPECT_FALSE(input.IsButtonHeld(XrButton::one));
    EXPECT_TRUE(host.operated.empty());
    EXPECT_TRUE(host.captions.empty());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), (SessionCondition{SessionCondition::Kind::status, "Character creation mode"}));

    Frame(frame);  // the condition holds: the wait ends and the step already due runs in the same frame
    EXPECT_TRUE(input.IsButtonHeld(XrButton::one));
    ASSERT_EQ(host.operated.size(), 1U);
    EXPECT_EQ(host.operated[0].first, "traceLengthSlider");
    EXPECT_EQ(host.operated[0].second, nlohmann::json(0.5));
    EXPECT_EQ(host.screenshots, std::vector<std::string>{"after.png"});
    EXPECT_EQ(host.captions, std::vector<std::string>{"Traces"});
    EXPECT_TRUE(player->IsFinished());
    EXPECT_FALSE(player->IsFailed());
}

TEST_F(SessionPlayerTest, UntilFailsAfterItsTimeoutNamingStepLineAndCondition) {
    Load(R"({ "steps": [
        { "at": 1.0 },
        { "until": "allArrived", "timeout": 2.5 },
        { "at": 0, "hold": ["A"] }
    ] })");
    // Waiting starts at 1.0 s (frame 64); 2.5 s later is frame 224.
    for (int k = 0; k < 224; ++k) {
        Frame(k);
    }
    EXPECT_FALSE(player->IsFailed());
    // 1.0 s plus 2.5 s is 3.5 s, frame 224. The frame before it, at 3.484375 s, still counts as
    // waiting.
    Frame(224);
    EXPECT_TRUE(player->IsFailed());
    // A failed play counts as finished too, so a caller that waits for the end must also ask
    // whether it failed.
    EXPECT_TRUE(player->IsFinished());
    EXPECT_EQ(player->GetFailure(),
              "step 2 (line 3): timed out after 2.5 s waiting for all characters to arrive");
    Frame(225);
    EXPECT_FALSE(input.IsButtonHeld(XrButton::one));  // nothing runs after a failure
}

TEST_F(SessionPlayerTest, AControlTheHostCannotOperateFailsThePlay) {
    Load(R"({ "steps": [
        { "at": 0, "ui": "noSuchControl" },
        { "at": 0, "hold": ["A"] }
    ] })");
    host.uiWorks = false;
    Frame(0);
    EXPECT_TRUE(player->IsFailed());
    EXPECT_EQ(player->GetFailure(),
              "step 1 (line 2): the menu control \"noSuchControl\" could not be operated");
    // The second step was due in the same frame, but the failure stops the play before it.
    EXPECT_FALSE(input.IsButtonHeld(XrButton::one));
}

}  // namespace
}  // namespace platform
