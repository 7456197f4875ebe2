/*
 * Checks that poses sampled through one shared cache equal those sampled straight from the clip,
 * whatever clip, time or added key came in the calls before.
 */
#include "platform/animation/ClipSampleCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

std::shared_ptr<AnimationClip> Nod(float degrees) {
    auto clip = std::make_shared<AnimationClip>("Nod", 1.0F);
    clip->AddRotationKey("Head", 0.0F, Quat::Identity());
    clip->AddRotationKey("Head", 0.5F, Quat::AngleAxis(degrees, Vec3::Right()));
    clip->AddPositionKey("Head", 0.0F, {0.0F, 1.0F, 0.0F});
    return clip;
}

std::vector<BonePose> Fresh(const AnimationClip& clip, float time) {
    std::vector<BonePose> tracks;
    clip.SampleTracks(time, tracks);
    return tracks;
}

TEST(ClipSampleCache, GivesWhatTheClipSamplesForEachClipTimeAndKeyAdded) {
    ClipSampleCache cache;
    const auto nod = Nod(30.0F);
    const auto deepNod = Nod(80.0F);
    EXPECT_EQ(cache.Sample(nod, 0.25F), Fresh(*nod, 0.25F));
    EXPECT_EQ(cache.Sample(deepNod, 0.25F), Fresh(*deepNod, 0.25F)) << "another clip at the same time";
    EXPECT_EQ(cache.Sample(nod, 0.25F), Fresh(*nod, 0.25F)) << "the same again";
    EXPECT_EQ(cache.Sample(nod, 0.4F), Fresh(*nod, 0.4F)) << "a later time";
    // Guards the check above: if both times gave equal poses, a cache that ignored the time would
    // pass too.
    EXPECT_NE(Fresh(*nod, 0.4F), Fresh(*nod, 0.25F));

    // The new key lies between those at 0.0 and 0.5, so it changes the pose at 0.4, and a result
    // kept from before no longer matches.
    nod->AddRotationKey("Head", 0.3F, Quat::AngleAxis(-10.0F, Vec3::Up()));
    EXPECT_EQ(cache.Sample(nod, 0.4F), Fresh(*nod, 0.4F)) << "a key added since";
    nod->AddPositionKey("Tail", 0.0F, {1.0F, 0.0F, 0.0F});
    // Only "Head" had keys until now, so a stale result would hold one pose.
    EXPECT_EQ(cache.Sample(nod, 0.4F).size(), 2U) << "a track added since";
}

}  // namespace
}  // namespace platform
