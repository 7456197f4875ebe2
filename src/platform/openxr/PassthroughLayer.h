#pragma once

#include <openxr/openxr.h>

namespace platform {

/// A composition layer that shows the real room (XR_FB_passthrough), drawn below the projection layer.
class PassthroughLayer {
public:
    PassthroughLayer() = default;
    virtual ~PassthroughLayer() = default;
    PassthroughLayer(const PassthroughLayer&) = delete;
    PassthroughLayer& operator=(const PassthroughLayer&) = delete;

    /// The layer for this frame's xrEndFrame; nullptr while passthrough is not running.
    [[nodiscard]] virtual const XrCompositionLayerBaseHeader* Layer() = 0;
};

}  // namespace platform
