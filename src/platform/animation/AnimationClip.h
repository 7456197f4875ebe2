#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/BonePose.h"
#include "platform/math/Quat.h"
#include "platform/math/QuatArc.h"
#include "platform/math/Vec3.h"

namespace platform {

/// Keyframed local positions and rotations of named bones over a fixed length, sampled with linear
/// (position) and spherical (rotation) interpolation. A looping clip wraps from its last key back to
/// its first.
class AnimationClip {
public:
    template <class T>
    struct Key {
        float time;  ///< Seconds from the clip's start. [Limit: 0 .. length]
        T value;
    };
    struct Track {
        std::string bone;                  ///< Name of the bone node below the animated figure.
        std::vector<Key<Vec3>> positions;  ///< Sorted by time; empty: the position is not animated.
        std::vector<Key<Quat>> rotations;  ///< Sorted by time; empty: the rotation is not animated.
        /// Arc i leads from rotation key i to the next; the last one from the last key back to the first.
        std::vector<QuatArc> rotationArcs;
    };

    /// Throws std::invalid_argument unless `length` is a positive number of seconds.
    AnimationClip(std::string name, float length, bool loop = true);

    [[nodiscard]] const std::string& GetName() const { return name; }
    [[nodiscard]] float GetLength() const { return length; }
    [[nodiscard]] const std::vector<Track>& GetTracks() const { return tracks; }
    /// Index of the track of this bone, or -1.
    [[nodiscard]] int FindTrack(std::string_view bone) const;

    /// Adds or replaces the key at `time`. Throws std::invalid_argument for a time outside 0..length.
    void AddPositionKey(std::string_view bone, float time, const Vec3& position);
    void AddRotationKey(std::string_view bone, float time, const Quat& rotation);

    /// Clip time in seconds of a normalised time (cycles played): the fraction of the cycle for a
    /// looping clip, clamped to 0..1 otherwise.
    [[nodiscard]] float ClipTime(double normalizedTime) const;
    /// Writes the track's animated values at clip time `time` into `pose`; values without keys stay.
    void SampleTrack(std::size_t track, float time, BonePose& pose) const;
    /// Track i sampled into `tracks[i]` as SampleTrack does, for every track (`tracks` is resized to
    /// one per track); tracks keyed at the same times share one key search.
    void SampleTracks(float time, std::vector<BonePose>& tracks) const;
    /// Counts the keys added: what was sampled before another key came is out of date.
    [[nodiscard]] std::uint64_t GetRevision() const { return revision; }

private:
    std::string name;
    float length;  ///< Seconds. [Limit: > 0]
    bool loop;
    std::vector<Track> tracks;
    std::uint64_t revision = 0;

    Track& TrackFor(std::string_view bone);
    void CheckTime(float time) const;
    void SampleTrack(const Track& track, float time, BonePose& pose, std::size_t& nextKey) const;
    /// `mix(from, to, s)` blends key `from` into key `to` by `s`. `nextKey` is the index of the first key
    /// after `time`: taken as it is when it still is that key, else searched for and updated.
    template <class T, class Mix>
    T Sample(const std::vector<Key<T>>& keys, float time, Mix mix, std::size_t& nextKey) const;
};

}  // namespace platform
