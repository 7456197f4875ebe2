/*
 * Declares the replacements for OpenXR entry points that stand between an application and its
 * runtime. Each has the signature and XRAPI_CALL convention of the API function it stands for, so
 * that it can be called through that function's pointer type. The session, input and hand joint
 * hooks reach the runtime through the next table in the shared state, and take that state's mutex
 * only around their own bookkeeping. The passthrough and space functions use the Facebook
 * extension types that the second include supplies.
 */
#pragma once

// The functions the test layer puts in front of the runtime's, or adds.

#include <openxr/openxr.h>

#include "platform/openxr_fb/OpenXrFbExtensions.h"

namespace fblayer {

XrResult XRAPI_CALL DestroyInstance(XrInstance instance);
XrResult XRAPI_CALL GetSystemProperties(XrInstance instance, XrSystemId systemId,
                                        XrSystemProperties* properties);
XrResult XRAPI_CALL PollEvent(XrInstance instance, XrEventDataBuffer* buffer);
XrResult XRAPI_CALL EndFrame(XrSession session, const XrFrameEndInfo* info);
XrResult XRAPI_CALL LocateSpace(XrSpace space, XrSpace baseSpace, XrTime time, XrSpaceLocation* location);
XrResult XRAPI_CALL DestroySpace(XrSpace space);
XrResult XRAPI_CALL DestroySession(XrSession session);
// For this call and the two after it, the headset simulation may answer in the runtime's place;
// otherwise the runtime's result is returned unchanged.
XrResult XRAPI_CALL BeginSession(XrSession session, const XrSessionBeginInfo* info);
XrResult XRAPI_CALL EndSession(XrSession session);
XrResult XRAPI_CALL RequestExitSession(XrSession session);
// Fails without waiting while the simulated session is stopped. On success, shouldRender may be
// turned to false after the runtime has filled it in.
XrResult XRAPI_CALL WaitFrame(XrSession session, const XrFrameWaitInfo* info, XrFrameState* frameState);
XrResult XRAPI_CALL BeginFrame(XrSession session, const XrFrameBeginInfo* info);
// Decides what the four getters below report until the next sync: without simulated focus it sets
// the flag that makes them inactive.
XrResult XRAPI_CALL SyncActions(XrSession session, const XrActionsSyncInfo* info);
// The getters call the runtime first, so its errors still reach the application, and blank the
// state only after a success.
XrResult XRAPI_CALL GetActionStateBoolean(XrSession session, const XrActionStateGetInfo* info,
                                          XrActionStateBoolean* state);
XrResult XRAPI_CALL GetActionStateFloat(XrSession session, const XrActionStateGetInfo* info,
                                        XrActionStateFloat* state);
XrResult XRAPI_CALL GetActionStateVector2f(XrSession session, const XrActionStateGetInfo* info,
                                           XrActionStateVector2f* state);
XrResult XRAPI_CALL GetActionStatePose(XrSession session, const XrActionStateGetInfo* info,
                                       XrActionStatePose* state);
XrResult XRAPI_CALL CreateSwapchain(XrSession session, const XrSwapchainCreateInfo* info,
                                    XrSwapchain* swapchain);
XrResult XRAPI_CALL DestroySwapchain(XrSwapchain swapchain);
// Follows the two-call idiom: a capacity of 0 asks for the count alone, and images may then be
// null.
XrResult XRAPI_CALL EnumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                             XrSwapchainImageBaseHeader* images);
// The index returned here is the only link to the image, since the release below names just the
// swapchain.
XrResult XRAPI_CALL AcquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo* info,
                                          uint32_t* index);
XrResult XRAPI_CALL ReleaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo* info);
// Takes the aim struct out of the output chain before calling the runtime and links it back
// afterwards. Its status stays 0 unless the extension is enabled, the call succeeds, the hand is
// active and the index tip is among the joints.
XrResult XRAPI_CALL LocateHandJoints(XrHandTrackerEXT tracker, const XrHandJointsLocateInfoEXT* info,
                                     XrHandJointLocationsEXT* locations);
XrResult XRAPI_CALL CreateReferenceSpace(XrSession session, const XrReferenceSpaceCreateInfo* info,
                                         XrSpace* space);
