#pragma once

#include <openxr/openxr.h>

#include "platform/openxr/OpenXrContext.h"

namespace platform {

/// How the real room is shown behind what the application draws.
enum class PassthroughMode {
    fbLayer,     ///< XR_FB_passthrough: a passthrough layer behind the projection layer.
    alphaBlend,  ///< The runtime blends the frame over the room (XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND).
    none,        ///< No view of the room: the virtual stand-in room is drawn instead.
};

/// The Meta passthrough of a session: one passthrough feature and one full-view layer, composed behind
/// the projection layer (which must then carry alpha 0 where nothing is drawn). Destroy it before the
/// session.
class OpenXrPassthrough {
public:
    /// The mode the device allows: the Meta layer where the extension is enabled and the system has
    /// passthrough, else alpha blending where the system offers it, else none.
    [[nodiscard]] static PassthroughMode ChooseMode(const OpenXrContext& context);

    explicit OpenXrPassthrough(const OpenXrContext& context);
    ~OpenXrPassthrough();
    OpenXrPassthrough(const OpenXrPassthrough&) = delete;
    OpenXrPassthrough& operator=(const OpenXrPassthrough&) = delete;

    /// Creates and starts the passthrough and its layer; false, with the reason logged, when the
    /// runtime refuses (then nothing is left behind).
    bool Start();
    [[nodiscard]] bool IsRunning() const { return layer != XR_NULL_HANDLE; }
    /// The layer to put first in the frame's layers, or nullptr while not running.
    [[nodiscard]] const XrCompositionLayerBaseHeader* GetCompositionLayer() const;
    /// Pauses and destroys the passthrough; Start() may be called again.
    void Stop();

private:
    const OpenXrContext& context;
    PFN_xrCreatePassthroughFB createPassthrough = nullptr;
    PFN_xrDestroyPassthroughFB destroyPassthrough = nullptr;
    PFN_xrCreatePassthroughLayerFB createLayer = nullptr;
    PFN_xrDestroyPassthroughLayerFB destroyLayer = nullptr;
    XrPassthroughFB passthrough = XR_NULL_HANDLE;
    XrPassthroughLayerFB layer = XR_NULL_HANDLE;
    XrCompositionLayerPassthroughFB composition{};
};

}  // namespace platform
