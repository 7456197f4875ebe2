/*
 * Steps a small scene in fixed frames and checks what an animator reports, its state, normalised
 * time and fades, against the rotation it gives one arm node. A small two-state controller drives
 * most tests, and the expected arm angle is worked out separately from the clip's keys. Tests set
 * a controller first, then parameters, Play or speed, and then tick, because a "go" value that
 * disagrees with the playing state starts a fade on the next frame. The last test checks freezing
 * on the vertices of a whole skinned figure instead.
 */
#include "platform/animation/Animator.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/ProceduralHumanoid.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

// In seconds. At speed 1, one frame advances the 2 s swing by 0.05 / 2 = 0.025 of a cycle, the
// unit behind the expected times below.
constexpr float FRAME = 0.05F;
constexpr float SWING_LENGTH = 2.0F;
const std::uint32_t REST = Animator::StringToHash("Rest");
const std::uint32_t SWING = Animator::StringToHash("Swing");

/// "Swing" lifts the arm 90 degrees about x at 1 s and lowers it again by 2 s; "Rest" holds it down.
std::shared_ptr<const AnimatorController> MakeController(float swingSpeed = 1.0F,
                                                         bool startSwinging = false) {
    auto swing = std::make_shared<AnimationClip>("Swing", SWING_LENGTH);
    swing->AddRotationKey("Arm", 0.0F, Quat::Identity());
    swing->AddRotationKey("Arm", 1.0F, Quat::AngleAxis(90, Vec3::Right()));
    swing->AddRotationKey("Arm", 2.0F, Quat::Identity());
    auto rest = std::make_shared<AnimationClip>("Rest", 1.0F);
    rest->AddRotationKey("Arm", 0.0F, Quat::Identity());

    auto controller = std::make_shared<AnimatorController>();
    // The parameter starts in agreement with the default state chosen below, so the first frame
    // begins no fade and the pose is that of a single clip.
    controller->AddBool("go", startSwinging);
    const int restState = controller->AddState("Rest", rest);
    const int swingState = controller->AddState("Swing", swing, swingSpeed);
    controller->SetDefaultState(startSwinging ? swingState : restState);
    // The two conditions are opposites, so exactly one of these transitions applies for either
    // value of "go".
    controller->AddTransition(AnimatorController::ANY_STATE, swingState, {{"go", true}}, 0.2F);
    controller->AddTransition(AnimatorController::ANY_STATE, restState, {{"go", false}}, 0.2F);
    return controller;
}

/// Arm angle the swing clip gives at a normalised time.
float SwingAngle(float normalizedTime) {
    // Dropping the whole cycles makes the time wrap: 1.25 becomes 0.25, which is 0.5 s into the
    // clip and gives 45 degrees. The arm turns about one axis, so the angle changes evenly by 90
    // degrees a second between keys.
    const float t = (normalizedTime - std::floor(normalizedTime)) * SWING_LENGTH;
    return t <= 1.0F ? 90.0F * t : 90.0F * (2.0F - t);
}

// The scene is declared first because the references below it are initialised in order from nodes
// it creates. The arm hangs under a shoulder, so the clips' "Arm" keys must reach a node deeper
// than a direct child.
struct AnimatorFixture : ::testing::Test {
    Scene scene;
    Node& root = scene.CreateNode("figure");
    Node& arm = scene.CreateNode("Arm", &scene.CreateNode("Shoulder", &root));
    Animator& animator = root.AddComponent<Animator>();

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME);
        }
    }
    // The angle has a size but no direction, so a swing the wrong way round would read the same
    // here.
    [[nodiscard]] float ArmAngle() const { return Quat::Angle(Quat::Identity(), arm.GetLocalRotation()); }
};

// The expected values are literals because the other tests compare hashes made by this same
// function and would not notice if it changed.
TEST(AnimatorHash, IsTheFnv1aHashOfTheName) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"", 0x811c9dc5U},        // the hash's offset basis
        {"a", 0xe40c292cU},       // published FNV-1a test vectors
        {"foobar", 0xbf9cf968U},  //
        {"Walk", 0x22ccd730U},    // a state of the humanoid
    };
    for (const auto& [name, hash] : cases) {
        EXPECT_EQ(Animator::StringToHash(name), hash) << name;
    }
}

// The expected time is frames * FRAME * both speeds / SWING_LENGTH, for example 10 * 0.05 * 0.5 /
// 2 = 0.125 for the slowed state.
struct TimeCase {
    float animatorSpeed;
    float stateSpeed;
    int frames;
    float expected;
};

