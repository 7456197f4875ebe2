/*
 * Keeps each bone's keys sorted by time and blends between neighbouring keys when sampled. Adding
 * a key creates the bone's track on demand, and a rotation key also renews the arcs that sampling
 * reads. ClipTime turns cycles played into the seconds that the sampling methods take.
 * SampleTracks hands the key index found for one track on to the next.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {
namespace {

// lower_bound yields the first key not earlier than `time`, so an equal time is replaced and times
// stay strictly ascending. With keys at 0 and 1, a key at 0.5 goes in at index 1.
template <class T>
void InsertKey(std::vector<AnimationClip::Key<T>>& keys, float time, const T& value) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), time,
                                     [](const AnimationClip::Key<T>& key, float t) { return key.time < t; });
    if (at != keys.end() && at->time == time) {
        at->value = value;
    } else {
        keys.insert(at, {time, value});
    }
}

}  // namespace

AnimationClip::AnimationClip(std::string clipName, float clipLength, bool looping)
    : name(std::move(clipName)), length(clipLength), loop(looping) {
    // The negated comparison also rejects NaN; infinity needs its own test.
    if (!(length > 0.0F) || !std::isfinite(length)) {
        throw std::invalid_argument("animation clip \"" + name +
                                    "\": length must be a positive number of seconds");
    }
}

int AnimationClip::FindTrack(std::string_view bone) const {
    const auto found =
        std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.bone == bone; });
    return found != tracks.end() ? static_cast<int>(found - tracks.begin()) : -1;
}

void AnimationClip::AddPositionKey(std::string_view bone, float time, const Vec3& position) {
    // Checked before TrackFor, so a rejected time leaves no empty track behind.
    CheckTime(time);
    InsertKey(TrackFor(bone).positions, time, position);
    ++revision;
}

void AnimationClip::AddRotationKey(std::string_view bone, float time, const Quat& rotation) {
    CheckTime(time);
    ++revision;
    Track& track = TrackFor(bone);
    InsertKey(track.rotations, time, rotation.Normalized());
    const std::vector<Key<Quat>>& keys = track.rotations;
    // An insertion shifts later indices and changes the neighbours, so all arcs are rebuilt. The
    // modulo leads the last key to the first; a lone key gets an arc to itself.
    track.rotationArcs.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        track.rotationArcs.emplace_back(keys[i].value, keys[(i + 1) % keys.size()].value);
    }
}

float AnimationClip::ClipTime(double normalizedTime) const {
    if (!std::isfinite(normalizedTime)) {
        return 0.0F;
    }
    // floor wraps negative times too: -0.25 becomes 0.75, which is 1.5 s in a looping clip of 2 s.
    // Without looping it clamps to 0.
    const double fraction =
        loop ? normalizedTime - std::floor(normalizedTime) : std::clamp(normalizedTime, 0.0, 1.0);
    return static_cast<float>(fraction * static_cast<double>(length));
}

void AnimationClip::SampleTrack(std::size_t track, float time, BonePose& pose) const {
    if (track < tracks.size()) {
        std::size_t nextKey = 0;
        SampleTrack(tracks[track], time, pose, nextKey);
    }
}

void AnimationClip::SampleTracks(float time, std::vector<BonePose>& out) const {
    out.resize(tracks.size());
    std::size_t nextKey = 0;
    for (std::size_t track = 0; track < tracks.size(); ++track) {
        SampleTrack(tracks[track], time, out[track], nextKey);
    }
}

void AnimationClip::SampleTrack(const Track& t, float time, BonePose& pose, std::size_t& nextKey) const {
    if (!t.positions.empty()) {
        pose.position = Sample(
            t.positions, time,
            [&](std::size_t from, std::size_t to, float s) {
                return Vec3::Lerp(t.positions[from].value, t.positions[to].value, s);
            },
            nextKey);
    }
    if (!t.rotations.empty()) {
        // From a key to the next, or from the last back to the first: the arc that starts at `from`.
        pose.rotation = Sample(
            t.rotations, time,
            [&](std::size_t from, std::size_t /*to*/, float s) { return t.rotationArcs[from].At(s); },
            nextKey);
    }
}

AnimationClip::Track& AnimationClip::TrackFor(std::string_view bone) {
    const int index = FindTrack(bone);
    if (index >= 0) {
        return tracks[static_cast<std::size_t>(index)];
    }
    // Growing the vector can move the tracks, so a reference returned earlier may not survive this
    // call.
    tracks.push_back({std::string(bone), {}, {}, {}});
    return tracks.back();
}

void AnimationClip::CheckTime(float time) const {
    if (!(time >= 0.0F && time <= length)) {
        throw std::invalid_argument("animation clip \"" + name + "\": key time " + std::to_string(time) +
                                    " is outside 0.." + std::to_string(length));
    }
}

// Needs at least one key. The incoming index may stem from another track with more keys, so its
// range is tested before its neighbours. With keys at 0, 1 and 2 and time 1.5, index 2 is kept;
// any other value leads to a binary search.
template <class T, class Mix>
T AnimationClip::Sample(const std::vector<Key<T>>& keys, float time, Mix mix, std::size_t& nextKey) const {
    // Keys are sorted: the first key after `time` is the one whose predecessor is not after it.
    const bool stillNext = nextKey <= keys.size() && (nextKey == 0 || !(time < keys[nextKey - 1].time)) &&
                           (nextKey == keys.size() || time < keys[nextKey].time);
    const auto next = stillNext ? keys.begin() + static_cast<std::ptrdiff_t>(nextKey)
                                : std::upper_bound(keys.begin(), keys.end(), time,
                                                   [](float t, const Key<T>& key) { return t < key.time; });
    nextKey = static_cast<std::size_t>(next - keys.begin());
    if (next == keys.begin() || next == keys.end()) {
        // Before the first or after the last key: a looping clip blends across its end, others hold.
        const Key<T>& first = keys.front();
        const Key<T>& last = keys.back();
        if (!loop || keys.size() == 1) {
            return next == keys.begin() ? first.value : last.value;
        }
        // The gap runs from the last key over the clip's end to the first. Keys at 0.5 and 1.5 in
        // a 2 s clip give a gap of 1: time 1.75 blends by 0.25, time 0.25 by 0.75.
        const float gap = first.time + length - last.time;
        // Keys at both 0 and `length` leave no gap to divide by.
        if (gap <= 0.0F) {
            return next == keys.begin() ? first.value : last.value;
        }
        const float since = next == keys.end() ? time - last.time : time + length - last.time;
        return mix(keys.size() - 1, 0, since / gap);
    }
    const Key<T>& before = *(next - 1);
    const float span = next->time - before.time;
    const auto after = static_cast<std::size_t>(next - keys.begin());
    // Keys at 1 and 3 sampled at 1.5 blend by 0.25. A time exactly on a key gives 0, since that
    // key counts as the one before.
    return mix(after - 1, after, span > 0.0F ? (time - before.time) / span : 1.0F);
}

}  // namespace platform
