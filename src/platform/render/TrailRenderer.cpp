#include "platform/render/TrailRenderer.h"

#include <algorithm>
#include <iterator>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

// Frame times do not sum exactly; a point whose age matches `time` to this slack is still alive.
constexpr double AGE_EPSILON = 1e-6;

}  // namespace

void TrailRenderer::AddPosition(const Vec3& position) {
    points.push_back({position, GetScene().GetTimePrecise()});
    if (points.size() == 1) {
        firstBirth = points.front().birthTime;
    }
    lastPosition = position;
}

std::size_t TrailRenderer::FirstLiveIndex() const {
    const double oldestBirth =
        GetScene().GetTimePrecise() - std::max(0.0, static_cast<double>(time)) - AGE_EPSILON;
    // Birth times never decrease along the list, so the live points are a suffix, found by halving: an
    // hour-long trail is not walked every frame. Mostly every point is live.
    if (points.empty() || firstBirth >= oldestBirth) {
        return 0;
    }
    const auto first = std::partition_point(points.begin(), points.end(), [oldestBirth](const Point& point) {
        return point.birthTime < oldestBirth;
    });
    return static_cast<std::size_t>(std::distance(points.begin(), first));
}

std::vector<Vec3> TrailRenderer::GetPositions() const {
    std::vector<Vec3> positions;
    positions.reserve(points.size() - FirstLiveIndex());
    AppendPositions(positions);
    return positions;
}

void TrailRenderer::AppendPositions(std::vector<Vec3>& out) const {
    for (std::size_t i = FirstLiveIndex(); i < points.size(); ++i) {
        out.push_back(points[i].position);
    }
}

std::size_t TrailRenderer::GetPositionCount() const {
    return points.size() - FirstLiveIndex();
}

std::span<const TrailRenderer::Point> TrailRenderer::GetLivePoints() const {
    return std::span<const Point>(points).subspan(FirstLiveIndex());
}

void TrailRenderer::Update() {
    // 1. Drop the points that have outlived `time`.
    if (const std::size_t expired = FirstLiveIndex(); expired > 0) {
        dropped += expired;
        points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(expired));
        firstBirth = points.empty() ? 0.0 : points.front().birthTime;
    }
    // 2. Extend the trail to the node once it has moved far enough from the last point.
    if (!emitting) {
        return;
    }
    const Vec3 position = GetNode().GetPosition();
    if (points.empty() || Vec3::Distance(position, lastPosition) >= minVertexDistance) {
        AddPosition(position);
    }
}

}  // namespace platform
