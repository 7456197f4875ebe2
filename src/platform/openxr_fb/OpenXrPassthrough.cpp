/*
 * Decides how the real room can be shown and, for the Meta layer, creates and destroys the runtime
 * objects behind it. ChooseMode() needs no object and creates nothing. An instance looks up its
 * entry points on construction, Start() creates the passthrough and then the layer built on it,
 * and GetCompositionLayer() hands that layer to the frame. The layer handle doubles as the running
 * state, and Stop() serves the caller, a half-failed start and the destructor alike.
 */
#include "platform/openxr_fb/OpenXrPassthrough.h"

#include <algorithm>
#include <vector>

#include "platform/openxr_fb/OpenXrFbRequests.h"
#include "platform/scene/Log.h"

namespace platform {
namespace {

template <typename F>
F Fetch(XrInstance instance, const char* name) {
    PFN_xrVoidFunction found = nullptr;
    if (instance == XR_NULL_HANDLE || XR_FAILED(xrGetInstanceProcAddr(instance, name, &found))) {
        return nullptr;
    }
    return reinterpret_cast<F>(found);
}

// The passthrough struct hangs on the `next` chain, so the one call fills both. It starts as
// XR_FALSE, so a runtime that leaves it untouched counts as having no passthrough.
bool SystemHasPassthrough(const OpenXrContext& context) {
    XrSystemPassthroughPropertiesFB passthrough{XR_TYPE_SYSTEM_PASSTHROUGH_PROPERTIES_FB, nullptr, XR_FALSE};
    XrSystemProperties properties{XR_TYPE_SYSTEM_PROPERTIES, &passthrough, {}, {}, {}, {}, {}};
    return XR_SUCCEEDED(xrGetSystemProperties(context.instance, context.systemId, &properties)) &&
           passthrough.supportsPassthrough == XR_TRUE;
}

// Asks twice, as OpenXR lists require: capacity 0 yields the count, then the sized buffer is
// filled.
bool OffersAlphaBlend(const OpenXrContext& context) {
    constexpr XrViewConfigurationType STEREO = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    uint32_t count = 0;
    if (XR_FAILED(xrEnumerateEnvironmentBlendModes(context.instance, context.systemId, STEREO, 0, &count,
                                                   nullptr))) {
        return false;
    }
    std::vector<XrEnvironmentBlendMode> modes(count);
    if (XR_FAILED(xrEnumerateEnvironmentBlendModes(context.instance, context.systemId, STEREO, count, &count,
                                                   modes.data()))) {
        return false;
    }
    return std::find(modes.begin(), modes.end(), XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND) != modes.end();
}

}  // namespace

// The extension is tested first because its properties struct may only be chained when the
// extension is enabled.
PassthroughMode OpenXrPassthrough::ChooseMode(const OpenXrContext& context) {
    if (context.HasExtension(XR_FB_PASSTHROUGH_EXTENSION_NAME) && SystemHasPassthrough(context)) {
        return PassthroughMode::fbLayer;
    }
    return OffersAlphaBlend(context) ? PassthroughMode::alphaBlend : PassthroughMode::none;
}

// A failed lookup leaves a null pointer and is reported only by Start(). The context is held by
// reference and must outlive this object.
OpenXrPassthrough::OpenXrPassthrough(const OpenXrContext& context)
    : context(context),
      createPassthrough(Fetch<PFN_xrCreatePassthroughFB>(context.instance, "xrCreatePassthroughFB")),
      destroyPassthrough(Fetch<PFN_xrDestroyPassthroughFB>(context.instance, "xrDestroyPassthroughFB")),
      createLayer(Fetch<PFN_xrCreatePassthroughLayerFB>(context.instance, "xrCreatePassthroughLayerFB")),
      destroyLayer(Fetch<PFN_xrDestroyPassthroughLayerFB>(context.instance, "xrDestroyPassthroughLayerFB")) {}

OpenXrPassthrough::~OpenXrPassthrough() {
    Stop();
}

bool OpenXrPassthrough::Start() {
    // A second start must not overwrite the live handles, or the first pair could no longer be
    // destroyed.
    if (IsRunning()) {
        return true;
    }
    // The destroy functions are required too, since Stop() calls them without a check.
    if (createPassthrough == nullptr || destroyPassthrough == nullptr || createLayer == nullptr ||
        destroyLayer == nullptr) {
        Log::Error("Cannot start passthrough: the runtime offers no XR_FB_passthrough");
        return false;
    }
    const XrPassthroughCreateInfoFB info{XR_TYPE_PASSTHROUGH_CREATE_INFO_FB, nullptr,
                                         XR_PASSTHROUGH_IS_RUNNING_AT_CREATION_BIT_FB};
    XrResult result = createPassthrough(context.session, &info, &passthrough);
    if (XR_FAILED(result)) {
        Log::Error("Cannot start passthrough: " + ResultText(context.instance, result));
        // Whatever the failed call left in the handle is discarded, so that Stop() does not try to
        // destroy it.
        passthrough = XR_NULL_HANDLE;
        return false;
    }
    const XrPassthroughLayerCreateInfoFB layerInfo{XR_TYPE_PASSTHROUGH_LAYER_CREATE_INFO_FB, nullptr,
                                                   passthrough, XR_PASSTHROUGH_IS_RUNNING_AT_CREATION_BIT_FB,
                                                   XR_PASSTHROUGH_LAYER_PURPOSE_RECONSTRUCTION_FB};
    result = createLayer(context.session, &layerInfo, &layer);
    if (XR_FAILED(result)) {
        Log::Error("Cannot start the passthrough layer: " + ResultText(context.instance, result));
        layer = XR_NULL_HANDLE;
        // The layer handle is null by now, so this destroys just the passthrough created above.
        Stop();
        return false;
    }
    // What the application draws is blended over the room by its alpha.
    composition = {XR_TYPE_COMPOSITION_LAYER_PASSTHROUGH_FB, nullptr,
                   XR_COMPOSITION_LAYER_BLEND_TEXTURE_SOURCE_ALPHA_BIT, XR_NULL_HANDLE, layer};
    return true;
}

// Points into this object, so it must not be used after Stop() or destruction. The running check
// keeps a destroyed layer's handle, which `composition` still holds, out of the frame.
const XrCompositionLayerBaseHeader* OpenXrPassthrough::GetCompositionLayer() const {
    return IsRunning() ? reinterpret_cast<const XrCompositionLayerBaseHeader*>(&composition) : nullptr;
}

// The layer goes first because it was created from the passthrough. Clearing each handle makes a
// repeated call do nothing.
void OpenXrPassthrough::Stop() {
    if (layer != XR_NULL_HANDLE) {
        destroyLayer(layer);
        layer = XR_NULL_HANDLE;
    }
    if (passthrough != XR_NULL_HANDLE) {
        destroyPassthrough(passthrough);
        passthrough = XR_NULL_HANDLE;
    }
}

}  // namespace platform
