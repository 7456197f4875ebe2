// An OpenXR API layer for the tests: it adds the Meta passthrough, spatial-entity and scene extensions
// over a runtime that lacks them (Monado), and plays the user taking the headset off and on again
// (ROOMEVAC_FB_LAYER_HEADSET, see HeadsetSimulation). Anchors and scene parts are stage-space reference
// spaces of the runtime, so locating them is the runtime's own work; completions go out through xrPollEvent.
// It serves one instance at a time, as the tests use it.

#include <openxr/openxr.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ApiLayerInterface.h"
#include "LayerHooks.h"
#include "LayerState.h"
#include "platform/openxr_fb/OpenXrFbExtensions.h"

namespace fblayer {
namespace {

// CreateApiLayerInstance accepts only this name or the one below, so they must match the names
// under which the loader knows the layer.
constexpr const char* LAYER_NAME = "XR_APILAYER_ROOMEVAC_fb_extensions";
/// The same library without the Meta extensions: it only records the frames (see FrameCapture).
constexpr const char* CAPTURE_LAYER_NAME = "XR_APILAYER_ROOMEVAC_frame_capture";
// These names are withheld from the runtime and recorded as enabled. An extension used in
// Entries() but absent from this list would be forwarded instead, and its functions would stay
// unavailable.
constexpr std::array<const char*, 7> LAYER_EXTENSIONS{XR_FB_PASSTHROUGH_EXTENSION_NAME,
                                                      XR_FB_HAND_TRACKING_AIM_EXTENSION_NAME,
                                                      XR_FB_SPATIAL_ENTITY_EXTENSION_NAME,
                                                      XR_FB_SPATIAL_ENTITY_STORAGE_EXTENSION_NAME,
                                                      XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME,
                                                      XR_FB_SPATIAL_ENTITY_CONTAINER_EXTENSION_NAME,
                                                      XR_FB_SCENE_EXTENSION_NAME};

// dispatch --------------------------------------------------------------------------------------

struct Entry {
    // One row of the dispatch table: the name an application asks for and the hook it receives.
    const char* name;
    const char* extension;  ///< Offered only when the application enabled it; none for core functions.
    PFN_xrVoidFunction function;
};

// Erases the signature so that hooks of different types fit in one table. The caller has to cast
// the pointer back to the function's real type before calling it.
template <typename F>
PFN_xrVoidFunction Void(F function) {
    return reinterpret_cast<PFN_xrVoidFunction>(function);
}

// Built once, on first use, and constant afterwards, so it can be read without the lock. A hook
// takes effect only if it is listed here, and one that calls on to the runtime also needs its
// Fetch in CreateApiLayerInstance.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries{
        {"xrDestroyInstance", nullptr, Void(&DestroyInstance)},
        {"xrGetSystemProperties", nullptr, Void(&GetSystemProperties)},
        {"xrPollEvent", nullptr, Void(&PollEvent)},
        {"xrEndFrame", nullptr, Void(&EndFrame)},
        {"xrLocateSpace", nullptr, Void(&LocateSpace)},
        {"xrDestroySpace", nullptr, Void(&DestroySpace)},
        {"xrDestroySession", nullptr, Void(&DestroySession)},
        {"xrBeginSession", nullptr, Void(&BeginSession)},
        {"xrEndSession", nullptr, Void(&EndSession)},
        {"xrRequestExitSession", nullptr, Void(&RequestExitSession)},
        {"xrWaitFrame", nullptr, Void(&WaitFrame)},
        {"xrBeginFrame", nullptr, Void(&BeginFrame)},
        {"xrSyncActions", nullptr, Void(&SyncActions)},
        {"xrGetActionStateBoolean", nullptr, Void(&GetActionStateBoolean)},
        {"xrGetActionStateFloat", nullptr, Void(&GetActionStateFloat)},
        {"xrGetActionStateVector2f", nullptr, Void(&GetActionStateVector2f)},
        {"xrGetActionStatePose", nullptr, Void(&GetActionStatePose)},
        {"xrCreateSwapchain", nullptr, Void(&CreateSwapchain)},
        {"xrDestroySwapchain", nullptr, Void(&DestroySwapchain)},
        {"xrEnumerateSwapchainImages", nullptr, Void(&EnumerateSwapchainImages)},
        {"xrAcquireSwapchainImage", nullptr, Void(&AcquireSwapchainImage)},
        {"xrReleaseSwapchainImage", nullptr, Void(&ReleaseSwapchainImage)},
        {"xrLocateHandJointsEXT", nullptr, Void(&LocateHandJoints)},
        {"xrCreateReferenceSpace", nullptr, Void(&CreateReferenceSpace)},
        {"xrLocateViews", nullptr, Void(&LocateViews)},
        {"xrEnumerateEnvironmentBlendModes", nullptr, Void(&EnumerateEnvironmentBlendModes)},
        {"xrCreatePassthroughFB", XR_FB_PASSTHROUGH_EXTENSION_NAME, Void(&CreatePassthrough)},
        {"xrDestroyPassthroughFB", XR_FB_PASSTHROUGH_EXTENSION_NAME, Void(&DestroyPassthrough)},
        {"xrPassthroughStartFB", XR_FB_PASSTHROUGH_EXTENSION_NAME, Void(&PassthroughStart)},
        {"xrPassthroughPauseFB", XR_FB_PASSTHROUGH_EXTENSION_NAME, Void(&PassthroughPause)},
        {"xrCreatePassthroughLayerFB", XR_FB_PASSTHROUGH_EXTENSION_NAME, Void(&CreatePassthroughLayer)},
        {"xrDestroyPassthroughLayerFB", XR_FB_PASSTHROUGH_EXTENSION_NAME, Void(&DestroyPassthroughLayer)},
        {"xrPassthroughLayerPauseFB", XR_FB_PASSTHROUGH_EXTENSION_NAME, Void(&PassthroughLayerPause)},
        {"xrPassthroughLayerResumeFB", XR_FB_PASSTHROUGH_EXTENSION_NAME, Void(&PassthroughLayerResume)},
        {"xrPassthroughLayerSetStyleFB", XR_FB_PASSTHROUGH_EXTENSION_NAME, Void(&PassthroughLayerSetStyle)},
        {"xrCreateSpatialAnchorFB", XR_FB_SPATIAL_ENTITY_EXTENSION_NAME, Void(&CreateSpatialAnchor)},
        {"xrGetSpaceUuidFB", XR_FB_SPATIAL_ENTITY_EXTENSION_NAME, Void(&GetSpaceUuid)},
        {"xrEnumerateSpaceSupportedComponentsFB", XR_FB_SPATIAL_ENTITY_EXTENSION_NAME,
         Void(&EnumerateSpaceSupportedComponents)},
        {"xrSetSpaceComponentStatusFB", XR_FB_SPATIAL_ENTITY_EXTENSION_NAME, Void(&SetSpaceComponentStatus)},
        {"xrGetSpaceComponentStatusFB", XR_FB_SPATIAL_ENTITY_EXTENSION_NAME, Void(&GetSpaceComponentStatus)},
        {"xrSaveSpaceFB", XR_FB_SPATIAL_ENTITY_STORAGE_EXTENSION_NAME, Void(&SaveSpace)},
        {"xrEraseSpaceFB", XR_FB_SPATIAL_ENTITY_STORAGE_EXTENSION_NAME, Void(&EraseSpace)},
        {"xrQuerySpacesFB", XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME, Void(&QuerySpaces)},
        {"xrRetrieveSpaceQueryResultsFB", XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME,
         Void(&RetrieveSpaceQueryResults)},
        {"xrGetSpaceContainerFB", XR_FB_SPATIAL_ENTITY_CONTAINER_EXTENSION_NAME, Void(&GetSpaceContainer)},
        {"xrGetSpaceBoundingBox2DFB", XR_FB_SCENE_EXTENSION_NAME, Void(&GetSpaceBoundingBox2D)},
        {"xrGetSpaceBoundingBox3DFB", XR_FB_SCENE_EXTENSION_NAME, Void(&GetSpaceBoundingBox3D)},
        {"xrGetSpaceSemanticLabelsFB", XR_FB_SCENE_EXTENSION_NAME, Void(&GetSpaceSemanticLabels)},
        {"xrGetSpaceBoundary2DFB", XR_FB_SCENE_EXTENSION_NAME, Void(&GetSpaceBoundary2D)},
        {"xrGetSpaceRoomLayoutFB", XR_FB_SCENE_EXTENSION_NAME, Void(&GetSpaceRoomLayout)},
    };
    return entries;
}

