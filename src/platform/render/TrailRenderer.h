#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/render/Renderer.h"

namespace platform {

/// Leaves a line of timed points behind its moving node. While `emitting`, each frame step adds the
/// node's world position as a new point once it lies at least `minVertexDistance` from the last
/// point (the first point is added at once). A point lives `time` seconds of game time: points older
/// than that are dropped, whether or not the trail emits.
class TrailRenderer : public Renderer {
public:
    /// One stored point: where it was left and when (game clock).
    struct Point {
        Vec3 position;     ///< World position, metres.
        double birthTime;  ///< Game time at which the point was added, seconds.
    };

    float time = 5.0F;                  ///< Life of a point, seconds of game time. [Limit: >= 0]
    float minVertexDistance = 0.1F;     ///< Least spacing of new points, metres. [Limit: >= 0]
    float width = 0.1F;                 ///< Width of the drawn line, metres. [Limit: >= 0]
    bool emitting = true;               ///< Whether new points are added while the node moves.
    bool generateLightingData = false;  ///< Whether the drawn strip gets normals for lit materials.

    /// Removes every point; an emitting trail starts again from the node's next position.
    void Clear() {
        dropped += points.size();
        points.clear();
    }
    /// Appends a point at `position`, stamped with the present game time.
    void AddPosition(const Vec3& position);
    /// World positions of the live points, oldest first.
    [[nodiscard]] std::vector<Vec3> GetPositions() const;
    [[nodiscard]] std::size_t GetPositionCount() const;
    /// Appends the world positions of the live points, oldest first, to `out` (which keeps its room).
    void AppendPositions(std::vector<Vec3>& out) const;
    /// The live points, oldest first, without a copy (valid until the trail changes).
    [[nodiscard]] std::span<const Point> GetLivePoints() const;
    /// Points ever added, and ever removed (from the front: expired or cleared). Point n of all ever
    /// added is live point n - (dropped + the expired ones still held): a drawer that kept the trail's
    /// shape needs only what changed at its ends.
    [[nodiscard]] std::uint64_t GetAddedCount() const { return dropped + points.size(); }
    /// Index, among all points ever added, of the first live one.
    [[nodiscard]] std::uint64_t GetFirstLiveNumber() const { return dropped + FirstLiveIndex(); }

protected:
    void Update() override;

private:
    std::vector<Point> points;  // oldest first; may still hold points that expired since the last step
    // The first point's birth and the last point's place, kept here: the frame step of a long trail
    // then reads neither end of it.
    double firstBirth = 0.0;
    Vec3 lastPosition;
    std::uint64_t dropped = 0;  // points removed from the front since the trail was made

    [[nodiscard]] std::size_t FirstLiveIndex() const;
};

}  // namespace platform