TEST_F(AnimatorFixture, NormalisedTimeCountsCyclesOfFrameTimeTimesBothSpeeds) {
    const TimeCase cases[] = {
        {1.0F, 1.0F, 10, 0.25F},   // 0.5 s of a 2 s clip
        {2.0F, 1.0F, 10, 0.5F},    // animator speed
        {1.0F, 0.5F, 10, 0.125F},  // state speed
        {1.0F, 1.0F, 50, 1.25F},   // more than one cycle
    };
    for (const auto& c : cases) {
        // Each case relies on a new controller starting the state from time zero; otherwise the
        // second case would carry on from 0.25.
        animator.SetController(MakeController(c.stateSpeed, true));
        animator.SetSpeed(c.animatorSpeed);
        Run(c.frames);
        const auto info = animator.GetCurrentStateInfo();
        EXPECT_EQ(info.shortNameHash, SWING);
        // The reported time keeps its whole cycles, 1.25 in the last case, while the pose depends
        // on the fraction alone.
        EXPECT_NEAR(info.normalizedTime, c.expected, 1e-5F) << c.frames << " frames at " << c.animatorSpeed;
        EXPECT_NEAR(ArmAngle(), SwingAngle(c.expected), 0.01F);
    }
}

TEST_F(AnimatorFixture, PlayJumpsToTheStateAtTheGivenTimeAndPosesAtOnce) {
    animator.SetController(MakeController());
    // Half a cycle is 1 s, the top of the swing. No frame runs before the checks, so the pose has
    // to come from Play itself.
    animator.Play(SWING, 0, 0.5F);
    EXPECT_EQ(animator.GetCurrentStateInfo().shortNameHash, SWING);
    EXPECT_EQ(animator.GetCurrentStateInfo().normalizedTime, 0.5F);
    EXPECT_NEAR(ArmAngle(), 90.0F, 0.01F);

    // Without this the next frame would start fading to Rest, as "go" is still false. The frame
    // then leads to 0.525, or 1.05 s, where the arm is at 85.5 degrees.
    animator.SetBool("go", true);
    Run(1);
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.5F + FRAME / SWING_LENGTH, 1e-6F);
    EXPECT_NEAR(ArmAngle(), SwingAngle(0.5F + FRAME / SWING_LENGTH), 0.01F);
}

TEST_F(AnimatorFixture, BoolParametersCrossFadeBetweenStates) {
    animator.SetController(MakeController());
    Run(2);
    EXPECT_EQ(animator.GetCurrentStateInfo().shortNameHash, REST);

    animator.SetBool("go", true);
    Run(1);
    // During a fade the state being left still counts as the current one, and the one coming in is
    // reported as next.
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_EQ(animator.GetCurrentStateInfo().shortNameHash, REST);
    EXPECT_EQ(animator.GetNextStateInfo().shortNameHash, SWING);
    Run(4);  // past the 0.2 s fade
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.GetCurrentStateInfo().shortNameHash, SWING);
    // The incoming state's clock runs from the first frame of the fade, so all five frames count:
    // 5 * 0.05 / 2 = 0.125.
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 5 * FRAME / SWING_LENGTH, 1e-5F);

    // The condition still holds, but the playing state is not entered again.
    Run(10);
    // Entering Swing again would have set its time back. Fifteen frames give 0.375, or 0.75 s, and
    // an arm at 67.5 degrees.
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 15 * FRAME / SWING_LENGTH, 1e-5F);
    EXPECT_NEAR(ArmAngle(), SwingAngle(15 * FRAME / SWING_LENGTH), 0.01F);

    animator.SetBool("go", false);
    Run(5);
    EXPECT_EQ(animator.GetCurrentStateInfo().shortNameHash, REST);
    EXPECT_NEAR(ArmAngle(), 0.0F, 0.01F);
}

