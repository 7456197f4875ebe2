// The swapchain calls, followed so that the frame capture knows each image and reads back what the
// application released.

#include <openxr/openxr.h>

#include "LayerHooks.h"
#include "LayerState.h"

namespace fblayer {

// The runtime goes first because the capture needs the handle that only a successful call writes.
// A failed call leaves the capture untouched.
XrResult XRAPI_CALL CreateSwapchain(XrSession session, const XrSwapchainCreateInfo* info,
                                    XrSwapchain* swapchain) {
    State& state = TheState();
    const XrResult result = state.next.createSwapchain(session, info, swapchain);
    if (XR_SUCCEEDED(result)) {
        const Lock lock(state.mutex);
        state.capture.OnSwapchainCreated(*swapchain, *info);
    }
    return result;
}

// The order is the reverse of CreateSwapchain: the capture is told while the handle still exists.
// Once the runtime has destroyed it, the value could be handed out again for a new swapchain.
XrResult XRAPI_CALL DestroySwapchain(XrSwapchain swapchain) {
    State& state = TheState();
    {
        const Lock lock(state.mutex);
        state.capture.OnSwapchainDestroyed(swapchain);
    }
    return state.next.destroySwapchain(swapchain);
}

XrResult XRAPI_CALL EnumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                             XrSwapchainImageBaseHeader* images) {
    State& state = TheState();
    const XrResult result = state.next.enumerateSwapchainImages(swapchain, capacity, count, images);
    // An application usually calls twice, first with capacity 0 to learn the count. That call
    // fills no images, so there is nothing to record from it.
    if (XR_SUCCEEDED(result) && capacity > 0 && images != nullptr) {
        const Lock lock(state.mutex);
        state.capture.OnImagesEnumerated(swapchain, images, *count);
    }
    return result;
}

XrResult XRAPI_CALL AcquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo* info,
                                          uint32_t* index) {
    State& state = TheState();
    const XrResult result = state.next.acquireSwapchainImage(swapchain, info, index);
    if (XR_SUCCEEDED(result)) {
        const Lock lock(state.mutex);
        state.capture.OnAcquired(swapchain, *index);
    }
    return result;
}

// The capture must come before the runtime here: the image belongs to the application only until
// the release, and afterwards the runtime may use it.
XrResult XRAPI_CALL ReleaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo* info) {
    State& state = TheState();
    {
        const Lock lock(state.mutex);
        state.capture.OnReleasing(swapchain);
    }
    return state.next.releaseSwapchainImage(swapchain, info);
}

}  // namespace fblayer