// The layer's own table is searched first, and a name not found there is passed down the chain.
// This is how a hook gets in front of the runtime: the application receives the hook, and the hook
// calls the runtime through state.next.
XrResult XRAPI_CALL GetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function) {
    if (name == nullptr || function == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    for (const Entry& entry : Entries()) {
        if (std::strcmp(entry.name, name) != 0)
            continue;
        // The search ends here and does not go on to the runtime, so a function of an extension
        // that was not enabled is reported as unsupported. Asking for xrSaveSpaceFB without the
        // storage extension gives a null pointer and this error.
        if (entry.extension != nullptr && state.enabled.count(entry.extension) == 0) {
            *function = nullptr;
            return XR_ERROR_FUNCTION_UNSUPPORTED;
        }
        *function = entry.function;
        return XR_SUCCESS;
    }
    // Until an instance has been created through this layer, there is no next function to ask.
    if (state.next.getInstanceProcAddr == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    return state.next.getInstanceProcAddr(instance, name, function);
}

// Looks up one function further down the chain; its type is deduced from the field that receives
// it. state.next.getInstanceProcAddr must be set before the first use. The result code is not
// examined: found starts as null, so a function that is not supplied leaves a null pointer in the
// field.
template <typename F>
void Fetch(XrInstance instance, const char* name, F& function) {
    PFN_xrVoidFunction found = nullptr;
    TheState().next.getInstanceProcAddr(instance, name, &found);
    function = reinterpret_cast<F>(found);
}

// The text is compared, not the pointers, because the application passes strings of its own.
bool IsLayerExtension(const char* name) {
    return std::any_of(LAYER_EXTENSIONS.begin(), LAYER_EXTENSIONS.end(),
                       [&](const char* each) { return std::strcmp(each, name) == 0; });
}

// Works in two stages: the instance is first created further down the chain with a reduced list of
// extensions, and only if that succeeds is the shared state rebuilt for it. A failure therefore
// leaves the state as it was.
XrResult XRAPI_CALL CreateApiLayerInstance(const XrInstanceCreateInfo* info,
                                           const XrApiLayerCreateInfo* layerInfo, XrInstance* instance) {
    // The head of the nextInfo chain has to describe this layer, under either of its names. The
    // null tests come first, as the name is read through these pointers.
    if (info == nullptr || layerInfo == nullptr || layerInfo->nextInfo == nullptr ||
        (std::strcmp(layerInfo->nextInfo->layerName, LAYER_NAME) != 0 &&
         std::strcmp(layerInfo->nextInfo->layerName, CAPTURE_LAYER_NAME) != 0)) {
        return XR_ERROR_INITIALIZATION_FAILED;
    }
    State& state = TheState();
    // The runtime is asked only for the extensions it has itself; the layer's own are kept here.
    std::vector<const char*> forwarded;
    std::set<std::string> enabled;
    // Sorts each requested extension to one side. Of XR_KHR_opengl_enable and the scene extension,
    // the first is forwarded and the second kept; a runtime without the second would refuse to
    // create the instance if asked for it.
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
        const char* name = info->enabledExtensionNames[i];
        if (IsLayerExtension(name)) {
            enabled.insert(name);
        } else {
            forwarded.push_back(name);
        }
    }
    // The application's structure is const, so a copy carries the shorter list. It points into
    // forwarded, which must outlive the call below.
    XrInstanceCreateInfo down = *info;
    down.enabledExtensionCount = static_cast<uint32_t>(forwarded.size());
    down.enabledExtensionNames = forwarded.data();
    XrApiLayerCreateInfo nextLayerInfo = *layerInfo;
    // Moves the chain on by one, so that the next layer finds its own entry at the head, as this
    // one did.
    nextLayerInfo.nextInfo = layerInfo->nextInfo->next;
    const XrResult result = layerInfo->nextInfo->nextCreateApiLayerInstance(&down, &nextLayerInfo, instance);
    if (XR_FAILED(result))
        return result;

    // Taken only after the call down the chain, so the mutex is not held while other layers and
    // the runtime do their work. Fetch reads the state without locking, which is why it can be
    // called from here on.
    const Lock lock(state.mutex);
    state.enabled = std::move(enabled);
    // Pointers from an earlier instance are dropped first. The lookup function has to be set next,
    // because each Fetch below goes through it.
    state.next = Next{};
    state.next.getInstanceProcAddr = layerInfo->nextInfo->nextGetInstanceProcAddr;
    Fetch(*instance, "xrDestroyInstance", state.next.destroyInstance);
    Fetch(*instance, "xrGetSystemProperties", state.next.getSystemProperties);
    Fetch(*instance, "xrPollEvent", state.next.pollEvent);
    Fetch(*instance, "xrEndFrame", state.next.endFrame);
    Fetch(*instance, "xrCreateReferenceSpace", state.next.createReferenceSpace);
    Fetch(*instance, "xrLocateSpace", state.next.locateSpace);
    Fetch(*instance, "xrDestroySpace", state.next.destroySpace);
    Fetch(*instance, "xrDestroySession", state.next.destroySession);
    Fetch(*instance, "xrBeginSession", state.next.beginSession);
    Fetch(*instance, "xrEndSession", state.next.endSession);
    Fetch(*instance, "xrRequestExitSession", state.next.requestExitSession);
    Fetch(*instance, "xrWaitFrame", state.next.waitFrame);
    Fetch(*instance, "xrBeginFrame", state.next.beginFrame);
    Fetch(*instance, "xrSyncActions", state.next.syncActions);
    Fetch(*instance, "xrGetActionStateBoolean", state.next.getActionStateBoolean);
    Fetch(*instance, "xrGetActionStateFloat", state.next.getActionStateFloat);
    Fetch(*instance, "xrGetActionStateVector2f", state.next.getActionStateVector2f);
    Fetch(*instance, "xrGetActionStatePose", state.next.getActionStatePose);
    Fetch(*instance, "xrCreateSwapchain", state.next.createSwapchain);
    Fetch(*instance, "xrDestroySwapchain", state.next.destroySwapchain);
    Fetch(*instance, "xrEnumerateSwapchainImages", state.next.enumerateSwapchainImages);
    Fetch(*instance, "xrAcquireSwapchainImage", state.next.acquireSwapchainImage);
    Fetch(*instance, "xrReleaseSwapchainImage", state.next.releaseSwapchainImage);
    Fetch(*instance, "xrLocateHandJointsEXT", state.next.locateHandJoints);
    Fetch(*instance, "xrLocateViews", state.next.locateViews);
    Fetch(*instance, "xrEnumerateEnvironmentBlendModes", state.next.enumerateEnvironmentBlendModes);
    const char* blend = std::getenv("ROOMEVAC_FB_LAYER_BLEND");
    // Only the exact word "alpha" turns this on. EnumerateEnvironmentBlendModes then lists the
    // mode, and EndFrame replaces it before the runtime sees it.
    state.alphaBlendOffered = blend != nullptr && std::strcmp(blend, "alpha") == 0;
    // A fresh plan also forgets the first poll and the done flag, so the delay starts anew with
    // each instance.
    state.recentring = Recentring{};
    if (const char* plan = std::getenv("ROOMEVAC_FB_LAYER_RECENTRE"); plan != nullptr) {
        double seconds = 0.0;
        float x = 0.0F;
        float z = 0.0F;
        float yaw = 0.0F;
        // All four numbers are needed: the delay in seconds, x, z and the yaw in degrees. "5 1 0
        // 90" asks for 1 m along x and a quarter turn after 5 s. With fewer numbers planned stays
        // false, and Recentre never produces an event.
        if (std::sscanf(plan, "%lf %f %f %f", &seconds, &x, &z, &yaw) == 4) {
            // A quaternion takes half the angle, in radians, hence 360 and not 180. A yaw of 90
            // gives about 0.785, and so the rotation (0, 0.707, 0, 0.707) about the vertical axis.
            const float half = yaw * 3.14159265F / 360.0F;
            state.recentring.planned = true;
            state.recentring.after = std::chrono::duration<double>(seconds);
            state.recentring.move = {{0.0F, std::sin(half), 0.0F, std::cos(half)}, {x, 0.0F, z}};
        }
    }
    state.capture.Start();
    // Cleared even when no script is given, so that a simulation from an earlier instance does not
    // carry on in this one.
    state.headset.Clear();
    state.inputInactive = false;
    if (const char* script = std::getenv("ROOMEVAC_FB_LAYER_HEADSET"); script != nullptr)
        state.headset.Start(script);
    // The instance already exists at this point, and an exception must not escape through the C
    // interface. A room that cannot be read is reported and replaced by an empty scene, and
    // creation still succeeds.
    try {
        state.scene = SceneModel::Read();
    } catch (const std::exception& error) {
        std::cerr << "roomevac FB layer: no room served: " << error.what() << '\n';
        state.scene = SceneModel{};
    }
    return result;
}

}  // namespace
}  // namespace fblayer

