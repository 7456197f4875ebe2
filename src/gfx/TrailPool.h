#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math/Vec3.h"

namespace platform {
class TrailRenderer;
}

namespace gfx {

/// One vertex of a trail's ribbon as the trail program reads it: the path point, the path's direction
/// there, which edge (-1 left, +1 right; 0 for nothing) and half the width. The program widens it
/// across the path, at right angles to each view's eye.
struct RibbonVertex {
    platform::Vec3 point;
    platform::Vec3 tangent;
    float side = 0.0F;
    float halfWidth = 0.0F;
};

/// The ribbons of every trail of one colour, kept on the GPU from frame to frame in one buffer drawn
/// with one call, for every view. Each trail holds a stretch of segments: points added since the last
/// frame append segments, points that expired zero theirs (they show nothing), and only the segments
/// at the two ends whose direction changed are written again. A trail is written whole when its width
/// changes or it outgrows its stretch.
class TrailPool {
public:
    TrailPool();
    ~TrailPool();
    TrailPool(const TrailPool&) = delete;
    TrailPool& operator=(const TrailPool&) = delete;

    void Update(const std::shared_ptr<const void>& owner, const platform::TrailRenderer& trail,
                std::uint64_t frame);
    /// Ends frame `frame`: the ribbons of trails not updated in it are hidden.
    void EndFrame(std::uint64_t frame);
    /// Draws every ribbon with the trail program in use.
    void Draw() const;

    [[nodiscard]] bool IsEmpty() const { return shownSegments == 0; }
    /// Mean of the live points, world.
    [[nodiscard]] platform::Vec3 GetCentre() const;

private:
    struct Ribbon {
        std::weak_ptr<const void> owner;
        std::uint64_t frame = 0;
        float halfWidth = -1.0F;
        // The trail's path as drawn: finite points apart from one another, from `head` on.
        std::vector<platform::Vec3> path;
        std::vector<std::uint64_t> numbers;  // each path point's number among the trail's points
        std::size_t head = 0;
        std::uint64_t pathBase = 0;  // segment number of path[0]
        std::uint64_t nextNumber = 0;
        double sumX = 0.0, sumY = 0.0, sumZ = 0.0;
        // Its stretch of the buffer, in segments, and the segment number at its start.
        std::size_t first = 0;
        std::size_t capacity = 0;
        std::uint64_t stretchBase = 0;
        std::uint64_t writtenBegin = 0;  // segment numbers written and not zeroed since
        std::uint64_t writtenEnd = 0;

        [[nodiscard]] std::uint64_t LiveBegin() const { return pathBase + head; }
        [[nodiscard]] std::uint64_t LiveEnd() const {
            return path.size() > head + 1 ? pathBase + path.size() - 1 : LiveBegin();
        }
    };

    unsigned int buffer = 0;
    unsigned int vertexArray = 0;
    std::size_t capacity = 0;  // segments the buffer holds
    std::size_t used = 0;      // segments from the start that are drawn
    std::size_t shownSegments = 0;
    std::unordered_map<const void*, Ribbon> ribbons;
    std::vector<std::pair<std::size_t, std::size_t>> holes;  // free stretches: first, capacity
    std::vector<RibbonVertex> staging;

    void Take(Ribbon& ribbon, const platform::TrailRenderer& trail, bool whole);
    void WriteSegments(const Ribbon& ribbon, std::uint64_t begin, std::uint64_t end);
    void ZeroSegments(std::size_t first, std::size_t count);
    void Place(Ribbon& ribbon, std::size_t segments);
    void Reserve(std::size_t segments);
    void Free(Ribbon& ribbon);
    static platform::Vec3 Tangent(const Ribbon& ribbon, std::size_t index);
};

}  // namespace gfx
