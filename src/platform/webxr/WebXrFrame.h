#pragma once

#include <array>
#include <cstddef>

namespace platform {

// What the page reads from a WebXR frame, written by webxr-session.js straight into this block of the
// module's memory: every member is a float, in declaration order, so the script writes it front to back.
// Poses are in the session's local-floor space, in WebXR's axes (right-handed, -z forward).

/// A rigid pose: position, then orientation quaternion (x, y, z, w).
struct WebXrPoseData {
    float px = 0.0F;
    float py = 0.0F;
    float pz = 0.0F;
    float qx = 0.0F;
    float qy = 0.0F;
    float qz = 0.0F;
    float qw = 1.0F;
};

/// One eye: its viewport in the layer's framebuffer (pixels, origin bottom left), pose and projection
/// matrix (column-major, as WebXR gives it).
struct WebXrViewData {
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
    WebXrPoseData pose;
    std::array<float, 16> projection{};
};

/// One controller, read through the xr-standard gamepad mapping.
struct WebXrControllerData {
    float connected = 0.0F;  ///< 1 while a controller of this side is an input source.
    WebXrPoseData grip;
    WebXrPoseData aim;  ///< The target ray.
    float trigger = 0.0F;
    float squeeze = 0.0F;
    float stickX = 0.0F;  ///< axes[2]: right is positive.
    float stickY = 0.0F;  ///< axes[3]: towards the user is positive (WebXR's sense).
    float stickClick = 0.0F;
    float lowerButton = 0.0F;  ///< A or X.
    float upperButton = 0.0F;  ///< B or Y.
    float menuButton = 0.0F;
};

/// WebXR's hand joints, in XRHand order: wrist, then thumb (metacarpal, proximal, distal, tip), then
/// each finger (metacarpal, proximal, intermediate, distal, tip).
constexpr std::size_t WEBXR_HAND_JOINT_COUNT = 25;

/// One tracked hand.
struct WebXrHandData {
    float tracked = 0.0F;  ///< 1 while the hand is an input source with every joint posed.
    WebXrPoseData aim;     ///< The hand's target ray.
    std::array<WebXrPoseData, WEBXR_HAND_JOINT_COUNT> joints{};
};

constexpr std::size_t WEBXR_MAX_VIEWS = 2;

/// One XR frame, as the page read it; sides are left, right.
struct WebXrFrame {
    float viewCount = 0.0F;
    WebXrPoseData viewer;
    std::array<WebXrViewData, WEBXR_MAX_VIEWS> views{};
    std::array<WebXrControllerData, 2> controllers{};
    std::array<WebXrHandData, 2> hands{};
};

/// The number of floats the page writes (webxr-session.js FRAME_FLOATS).
constexpr std::size_t WEBXR_FRAME_FLOATS = 474;
static_assert(sizeof(WebXrFrame) == WEBXR_FRAME_FLOATS * sizeof(float),
              "the page writes the frame as floats");

}  // namespace platform
