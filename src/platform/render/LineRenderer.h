#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/render/Renderer.h"

namespace platform {

/// Draws a polyline through world-space points, in order. It starts with no points. Whether it is
/// drawn is the component's enabled flag (SetEnabled).
class LineRenderer : public Renderer {
public:
    float width = 0.01F;  ///< Width of the drawn line, metres. [Limit: >= 0]

    void SetPositions(std::vector<Vec3> positions) { points = std::move(positions); }
    [[nodiscard]] const std::vector<Vec3>& GetPositions() const { return points; }
    /// Sets point `index`; an index outside the points is ignored.
    void SetPosition(std::size_t index, const Vec3& position);
    /// Point `index`, or the zero vector for an index outside the points.
    [[nodiscard]] Vec3 GetPosition(std::size_t index) const;
    [[nodiscard]] std::size_t GetPositionCount() const { return points.size(); }
    /// Keeps the first `count` points; added points are at the world origin.
    void SetPositionCount(std::size_t count) { points.resize(count); }

private:
    std::vector<Vec3> points;  // world space
};

}  // namespace platform
