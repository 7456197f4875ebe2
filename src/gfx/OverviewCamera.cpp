/*
 * Keeps an orbit state of yaw, pitch and zoom and turns it into a view that frames a set of
 * points. Orbit and Zoom clamp or wrap that state as input arrives, and Frame reads it without
 * changing it. Frame boxes the finite points, puts a sphere round the box and backs the eye off
 * along the view direction until the sphere fits.
 */
#include "gfx/OverviewCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/math/Quat.h"

namespace gfx {

using platform::Quat;
using platform::Vec3;

void OverviewCamera::Orbit(float yawDegrees, float pitchDegrees) {
    if (std::isfinite(yawDegrees)) {
        yawOffset = std::fmod(yawOffset + yawDegrees, 360.0F);
    }
    // Yaw and pitch are checked apart, so a bad value in one does not block the other.
    if (std::isfinite(pitchDegrees)) {
        pitch = std::clamp(pitch + pitchDegrees, minPitch, maxPitch);
    }
}

void OverviewCamera::Zoom(float steps) {
    if (std::isfinite(steps)) {
        // Steps multiply: two steps at 0.9 from zoom 1 give 0.81, and two steps back return to 1.
        zoom = std::clamp(zoom * std::pow(zoomPerStep, steps), minZoom, maxZoom);
    }
}

void OverviewCamera::Reset() {
    yawOffset = 0.0F;
    pitch = std::clamp(startPitch, minPitch, maxPitch);
    zoom = 1.0F;
}

RenderView OverviewCamera::Frame(std::span<const Vec3> points, float userYawDegrees, float aspect) const {
    Vec3 low{INFINITY, INFINITY, INFINITY};
    Vec3 high{-INFINITY, -INFINITY, -INFINITY};
    for (const Vec3& p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    }
    // Without a finite point low stays +infinity and high -infinity, so the test fails and the
    // origin is framed.
    if (!(low.x <= high.x)) {
        low = high = Vec3::Zero();
    }
    const Vec3 centre = (low + high) * 0.5F;
    const float radius = std::max(Vec3::Distance(low, high) * 0.5F, 0.5F) * std::max(margin, 1.0F);

    // The sphere round the points fits inside the narrower of the two view angles.
    const float fov = std::clamp(std::isfinite(fieldOfView) ? fieldOfView : 55.0F, 1.0F, 179.0F);
    const float halfVertical = glm::radians(fov) * 0.5F;
    const float safeAspect = std::isfinite(aspect) && aspect > 0.0F ? aspect : 1.0F;
    const float halfHorizontal = std::atan(std::tan(halfVertical) * safeAspect);
    // A 55 degree view at aspect 1 has half angles of 27.5, so radius 1 gives 1 / 0.462, about
    // 2.17.
    const float distance = radius / std::sin(std::min(halfVertical, halfHorizontal)) * zoom;

    const float yaw = (std::isfinite(userYawDegrees) ? userYawDegrees : 0.0F) + yawOffset;
    const Quat rotation = Quat::AngleAxis(yaw, Vec3::Up()) * Quat::AngleAxis(pitch, Vec3::Right());
    RenderView view;
    view.position = centre - rotation.Forward() * distance;
    view.rotation = rotation;
    view.fieldOfView = fov;
    view.backgroundOpacity = backgroundOpacity;
    view.nearClip = std::max(distance - radius * 2.0F, 0.05F);
    view.farClip = distance + radius * 4.0F;
    return view;
}

}  // namespace gfx
