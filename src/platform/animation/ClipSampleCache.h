#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/math/BonePose.h"
#include "platform/scene/SceneSystem.h"

namespace platform {

/// The last sample of each clip played in a scene. People who set off together play the same clip
/// at the same time, frame after frame: the first of them to be posed samples it, the others take the
/// same values from here.
class ClipSampleCache : public SceneSystem {
public:
    /// Every track of `clip` at `time`, as AnimationClip::SampleTracks gives them; valid until the
    /// next call.
    const std::vector<BonePose>& Sample(const std::shared_ptr<const AnimationClip>& clip, float time);

private:
    struct Entry {
        std::shared_ptr<const AnimationClip> clip;  ///< Held, so that no other clip takes its address.
        std::uint64_t revision = 0;
        float time = 0.0F;
        std::vector<BonePose> tracks;
    };
    std::vector<Entry> entries;
};

}  // namespace platform