TEST_F(AnimatorFixture, WhatAStateDoesNotAnimateIsBackAtRestOnceItPlays) {
    // "Lift" raises the shoulder as well as turning the arm; "Turn" only turns the arm.
    Node& shoulder = *arm.GetParent();
    const Vec3 shoulderRest = shoulder.GetLocalPosition();
    auto lift = std::make_shared<AnimationClip>("Lift", 1.0F);
    lift->AddPositionKey("Shoulder", 0.0F, {0.0F, 0.3F, 0.0F});
    lift->AddRotationKey("Arm", 0.0F, Quat::AngleAxis(30, Vec3::Right()));
    auto turn = std::make_shared<AnimationClip>("Turn", 1.0F);
    turn->AddRotationKey("Arm", 0.0F, Quat::AngleAxis(60, Vec3::Right()));
    auto controller = std::make_shared<AnimatorController>();
    controller->AddBool("lift", true);
    const int liftState = controller->AddState("Lift", lift);
    const int turnState = controller->AddState("Turn", turn);
    // A fade of 0.1 s spans two frames: the single frame run after a switch lands inside it, and
    // the four frames run after that leave it behind.
    controller->AddTransition(AnimatorController::ANY_STATE, liftState, {{"lift", true}}, 0.1F);
    controller->AddTransition(AnimatorController::ANY_STATE, turnState, {{"lift", false}}, 0.1F);
    animator.SetController(controller);

    // The second round lifts the shoulder again after Turn has played, so an offset left over from
    // the first round would show in the exact comparisons.
    for (int round = 0; round < 2; ++round) {
        animator.SetBool("lift", true);
        Run(4);
        EXPECT_EQ(shoulder.GetLocalPosition(), shoulderRest + Vec3(0.0F, 0.3F, 0.0F)) << round;
        animator.SetBool("lift", false);
        Run(1);
        EXPECT_TRUE(animator.IsInTransition());
        Run(4);  // past the fade
        EXPECT_FALSE(animator.IsInTransition());
        EXPECT_EQ(shoulder.GetLocalPosition(), shoulderRest) << round;
        EXPECT_NEAR(ArmAngle(), 60.0F, 0.01F) << round;
    }
}

TEST_F(AnimatorFixture, FiguresPlayingTogetherOrApartEachShowTheirOwnTime) {
    Node& second = scene.CreateNode("second");
    Node& secondArm = scene.CreateNode("Arm", &scene.CreateNode("Shoulder", &second));
    Node& third = scene.CreateNode("third");
    Node& thirdArm = scene.CreateNode("Arm", &scene.CreateNode("Shoulder", &third));
    auto& secondAnimator = second.AddComponent<Animator>();
    auto& thirdAnimator = third.AddComponent<Animator>();
    // All three animators share one controller, so playing time and parameter values must be kept
    // by each animator.
    const auto controller = MakeController();
    for (Animator* each : {&animator, &secondAnimator, &thirdAnimator}) {
        each->SetController(controller);
    }
    animator.Play(SWING, 0, 0.1F);
    secondAnimator.Play(SWING, 0, 0.1F);  // in step with the first
    thirdAnimator.Play(SWING, 0, 0.3F);   // a little ahead
    for (Animator* each : {&animator, &secondAnimator, &thirdAnimator}) {
        each->SetBool("go", true);
    }
    Run(3);
    // Three frames add 0.075, so the first two figures stand at 0.175 (31.5 degrees) and the third
    // at 0.375 (67.5 degrees).
    const float step = 3 * FRAME / SWING_LENGTH;
    EXPECT_NEAR(ArmAngle(), SwingAngle(0.1F + step), 0.01F);
    // Equal state, time and frames must give the very same rotation, hence no tolerance here.
    EXPECT_EQ(secondArm.GetLocalRotation(), arm.GetLocalRotation());
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), thirdArm.GetLocalRotation()), SwingAngle(0.3F + step), 0.01F);
}

TEST_F(AnimatorFixture, AFrozenStateHoldsItsFrameAndResumesWhereItWas) {
    // As a rewind does: play a recorded frame, freeze it, later let it go on.
    animator.SetController(MakeController());
    animator.Play(SWING, 0, 0.4F);
    animator.SetSpeed(0.0F);
    Run(3);  // "go" is false, so the fade to Rest begins, but frozen it never shows
    EXPECT_EQ(animator.GetCurrentStateInfo().shortNameHash, SWING);
    EXPECT_EQ(animator.GetCurrentStateInfo().normalizedTime, 0.4F);
    EXPECT_NEAR(ArmAngle(), SwingAngle(0.4F), 0.01F);

    // Set before the speed returns, so that Rest is no longer wanted when time moves on. One frame
    // later Swing plays alone at 0.425, with nothing left of the fade.
    animator.SetBool("go", true);
    animator.SetSpeed(1.0F);
    Run(1);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.GetCurrentStateInfo().shortNameHash, SWING);
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.4F + FRAME / SWING_LENGTH, 1e-6F);
}

TEST_F(AnimatorFixture, ADisabledAnimatorKeepsItsPoseAndTime) {
    animator.SetController(MakeController(1.0F, true));
    Run(4);
    const Quat pose = arm.GetLocalRotation();
    animator.SetEnabled(false);
    Run(6);
    EXPECT_EQ(arm.GetLocalRotation(), pose);
    // The six disabled frames must not count: the time stays at 0.1 and then goes on to 0.125,
    // rather than jumping ahead to catch up.
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 4 * FRAME / SWING_LENGTH, 1e-6F);
    animator.SetEnabled(true);
    Run(1);
    EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 5 * FRAME / SWING_LENGTH, 1e-6F);
}

