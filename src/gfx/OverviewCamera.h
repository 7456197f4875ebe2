#pragma once

#include <span>

#include "gfx/RenderView.h"
#include "platform/math/Vec3.h"

namespace gfx {

/// A view from above and behind that keeps a set of points in the picture: the whole room, the
/// user and the people in it. The user orbits it and zooms; Reset goes back to the start. It only
/// makes views: the scene and the head pose it is given are never changed.
class OverviewCamera {
public:
    float fieldOfView = 55.0F;       ///< Vertical field of view, degrees. [Limit: 0 < fov < 180]
    float startPitch = 50.0F;        ///< Angle below the horizon it looks down at, degrees. [Limit: 5..89]
    float minPitch = 10.0F;          ///< Lowest look-down angle the orbit reaches, degrees.
    float maxPitch = 89.0F;          ///< Highest look-down angle the orbit reaches, degrees.
    float minZoom = 0.3F;            ///< Nearest zoom: factor of the framing distance. [Limit: > 0]
    float maxZoom = 3.0F;            ///< Farthest zoom: factor of the framing distance.
    float zoomPerStep = 0.9F;        ///< Zoom factor of one wheel step towards the room. [Limit: 0..1]
    float margin = 1.1F;             ///< Extra room around the framed points, factor. [Limit: >= 1]
    float backgroundOpacity = 0.4F;  ///< The room's opacity seen from here, so its walls hide nobody.

    /// Turns the view about the vertical through the framed centre and tilts it, degrees.
    void Orbit(float yawDegrees, float pitchDegrees);
    /// Moves nearer (positive steps) or farther.
    void Zoom(float steps);
    /// Back behind the user at the start angle and distance.
    void Reset();

    /// The view of `points` from behind a user heading `userYawDegrees` (about +y from +z), for a
    /// picture of `aspect` width per height: every point is inside the picture unless zoomed in.
    /// No points: the view of the origin.
    [[nodiscard]] RenderView Frame(std::span<const platform::Vec3> points, float userYawDegrees,
                                   float aspect) const;

private:
    float yawOffset = 0.0F;  // degrees from straight behind the user
    float pitch = 50.0F;     // degrees below the horizon
    float zoom = 1.0F;       // factor of the framing distance
};

}  // namespace gfx
