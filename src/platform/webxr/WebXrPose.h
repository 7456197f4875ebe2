#pragma once

#include "platform/webxr/WebXrFrame.h"
#include "platform/xr/Pose.h"

namespace platform {

// WebXR spaces are right-handed with -z forward, the scene's left-handed with +z forward; both share +x
// right and +y up, so a pose crosses over by mirroring z (the rotation axis' x and y change sign too).

[[nodiscard]] inline Pose FromWebXr(const WebXrPoseData& p) {
    return {{p.px, p.py, -p.pz}, {-p.qx, -p.qy, p.qz, p.qw}};
}

[[nodiscard]] inline WebXrPoseData ToWebXr(const Pose& p) {
    return {p.position.x,  p.position.y, -p.position.z, -p.rotation.x,
            -p.rotation.y, p.rotation.z, p.rotation.w};
}

}  // namespace platform