TEST_F(AnimatorFixture, BonesTakeThePoseWhenReadAndWhatIsSetOnThemStandsUntilTheNextPose) {
    animator.SetController(MakeController(1.0F, true));
    Node& hand = scene.CreateNode("Hand", &arm);
    hand.SetLocalPosition({0.0F, -0.5F, 0.0F});
    Run(10);
    // What hangs on a bone follows the pose when read.
    const Quat swung = Quat::AngleAxis(SwingAngle(10 * FRAME / SWING_LENGTH), Vec3::Right());
    // The arm's own rotation can stand for its world rotation because the nodes above it are not
    // turned. Ten frames give 0.25, so the hand's offset is swung by 45 degrees.
    EXPECT_LT(Vec3::Distance(hand.GetPosition(), arm.GetPosition() + swung * Vec3(0.0F, -0.5F, 0.0F)), 1e-5F);
    // One pose is expected because the controller's clips have keys for "Arm" alone; the hand
    // merely hangs below it.
    ASSERT_EQ(animator.GetPoses().size(), 1U);
    EXPECT_EQ(animator.GetPoses()[0].rotation, arm.GetLocalRotation());

    // Set from outside, a bone stands so, in the pose as well, until the animator poses it again.
    arm.SetLocalRotation(Quat::Identity());
    EXPECT_EQ(animator.GetPoses()[0].rotation, Quat::Identity());
    EXPECT_EQ(arm.GetLocalRotation(), Quat::Identity());
    Run(1);
    // Writing to the bone changes neither the clock nor the next pose: the eleventh frame gives
    // 0.275, or 49.5 degrees, as if nothing had been set.
    EXPECT_NEAR(ArmAngle(), SwingAngle(11 * FRAME / SWING_LENGTH), 0.01F);

    // A destroyed animator leaves its bones in their last pose, nodes of their own again.
    scene.Destroy(animator);
    // The pose is recorded a frame after Destroy, so the test does not depend on whether the
    // removal happens at once or during the next tick.
    Run(1);
    const Quat last = arm.GetLocalRotation();
    Run(3);
    EXPECT_EQ(arm.GetLocalRotation(), last);
    arm.SetLocalRotation(Quat::Identity());
    Run(1);
    EXPECT_EQ(arm.GetLocalRotation(), Quat::Identity());
}

TEST_F(AnimatorFixture, UnknownParametersStatesAndLayersAreIgnoredWithAWarning) {
    auto log = std::make_shared<CaptureLogSink>();
    // Attached before the calls below so that their warnings are captured; it stays in place until
    // the test ends.
    const ScopedLogSink attach(log);
    animator.SetController(MakeController());
    animator.Play(SWING, 0, 0.25F);

    animator.SetBool("fly", true);
    EXPECT_FALSE(animator.GetBool("fly"));
    animator.Play(Animator::StringToHash("Swim"), 0, 0.0F);
    // Rest is a known state, so the layer is the only thing wrong with this call.
    animator.Play(REST, 1, 0.0F);
    EXPECT_EQ(animator.GetCurrentStateInfo().shortNameHash, SWING);
    EXPECT_EQ(animator.GetCurrentStateInfo().normalizedTime, 0.25F);
    EXPECT_TRUE(log->Contains(Log::Level::warning, "Animator on \"figure\": there is no parameter \"fly\""));
    EXPECT_TRUE(log->Contains(Log::Level::warning, "Animator on \"figure\": there is no state with hash " +
                                                       std::to_string(Animator::StringToHash("Swim"))));
}

TEST(AnimatorFreeze, SpeedZeroFreezesTheBakedFigure) {
    Scene scene;
    Node& root = scene.CreateNode("character");
    const auto parts = ProceduralHumanoid::Build(scene, root);
    parts.animator->SetBool("isWalking", true);
    parts.animator->Play("Walk", 0, 0.3F);
    parts.animator->SetSpeed(0.0F);
    Mesh before;
    // Baked before any tick, this is the pose Play set at 0.3, the reference for both later
    // comparisons.
    parts.body->BakeMesh(before);
    for (int i = 0; i < 5; ++i) {
        scene.Tick(FRAME);
    }
    Mesh frozen;
    parts.body->BakeMesh(frozen);
    EXPECT_EQ(frozen.vertices, before.vertices);
    EXPECT_EQ(parts.animator->GetCurrentStateInfo().normalizedTime, 0.3F);

    parts.animator->SetSpeed(1.0F);
    scene.Tick(FRAME);
    Mesh moving;
    parts.body->BakeMesh(moving);
    // Guards the frozen check above: a body that did not follow its animator at all would pass
    // that one but fail here.
    EXPECT_NE(moving.vertices, before.vertices);
}

}  // namespace
}  // namespace platform
