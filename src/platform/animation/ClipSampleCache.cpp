#include "platform/animation/ClipSampleCache.h"

#include <algorithm>

namespace platform {

const std::vector<BonePose>& ClipSampleCache::Sample(const std::shared_ptr<const AnimationClip>& clip,
                                                     float time) {
    auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& each) { return each.clip == clip; });
    if (entry == entries.end()) {
        entries.push_back({clip, clip->GetRevision(), time, {}});
        entry = entries.end() - 1;
        clip->SampleTracks(time, entry->tracks);
    } else if (entry->revision != clip->GetRevision() || entry->time != time) {
        // Not equal for a time that is not a number either: that one is sampled each time.
        entry->revision = clip->GetRevision();
        entry->time = time;
        clip->SampleTracks(time, entry->tracks);
    }
    return entry->tracks;
}

}  // namespace platform