// The loader looks this function up by name in the shared library, so it needs C linkage for an
// unmangled name and default visibility to be exported even when other symbols are hidden.
extern "C" __attribute__((visibility("default"))) XrResult XRAPI_CALL xrNegotiateLoaderApiLayerInterface(
    const XrNegotiateLoaderInfo* loaderInfo, const char* /*layerName*/, XrNegotiateApiLayerRequest* request) {
    // Besides the structure types, the loader's range of interface versions must include the one
    // this layer was built with: a minimum above it or a maximum below it is refused.
    if (loaderInfo == nullptr || request == nullptr ||
        loaderInfo->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
        request->structType != XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST ||
        loaderInfo->minInterfaceVersion > XR_CURRENT_LOADER_API_LAYER_VERSION ||
        loaderInfo->maxInterfaceVersion < XR_CURRENT_LOADER_API_LAYER_VERSION) {
        return XR_ERROR_INITIALIZATION_FAILED;
    }
    request->layerInterfaceVersion = XR_CURRENT_LOADER_API_LAYER_VERSION;
    request->layerApiVersion = XR_CURRENT_API_VERSION;
    // These two functions are all the loader receives. Instance creation goes through the second,
    // and the hooks are then found by name through the first, which is why xrCreateInstance has no
    // row in Entries().
    request->getInstanceProcAddr = &fblayer::GetInstanceProcAddr;
    request->createApiLayerInstance = &fblayer::CreateApiLayerInstance;
    return XR_SUCCESS;
}
