/*
 * Gives bounds-checked access to single points of the line; neither call changes how many there
 * are.
 */
#include "platform/render/LineRenderer.h"

namespace platform {

void LineRenderer::SetPosition(std::size_t index, const Vec3& position) {
    if (index < points.size()) {
        points[index] = position;
    }
}

Vec3 LineRenderer::GetPosition(std::size_t index) const {
    return index < points.size() ? points[index] : Vec3::Zero();
}

}  // namespace platform