XrResult XRAPI_CALL LocateViews(XrSession session, const XrViewLocateInfo* info, XrViewState* viewState,
                                uint32_t capacity, uint32_t* count, XrView* views);
// Uses the same two-call idiom as the swapchain images.
XrResult XRAPI_CALL EnumerateEnvironmentBlendModes(XrInstance instance, XrSystemId systemId,
                                                   XrViewConfigurationType viewType, uint32_t capacity,
                                                   uint32_t* count, XrEnvironmentBlendMode* modes);
XrResult XRAPI_CALL CreatePassthrough(XrSession session, const XrPassthroughCreateInfoFB* info,
                                      XrPassthroughFB* out);
XrResult XRAPI_CALL DestroyPassthrough(XrPassthroughFB handle);
XrResult XRAPI_CALL PassthroughStart(XrPassthroughFB handle);
XrResult XRAPI_CALL PassthroughPause(XrPassthroughFB handle);
XrResult XRAPI_CALL CreatePassthroughLayer(XrSession session, const XrPassthroughLayerCreateInfoFB* info,
                                           XrPassthroughLayerFB* out);
XrResult XRAPI_CALL DestroyPassthroughLayer(XrPassthroughLayerFB handle);
XrResult XRAPI_CALL PassthroughLayerPause(XrPassthroughLayerFB handle);
XrResult XRAPI_CALL PassthroughLayerResume(XrPassthroughLayerFB handle);
XrResult XRAPI_CALL PassthroughLayerSetStyle(XrPassthroughLayerFB handle, const XrPassthroughStyleFB* style);
// Asynchronous, like the other calls here that return a request id: success means that the request
// was accepted, and its outcome arrives later as an event with the same id. Callers must keep
// polling events to learn it.
XrResult XRAPI_CALL CreateSpatialAnchor(XrSession session, const XrSpatialAnchorCreateInfoFB* info,
                                        XrAsyncRequestIdFB* requestId);
XrResult XRAPI_CALL GetSpaceUuid(XrSpace space, XrUuidEXT* uuid);
XrResult XRAPI_CALL EnumerateSpaceSupportedComponents(XrSpace space, uint32_t capacity, uint32_t* count,
                                                      XrSpaceComponentTypeFB* types);
XrResult XRAPI_CALL GetSpaceComponentStatus(XrSpace space, XrSpaceComponentTypeFB type,
                                            XrSpaceComponentStatusFB* status);
XrResult XRAPI_CALL SetSpaceComponentStatus(XrSpace space, const XrSpaceComponentStatusSetInfoFB* info,
                                            XrAsyncRequestIdFB* requestId);
XrResult XRAPI_CALL SaveSpace(XrSession session, const XrSpaceSaveInfoFB* info,
                              XrAsyncRequestIdFB* requestId);
XrResult XRAPI_CALL EraseSpace(XrSession session, const XrSpaceEraseInfoFB* info,
                               XrAsyncRequestIdFB* requestId);
XrResult XRAPI_CALL QuerySpaces(XrSession session, const XrSpaceQueryInfoBaseHeaderFB* info,
                                XrAsyncRequestIdFB* requestId);
// Takes the id that QuerySpaces gave out, so the two calls belong together.
XrResult XRAPI_CALL RetrieveSpaceQueryResults(XrSession session, XrAsyncRequestIdFB requestId,
                                              XrSpaceQueryResultsFB* results);
XrResult XRAPI_CALL GetSpaceContainer(XrSession session, XrSpace space, XrSpaceContainerFB* container);
// The flat box and the 3D box below are separate because a scene element may have either one;
// SceneElement holds both as optionals.
XrResult XRAPI_CALL GetSpaceBoundingBox2D(XrSession session, XrSpace space, XrRect2Df* box);
XrResult XRAPI_CALL GetSpaceBoundingBox3D(XrSession session, XrSpace space, XrRect3DfFB* box);
XrResult XRAPI_CALL GetSpaceSemanticLabels(XrSession session, XrSpace space, XrSemanticLabelsFB* labels);
XrResult XRAPI_CALL GetSpaceBoundary2D(XrSession session, XrSpace space, XrBoundary2DFB* boundary);
XrResult XRAPI_CALL GetSpaceRoomLayout(XrSession session, XrSpace space, XrRoomLayoutFB* layout);

}  // namespace fblayer
