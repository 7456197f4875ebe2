// XR_FB_passthrough: passthrough features and layers, which the frame hook takes out again.

#include <openxr/openxr.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "LayerHooks.h"
#include "LayerState.h"

namespace fblayer {

// XR_FB_passthrough -----------------------------------------------------------------------------

XrResult XRAPI_CALL CreatePassthrough(XrSession session, const XrPassthroughCreateInfoFB* info,
                                      XrPassthroughFB* out) {
    // Arguments are checked before the lock is taken, so a bad call leaves the state and `out`
    // untouched. The expected type comes from the registry, which makes a wrong constant in the
    // application's header fail here.
    if (info == nullptr || info->type != FROM_REGISTRY(XR_TYPE_PASSTHROUGH_CREATE_INFO_FB) ||
        out == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    State& state = TheState();
    const Lock lock(state.mutex);
    auto passthrough = std::make_unique<Passthrough>();
    passthrough->session = session;
    passthrough->running = (info->flags & FROM_REGISTRY(XR_PASSTHROUGH_IS_RUNNING_AT_CREATION_BIT_FB)) != 0;
    *out = reinterpret_cast<XrPassthroughFB>(passthrough.get());
    // The address of the object is both the map key and the handle given out. std::move is only a
    // cast, so get() still reads the pointer before the assignment takes ownership.
    state.passthroughs[passthrough.get()] = std::move(passthrough);
    return XR_SUCCESS;
}

// The handle is only compared with the map's keys and never dereferenced, so an unknown or
// destroyed one yields null. The caller must hold the state's mutex for as long as it uses the
// result.
Passthrough* FindPassthrough(State& state, XrPassthroughFB handle) {
    auto* passthrough = reinterpret_cast<Passthrough*>(handle);
    return state.passthroughs.count(passthrough) != 0 ? passthrough : nullptr;
}

XrResult XRAPI_CALL DestroyPassthrough(XrPassthroughFB handle) {
    State& state = TheState();
    const Lock lock(state.mutex);
    Passthrough* passthrough = FindPassthrough(state, handle);
    if (passthrough == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    // Layers point to their passthrough without owning it, so they go first; otherwise they would
    // be left with dangling pointers. Their handles become invalid along with this one.
    std::erase_if(state.layers, [&](const auto& entry) { return entry.second->passthrough == passthrough; });
    state.passthroughs.erase(passthrough);
    return XR_SUCCESS;
}

// Takes the mutex itself, and std::mutex is not recursive, so it must not be called with the lock
// held. Setting the value it already has succeeds too.
XrResult SetPassthroughRunning(XrPassthroughFB handle, bool running) {
    State& state = TheState();
    const Lock lock(state.mutex);
    Passthrough* passthrough = FindPassthrough(state, handle);
    if (passthrough == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    passthrough->running = running;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL PassthroughStart(XrPassthroughFB handle) {
    return SetPassthroughRunning(handle, true);
}
XrResult XRAPI_CALL PassthroughPause(XrPassthroughFB handle) {
    return SetPassthroughRunning(handle, false);
}

XrResult XRAPI_CALL CreatePassthroughLayer(XrSession /*session*/, const XrPassthroughLayerCreateInfoFB* info,
                                           XrPassthroughLayerFB* out) {
    if (info == nullptr || info->type != FROM_REGISTRY(XR_TYPE_PASSTHROUGH_LAYER_CREATE_INFO_FB) ||
        out == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    State& state = TheState();
    const Lock lock(state.mutex);
    Passthrough* passthrough = FindPassthrough(state, info->passthrough);
    if (passthrough == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    auto layer = std::make_unique<PassthroughLayer>();
    layer->passthrough = passthrough;
    // The flag says running while the field says paused, hence the comparison with 0: a layer
    // created without the flag starts paused until it is resumed.
    layer->paused = (info->flags & FROM_REGISTRY(XR_PASSTHROUGH_IS_RUNNING_AT_CREATION_BIT_FB)) == 0;
    *out = reinterpret_cast<XrPassthroughLayerFB>(layer.get());
    state.layers[layer.get()] = std::move(layer);
    return XR_SUCCESS;
}

// With `change` false this only checks that the handle is a live layer, and `paused` is ignored.
// Like SetPassthroughRunning it locks for itself.
XrResult ChangeLayer(XrPassthroughLayerFB handle, bool paused, bool change) {
    State& state = TheState();
    const Lock lock(state.mutex);
    const auto found = state.layers.find(reinterpret_cast<PassthroughLayer*>(handle));
    if (found == state.layers.end())
        return XR_ERROR_HANDLE_INVALID;
    if (change)
        found->second->paused = paused;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL DestroyPassthroughLayer(XrPassthroughLayerFB handle) {
    State& state = TheState();
    const Lock lock(state.mutex);
    // erase returns the number of entries removed, 0 or 1, so destroying a layer twice reports an
    // invalid handle the second time. The passthrough it belonged to stays.
    return state.layers.erase(reinterpret_cast<PassthroughLayer*>(handle)) != 0 ? XR_SUCCESS
                                                                                : XR_ERROR_HANDLE_INVALID;
}

XrResult XRAPI_CALL PassthroughLayerPause(XrPassthroughLayerFB handle) {
    return ChangeLayer(handle, true, true);
}
XrResult XRAPI_CALL PassthroughLayerResume(XrPassthroughLayerFB handle) {
    return ChangeLayer(handle, false, true);
}
XrResult XRAPI_CALL PassthroughLayerSetStyle(XrPassthroughLayerFB handle, const XrPassthroughStyleFB* style) {
    if (style == nullptr || style->type != FROM_REGISTRY(XR_TYPE_PASSTHROUGH_STYLE_FB))
        return XR_ERROR_VALIDATION_FAILURE;
    // The style's values are not kept. The call succeeds for a live layer and leaves its paused
    // state as it was.
    return ChangeLayer(handle, false, false);
}

}  // namespace fblayer
