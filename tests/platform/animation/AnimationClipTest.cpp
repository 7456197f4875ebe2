/*
 * Checks how an animation clip stores keys per named track and samples them into a bone pose.
 * Covered are interpolation between keys, the behaviour past the last key with and without
 * looping, the mapping from normalised time to seconds and the refusal of bad input. The last test
 * compares sampling all tracks in one call with sampling them one at a time, which must agree
 * exactly.
 */
#include "platform/animation/AnimationClip.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace platform {
namespace {

constexpr float TOLERANCE = 1e-5F;

TEST(AnimationClip, SamplesBetweenKeysLinearlyAndAlongTheShorterArc) {
    AnimationClip clip("Reach", 2.0F, false);
    clip.AddPositionKey("Arm", 0.0F, {0, 0, 0});
    clip.AddPositionKey("Arm", 2.0F, {0, 2, 4});
    clip.AddRotationKey("Arm", 2.0F, Quat::AngleAxis(90, Vec3::Right()));
    clip.AddRotationKey("Arm", 0.0F, Quat::Identity());  // added out of order on purpose

    BonePose pose;
    // At 0.5 s of 2 s a quarter of the way is done: y is 0.5 of 2, z is 1 of 4 and the turn is
    // 22.5 of 90 degrees. The turn comes out right only if the late key was sorted in by time.
    clip.SampleTrack(0, 0.5F, pose);
    EXPECT_NEAR(pose.position.y, 0.5F, TOLERANCE);
    EXPECT_NEAR(pose.position.z, 1.0F, TOLERANCE);
    EXPECT_NEAR(Quat::Angle(pose.rotation, Quat::AngleAxis(22.5F, Vec3::Right())), 0.0F, 1e-3F);

    // A track without rotation keys leaves the rotation as it was.
    clip.AddPositionKey("Leg", 1.0F, {1, 1, 1});
    // The 10 degree turn is a marker: sampling must not reset it. The position has a single key,
    // which holds at other times as well.
    BonePose leg{{}, Quat::AngleAxis(10, Vec3::Up())};
    clip.SampleTrack(static_cast<std::size_t>(clip.FindTrack("Leg")), 1.5F, leg);
    EXPECT_EQ(leg.position, Vec3(1, 1, 1));
    EXPECT_EQ(leg.rotation, Quat::AngleAxis(10, Vec3::Up()));
}

TEST(AnimationClip, LoopingClipsBlendAcrossTheirEndAndOthersHoldTheLastKey) {
    for (const bool loop : {true, false}) {
        AnimationClip clip("Sway", 1.0F, loop);
        clip.AddPositionKey("Hips", 0.0F, {0, 0, 0});
        clip.AddPositionKey("Hips", 0.5F, {1, 0, 0});
        BonePose pose;
        // At 0.75 s a looping clip is halfway between the key at 0.5 s (x = 1) and the first key
        // of the next cycle at 1 s (x = 0), which gives 0.5. Without looping the last key holds,
        // so x stays 1.
        clip.SampleTrack(0, 0.75F, pose);
        EXPECT_NEAR(pose.position.x, loop ? 0.5F : 1.0F, TOLERANCE) << "loop " << loop;
    }
}

struct ClipTimeCase {
    bool loop;
    double normalizedTime;
    float expectedSeconds;  // of a 2 s clip
};

TEST(AnimationClip, NormalisedTimeMapsToClipTime) {
    const ClipTimeCase cases[] = {
        {true, 0.25, 0.5F},   // inside the first cycle
        {true, 2.75, 1.5F},   // later cycles wrap
        {true, -0.25, 1.5F},  // playing backwards wraps too
        {false, 1.5, 2.0F},   // a one-shot clip holds its end
        {false, -1.0, 0.0F},  // and its start
    };
    // Looping keeps the fraction of the cycle: 2.75 and -0.25 both leave 0.75, which is 1.5 s of 2
    // s. A clip that does not loop is clamped to its ends.
    for (const auto& c : cases) {
        const AnimationClip clip("Clip", 2.0F, c.loop);
        EXPECT_NEAR(clip.ClipTime(c.normalizedTime), c.expectedSeconds, TOLERANCE)
            << "loop " << c.loop << " at " << c.normalizedTime;
    }
}

TEST(AnimationClip, RefusesAnEmptyLengthAndKeysOutsideTheClip) {
    EXPECT_THROW(AnimationClip("Empty", 0.0F), std::invalid_argument);
    EXPECT_THROW(AnimationClip("Negative", -1.0F), std::invalid_argument);
    AnimationClip clip("Short", 1.0F);
    EXPECT_THROW(clip.AddRotationKey("Arm", 1.5F, Quat::Identity()), std::invalid_argument);
    EXPECT_THROW(clip.AddPositionKey("Arm", -0.1F, Vec3::Zero()), std::invalid_argument);
    // A refused key must not leave an empty track behind, although both calls named a new one.
    EXPECT_TRUE(clip.GetTracks().empty());
}

}  // namespace
TEST(AnimationClip, SamplingEveryTrackAtOnceMatchesSamplingEachTrack) {
    // Tracks keyed at the same times and at other times, so that a shared key search has to be let go.
    AnimationClip clip("Mixed", 1.0F, true);
    for (const float t : {0.0F, 0.25F, 0.5F, 0.75F}) {
        clip.AddRotationKey("Spine", t, Quat::AngleAxis(40.0F * t, Vec3::Up()));
        clip.AddRotationKey("Arm", t, Quat::AngleAxis(-60.0F * t, Vec3::Right()));
    }
    // The position keys of Arm lie at other times than its rotation keys, so times differ within
    // one track as well as between tracks.
    for (const float t : {0.1F, 0.9F}) {
        clip.AddPositionKey("Arm", t, {t, 2.0F * t, 0.0F});
        clip.AddRotationKey("Leg", t, Quat::AngleAxis(80.0F * t, Vec3::Forward()));
    }
    std::vector<BonePose> all;
    // The times include a repeat, a step back from 1.0 to 0.2 and points outside the keys at 0.1
    // and 0.9, where the loop blends across its end. The vector is reused, so nothing from an
    // earlier time may remain in it.
    for (const float time : {0.0F, 0.05F, 0.3F, 0.3F, 0.6F, 0.95F, 1.0F, 0.2F}) {
        clip.SampleTracks(time, all);
        ASSERT_EQ(all.size(), clip.GetTracks().size());
        for (std::size_t track = 0; track < all.size(); ++track) {
            BonePose each;
            clip.SampleTrack(track, time, each);
            EXPECT_EQ(all[track], each) << "track " << track << " at " << time;
        }
    }
}

}  // namespace platform
