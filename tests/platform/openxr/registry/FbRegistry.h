#pragma once

// Written by write_fb_registry.py from the Khronos OpenXR registry (xr.xml); do not edit.
// The Meta extensions' values, structure layouts and function types as the registry defines
// them, for the tests to hold the application's own declarations against.

#include <cstdint>

#include "platform/openxr_fb/OpenXrFbExtensions.h"

namespace registry {

constexpr std::int64_t XR_HAND_TRACKING_AIM_COMPUTED_BIT_FB = 1;
constexpr std::int64_t XR_HAND_TRACKING_AIM_VALID_BIT_FB = 2;
constexpr std::int64_t XR_HAND_TRACKING_AIM_INDEX_PINCHING_BIT_FB = 4;
constexpr std::int64_t XR_HAND_TRACKING_AIM_MIDDLE_PINCHING_BIT_FB = 8;
constexpr std::int64_t XR_HAND_TRACKING_AIM_RING_PINCHING_BIT_FB = 16;
constexpr std::int64_t XR_HAND_TRACKING_AIM_LITTLE_PINCHING_BIT_FB = 32;
constexpr std::int64_t XR_HAND_TRACKING_AIM_SYSTEM_GESTURE_BIT_FB = 64;
constexpr std::int64_t XR_HAND_TRACKING_AIM_DOMINANT_HAND_BIT_FB = 128;
constexpr std::int64_t XR_HAND_TRACKING_AIM_MENU_PRESSED_BIT_FB = 256;
constexpr std::int64_t XR_TYPE_HAND_TRACKING_AIM_STATE_FB = 1000111001;
constexpr std::int64_t XR_TYPE_SYSTEM_SPATIAL_ENTITY_PROPERTIES_FB = 1000113004;
constexpr std::int64_t XR_TYPE_SPATIAL_ANCHOR_CREATE_INFO_FB = 1000113003;
constexpr std::int64_t XR_TYPE_SPACE_COMPONENT_STATUS_SET_INFO_FB = 1000113007;
constexpr std::int64_t XR_TYPE_SPACE_COMPONENT_STATUS_FB = 1000113001;
constexpr std::int64_t XR_TYPE_EVENT_DATA_SPATIAL_ANCHOR_CREATE_COMPLETE_FB = 1000113005;
constexpr std::int64_t XR_TYPE_EVENT_DATA_SPACE_SET_STATUS_COMPLETE_FB = 1000113006;
constexpr std::int64_t XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB = -1000113000;
constexpr std::int64_t XR_ERROR_SPACE_COMPONENT_NOT_ENABLED_FB = -1000113001;
constexpr std::int64_t XR_ERROR_SPACE_COMPONENT_STATUS_PENDING_FB = -1000113002;
constexpr std::int64_t XR_ERROR_SPACE_COMPONENT_STATUS_ALREADY_SET_FB = -1000113003;
constexpr std::int64_t XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB = 0;
constexpr std::int64_t XR_SPACE_COMPONENT_TYPE_STORABLE_FB = 1;
constexpr std::int64_t XR_SPACE_COMPONENT_TYPE_SHARABLE_FB = 2;
constexpr std::int64_t XR_SPACE_COMPONENT_TYPE_BOUNDED_2D_FB = 3;
constexpr std::int64_t XR_SPACE_COMPONENT_TYPE_BOUNDED_3D_FB = 4;
constexpr std::int64_t XR_SPACE_COMPONENT_TYPE_SEMANTIC_LABELS_FB = 5;
constexpr std::int64_t XR_SPACE_COMPONENT_TYPE_ROOM_LAYOUT_FB = 6;
constexpr std::int64_t XR_SPACE_COMPONENT_TYPE_SPACE_CONTAINER_FB = 7;
constexpr std::int64_t XR_TYPE_SYSTEM_PASSTHROUGH_PROPERTIES_FB = 1000118000;
constexpr std::int64_t XR_TYPE_PASSTHROUGH_CREATE_INFO_FB = 1000118001;
constexpr std::int64_t XR_TYPE_PASSTHROUGH_LAYER_CREATE_INFO_FB = 1000118002;
constexpr std::int64_t XR_TYPE_COMPOSITION_LAYER_PASSTHROUGH_FB = 1000118003;
constexpr std::int64_t XR_TYPE_GEOMETRY_INSTANCE_CREATE_INFO_FB = 1000118004;
constexpr std::int64_t XR_TYPE_GEOMETRY_INSTANCE_TRANSFORM_FB = 1000118005;
constexpr std::int64_t XR_TYPE_PASSTHROUGH_STYLE_FB = 1000118020;
constexpr std::int64_t XR_TYPE_PASSTHROUGH_COLOR_MAP_MONO_TO_RGBA_FB = 1000118021;
constexpr std::int64_t XR_TYPE_PASSTHROUGH_COLOR_MAP_MONO_TO_MONO_FB = 1000118022;
constexpr std::int64_t XR_TYPE_EVENT_DATA_PASSTHROUGH_STATE_CHANGED_FB = 1000118030;
constexpr std::int64_t XR_ERROR_UNEXPECTED_STATE_PASSTHROUGH_FB = -1000118000;
constexpr std::int64_t XR_ERROR_FEATURE_ALREADY_CREATED_PASSTHROUGH_FB = -1000118001;
constexpr std::int64_t XR_ERROR_FEATURE_REQUIRED_PASSTHROUGH_FB = -1000118002;
constexpr std::int64_t XR_ERROR_NOT_PERMITTED_PASSTHROUGH_FB = -1000118003;
constexpr std::int64_t XR_ERROR_INSUFFICIENT_RESOURCES_PASSTHROUGH_FB = -1000118004;
constexpr std::int64_t XR_ERROR_UNKNOWN_PASSTHROUGH_FB = -1000118050;
constexpr std::int64_t XR_OBJECT_TYPE_PASSTHROUGH_FB = 1000118000;
constexpr std::int64_t XR_OBJECT_TYPE_PASSTHROUGH_LAYER_FB = 1000118002;
constexpr std::int64_t XR_OBJECT_TYPE_GEOMETRY_INSTANCE_FB = 1000118004;
constexpr std::int64_t XR_PASSTHROUGH_IS_RUNNING_AT_CREATION_BIT_FB = 1;
constexpr std::int64_t XR_PASSTHROUGH_LAYER_PURPOSE_RECONSTRUCTION_FB = 0;
constexpr std::int64_t XR_PASSTHROUGH_LAYER_PURPOSE_PROJECTED_FB = 1;
constexpr std::int64_t XR_PASSTHROUGH_STATE_CHANGED_REINIT_REQUIRED_BIT_FB = 1;
constexpr std::int64_t XR_PASSTHROUGH_STATE_CHANGED_NON_RECOVERABLE_ERROR_BIT_FB = 2;
constexpr std::int64_t XR_PASSTHROUGH_STATE_CHANGED_RECOVERABLE_ERROR_BIT_FB = 4;
constexpr std::int64_t XR_PASSTHROUGH_STATE_CHANGED_RESTORED_ERROR_BIT_FB = 8;
constexpr std::int64_t XR_TYPE_SPACE_QUERY_INFO_FB = 1000156001;
constexpr std::int64_t XR_TYPE_SPACE_QUERY_RESULTS_FB = 1000156002;
constexpr std::int64_t XR_TYPE_SPACE_STORAGE_LOCATION_FILTER_INFO_FB = 1000156003;
constexpr std::int64_t XR_TYPE_SPACE_UUID_FILTER_INFO_FB = 1000156054;
constexpr std::int64_t XR_TYPE_SPACE_COMPONENT_FILTER_INFO_FB = 1000156052;
constexpr std::int64_t XR_TYPE_EVENT_DATA_SPACE_QUERY_RESULTS_AVAILABLE_FB = 1000156103;
constexpr std::int64_t XR_TYPE_EVENT_DATA_SPACE_QUERY_COMPLETE_FB = 1000156104;
constexpr std::int64_t XR_SPACE_QUERY_ACTION_LOAD_FB = 0;
constexpr std::int64_t XR_TYPE_SPACE_SAVE_INFO_FB = 1000158000;
constexpr std::int64_t XR_TYPE_SPACE_ERASE_INFO_FB = 1000158001;
constexpr std::int64_t XR_TYPE_EVENT_DATA_SPACE_SAVE_COMPLETE_FB = 1000158106;
constexpr std::int64_t XR_TYPE_EVENT_DATA_SPACE_ERASE_COMPLETE_FB = 1000158107;
constexpr std::int64_t XR_SPACE_STORAGE_LOCATION_INVALID_FB = 0;
constexpr std::int64_t XR_SPACE_STORAGE_LOCATION_LOCAL_FB = 1;
constexpr std::int64_t XR_SPACE_STORAGE_LOCATION_CLOUD_FB = 2;
constexpr std::int64_t XR_SPACE_PERSISTENCE_MODE_INVALID_FB = 0;
constexpr std::int64_t XR_SPACE_PERSISTENCE_MODE_INDEFINITE_FB = 1;
constexpr std::int64_t XR_TYPE_SEMANTIC_LABELS_FB = 1000175000;
constexpr std::int64_t XR_TYPE_ROOM_LAYOUT_FB = 1000175001;
constexpr std::int64_t XR_TYPE_BOUNDARY_2D_FB = 1000175002;
constexpr std::int64_t XR_TYPE_SPACE_CONTAINER_FB = 1000199000;

struct XrHandTrackingAimStateFB {
    XrStructureType type;
    void* next;
    XrHandTrackingAimFlagsFB status;
    XrPosef aimPose;
    float pinchStrengthIndex;
    float pinchStrengthMiddle;
    float pinchStrengthRing;
    float pinchStrengthLittle;
};
struct XrSystemSpatialEntityPropertiesFB {
    XrStructureType type;
    const void* next;
    XrBool32 supportsSpatialEntity;
};
struct XrSpatialAnchorCreateInfoFB {
    XrStructureType type;
    const void* next;
    XrSpace space;
    XrPosef poseInSpace;
    XrTime time;
};
struct XrSpaceComponentStatusSetInfoFB {
    XrStructureType type;
    const void* next;
    XrSpaceComponentTypeFB componentType;
    XrBool32 enabled;
    XrDuration timeout;
};
struct XrSpaceComponentStatusFB {
    XrStructureType type;
    void* next;
    XrBool32 enabled;
    XrBool32 changePending;
};
struct XrEventDataSpatialAnchorCreateCompleteFB {
    XrStructureType type;
    const void* next;
    XrAsyncRequestIdFB requestId;
    XrResult result;
    XrSpace space;
    XrUuidEXT uuid;
};
struct XrEventDataSpaceSetStatusCompleteFB {
    XrStructureType type;
    const void* next;
    XrAsyncRequestIdFB requestId;
    XrResult result;
    XrSpace space;
    XrUuidEXT uuid;
    XrSpaceComponentTypeFB componentType;
    XrBool32 enabled;
};
struct XrSystemPassthroughPropertiesFB {
    XrStructureType type;
    const void* next;
    XrBool32 supportsPassthrough;
};
struct XrPassthroughCreateInfoFB {
    XrStructureType type;
    const void* next;
    XrPassthroughFlagsFB flags;
};
struct XrPassthroughLayerCreateInfoFB {
    XrStructureType type;
    const void* next;
    XrPassthroughFB passthrough;
    XrPassthroughFlagsFB flags;
    XrPassthroughLayerPurposeFB purpose;
};
struct XrCompositionLayerPassthroughFB {
    XrStructureType type;
    const void* next;
    XrCompositionLayerFlags flags;
    XrSpace space;
    XrPassthroughLayerFB layerHandle;
};
struct XrGeometryInstanceCreateInfoFB {
    XrStructureType type;
    const void* next;
    XrPassthroughLayerFB layer;
    XrTriangleMeshFB mesh;
    XrSpace baseSpace;
    XrPosef pose;
    XrVector3f scale;
};
struct XrGeometryInstanceTransformFB {
    XrStructureType type;
    const void* next;
    XrSpace baseSpace;
    XrTime time;
    XrPosef pose;
    XrVector3f scale;
};
struct XrPassthroughStyleFB {
    XrStructureType type;
    const void* next;
    float textureOpacityFactor;
    XrColor4f edgeColor;
};
struct XrPassthroughColorMapMonoToRgbaFB {
    XrStructureType type;
    const void* next;
    XrColor4f textureColorMap[256];
};
struct XrPassthroughColorMapMonoToMonoFB {
    XrStructureType type;
    const void* next;
    uint8_t textureColorMap[256];
};
struct XrEventDataPassthroughStateChangedFB {
    XrStructureType type;
    const void* next;
    XrPassthroughStateChangedFlagsFB flags;
};
struct XrSpaceQueryInfoBaseHeaderFB {
    XrStructureType type;
    const void* next;
};
struct XrSpaceFilterInfoBaseHeaderFB {
    XrStructureType type;
    const void* next;
};
struct XrSpaceQueryInfoFB {
    XrStructureType type;
    const void* next;
    XrSpaceQueryActionFB queryAction;
    uint32_t maxResultCount;
    XrDuration timeout;
    const XrSpaceFilterInfoBaseHeaderFB* filter;
    const XrSpaceFilterInfoBaseHeaderFB* excludeFilter;
};
struct XrSpaceStorageLocationFilterInfoFB {
    XrStructureType type;
    const void* next;
    XrSpaceStorageLocationFB location;
};
struct XrSpaceUuidFilterInfoFB {
    XrStructureType type;
    const void* next;
    uint32_t uuidCount;
    XrUuidEXT* uuids;
};
struct XrSpaceComponentFilterInfoFB {
    XrStructureType type;
    const void* next;
    XrSpaceComponentTypeFB componentType;
};
struct XrSpaceQueryResultFB {
    XrSpace space;
    XrUuidEXT uuid;
};
struct XrSpaceQueryResultsFB {
    XrStructureType type;
    void* next;
    uint32_t resultCapacityInput;
    uint32_t resultCountOutput;
    XrSpaceQueryResultFB* results;
};
struct XrEventDataSpaceQueryResultsAvailableFB {
    XrStructureType type;
    const void* next;
    XrAsyncRequestIdFB requestId;
};
struct XrEventDataSpaceQueryCompleteFB {
    XrStructureType type;
    const void* next;
    XrAsyncRequestIdFB requestId;
    XrResult result;
};
struct XrSpaceSaveInfoFB {
    XrStructureType type;
    const void* next;
    XrSpace space;
    XrSpaceStorageLocationFB location;
    XrSpacePersistenceModeFB persistenceMode;
};
struct XrSpaceEraseInfoFB {
    XrStructureType type;
    const void* next;
    XrSpace space;
    XrSpaceStorageLocationFB location;
};
struct XrEventDataSpaceSaveCompleteFB {
    XrStructureType type;
    const void* next;
    XrAsyncRequestIdFB requestId;
    XrResult result;
    XrSpace space;
    XrUuidEXT uuid;
    XrSpaceStorageLocationFB location;
};
struct XrEventDataSpaceEraseCompleteFB {
    XrStructureType type;
    const void* next;
    XrAsyncRequestIdFB requestId;
    XrResult result;
    XrSpace space;
    XrUuidEXT uuid;
    XrSpaceStorageLocationFB location;
};
struct XrExtent3DfFB {
    float width;
    float height;
    float depth;
};
struct XrOffset3DfFB {
    float x;
    float y;
    float z;
};
struct XrRect3DfFB {
    XrOffset3DfFB offset;
    XrExtent3DfFB extent;
};
struct XrSemanticLabelsFB {
    XrStructureType type;
    const void* next;
    uint32_t bufferCapacityInput;
    uint32_t bufferCountOutput;
    char* buffer;
};
struct XrRoomLayoutFB {
    XrStructureType type;
    const void* next;
    XrUuidEXT floorUuid;
    XrUuidEXT ceilingUuid;
    uint32_t wallUuidCapacityInput;
    uint32_t wallUuidCountOutput;
    XrUuidEXT* wallUuids;
};
struct XrBoundary2DFB {
    XrStructureType type;
    const void* next;
    uint32_t vertexCapacityInput;
    uint32_t vertexCountOutput;
    XrVector2f* vertices;
};
struct XrSpaceContainerFB {
    XrStructureType type;
    const void* next;
    uint32_t uuidCapacityInput;
    uint32_t uuidCountOutput;
    XrUuidEXT* uuids;
};
struct XrUuidEXT {
    uint8_t data[16];
};

using PFN_xrCreateSpatialAnchorFB = ::XrResult(XRAPI_PTR*)(::XrSession session, const ::XrSpatialAnchorCreateInfoFB* info, ::XrAsyncRequestIdFB* requestId);
using PFN_xrGetSpaceUuidFB = ::XrResult(XRAPI_PTR*)(::XrSpace space, ::XrUuidEXT* uuid);
using PFN_xrEnumerateSpaceSupportedComponentsFB = ::XrResult(XRAPI_PTR*)(::XrSpace space, ::uint32_t componentTypeCapacityInput, ::uint32_t* componentTypeCountOutput, ::XrSpaceComponentTypeFB* componentTypes);
using PFN_xrSetSpaceComponentStatusFB = ::XrResult(XRAPI_PTR*)(::XrSpace space, const ::XrSpaceComponentStatusSetInfoFB* info, ::XrAsyncRequestIdFB* requestId);
using PFN_xrGetSpaceComponentStatusFB = ::XrResult(XRAPI_PTR*)(::XrSpace space, ::XrSpaceComponentTypeFB componentType, ::XrSpaceComponentStatusFB* status);
using PFN_xrCreatePassthroughFB = ::XrResult(XRAPI_PTR*)(::XrSession session, const ::XrPassthroughCreateInfoFB* createInfo, ::XrPassthroughFB* outPassthrough);
using PFN_xrDestroyPassthroughFB = ::XrResult(XRAPI_PTR*)(::XrPassthroughFB passthrough);
using PFN_xrPassthroughStartFB = ::XrResult(XRAPI_PTR*)(::XrPassthroughFB passthrough);
using PFN_xrPassthroughPauseFB = ::XrResult(XRAPI_PTR*)(::XrPassthroughFB passthrough);
using PFN_xrCreatePassthroughLayerFB = ::XrResult(XRAPI_PTR*)(::XrSession session, const ::XrPassthroughLayerCreateInfoFB* createInfo, ::XrPassthroughLayerFB* outLayer);
using PFN_xrDestroyPassthroughLayerFB = ::XrResult(XRAPI_PTR*)(::XrPassthroughLayerFB layer);
using PFN_xrPassthroughLayerPauseFB = ::XrResult(XRAPI_PTR*)(::XrPassthroughLayerFB layer);
using PFN_xrPassthroughLayerResumeFB = ::XrResult(XRAPI_PTR*)(::XrPassthroughLayerFB layer);
using PFN_xrPassthroughLayerSetStyleFB = ::XrResult(XRAPI_PTR*)(::XrPassthroughLayerFB layer, const ::XrPassthroughStyleFB* style);
using PFN_xrCreateGeometryInstanceFB = ::XrResult(XRAPI_PTR*)(::XrSession session, const ::XrGeometryInstanceCreateInfoFB* createInfo, ::XrGeometryInstanceFB* outGeometryInstance);
using PFN_xrDestroyGeometryInstanceFB = ::XrResult(XRAPI_PTR*)(::XrGeometryInstanceFB instance);
using PFN_xrGeometryInstanceSetTransformFB = ::XrResult(XRAPI_PTR*)(::XrGeometryInstanceFB instance, const ::XrGeometryInstanceTransformFB* transformation);
using PFN_xrQuerySpacesFB = ::XrResult(XRAPI_PTR*)(::XrSession session, const ::XrSpaceQueryInfoBaseHeaderFB* info, ::XrAsyncRequestIdFB* requestId);
using PFN_xrRetrieveSpaceQueryResultsFB = ::XrResult(XRAPI_PTR*)(::XrSession session, ::XrAsyncRequestIdFB requestId, ::XrSpaceQueryResultsFB* results);
using PFN_xrSaveSpaceFB = ::XrResult(XRAPI_PTR*)(::XrSession session, const ::XrSpaceSaveInfoFB* info, ::XrAsyncRequestIdFB* requestId);
using PFN_xrEraseSpaceFB = ::XrResult(XRAPI_PTR*)(::XrSession session, const ::XrSpaceEraseInfoFB* info, ::XrAsyncRequestIdFB* requestId);
using PFN_xrGetSpaceBoundingBox2DFB = ::XrResult(XRAPI_PTR*)(::XrSession session, ::XrSpace space, ::XrRect2Df* boundingBox2DOutput);
using PFN_xrGetSpaceBoundingBox3DFB = ::XrResult(XRAPI_PTR*)(::XrSession session, ::XrSpace space, ::XrRect3DfFB* boundingBox3DOutput);
using PFN_xrGetSpaceSemanticLabelsFB = ::XrResult(XRAPI_PTR*)(::XrSession session, ::XrSpace space, ::XrSemanticLabelsFB* semanticLabelsOutput);
using PFN_xrGetSpaceBoundary2DFB = ::XrResult(XRAPI_PTR*)(::XrSession session, ::XrSpace space, ::XrBoundary2DFB* boundary2DOutput);
using PFN_xrGetSpaceRoomLayoutFB = ::XrResult(XRAPI_PTR*)(::XrSession session, ::XrSpace space, ::XrRoomLayoutFB* roomLayoutOutput);
using PFN_xrGetSpaceContainerFB = ::XrResult(XRAPI_PTR*)(::XrSession session, ::XrSpace space, ::XrSpaceContainerFB* spaceContainerOutput);

}  // namespace registry

// Every item above, for a check of ours against it: VALUE(name), STRUCT(name),
// MEMBER(struct, member), FUNCTION(name).
#define ROOMEVAC_FB_REGISTRY_ITEMS(VALUE, STRUCT, MEMBER, FUNCTION) \
    VALUE(XR_HAND_TRACKING_AIM_COMPUTED_BIT_FB) \
    VALUE(XR_HAND_TRACKING_AIM_VALID_BIT_FB) \
    VALUE(XR_HAND_TRACKING_AIM_INDEX_PINCHING_BIT_FB) \
    VALUE(XR_HAND_TRACKING_AIM_MIDDLE_PINCHING_BIT_FB) \
    VALUE(XR_HAND_TRACKING_AIM_RING_PINCHING_BIT_FB) \
    VALUE(XR_HAND_TRACKING_AIM_LITTLE_PINCHING_BIT_FB) \
    VALUE(XR_HAND_TRACKING_AIM_SYSTEM_GESTURE_BIT_FB) \
    VALUE(XR_HAND_TRACKING_AIM_DOMINANT_HAND_BIT_FB) \
    VALUE(XR_HAND_TRACKING_AIM_MENU_PRESSED_BIT_FB) \
    VALUE(XR_TYPE_HAND_TRACKING_AIM_STATE_FB) \
    VALUE(XR_TYPE_SYSTEM_SPATIAL_ENTITY_PROPERTIES_FB) \
    VALUE(XR_TYPE_SPATIAL_ANCHOR_CREATE_INFO_FB) \
    VALUE(XR_TYPE_SPACE_COMPONENT_STATUS_SET_INFO_FB) \
    VALUE(XR_TYPE_SPACE_COMPONENT_STATUS_FB) \
    VALUE(XR_TYPE_EVENT_DATA_SPATIAL_ANCHOR_CREATE_COMPLETE_FB) \
    VALUE(XR_TYPE_EVENT_DATA_SPACE_SET_STATUS_COMPLETE_FB) \
    VALUE(XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB) \
    VALUE(XR_ERROR_SPACE_COMPONENT_NOT_ENABLED_FB) \
    VALUE(XR_ERROR_SPACE_COMPONENT_STATUS_PENDING_FB) \
    VALUE(XR_ERROR_SPACE_COMPONENT_STATUS_ALREADY_SET_FB) \
    VALUE(XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB) \
    VALUE(XR_SPACE_COMPONENT_TYPE_STORABLE_FB) \
    VALUE(XR_SPACE_COMPONENT_TYPE_SHARABLE_FB) \
    VALUE(XR_SPACE_COMPONENT_TYPE_BOUNDED_2D_FB) \
    VALUE(XR_SPACE_COMPONENT_TYPE_BOUNDED_3D_FB) \
    VALUE(XR_SPACE_COMPONENT_TYPE_SEMANTIC_LABELS_FB) \
    VALUE(XR_SPACE_COMPONENT_TYPE_ROOM_LAYOUT_FB) \
    VALUE(XR_SPACE_COMPONENT_TYPE_SPACE_CONTAINER_FB) \
    VALUE(XR_TYPE_SYSTEM_PASSTHROUGH_PROPERTIES_FB) \
    VALUE(XR_TYPE_PASSTHROUGH_CREATE_INFO_FB) \
    VALUE(XR_TYPE_PASSTHROUGH_LAYER_CREATE_INFO_FB) \
    VALUE(XR_TYPE_COMPOSITION_LAYER_PASSTHROUGH_FB) \
    VALUE(XR_TYPE_GEOMETRY_INSTANCE_CREATE_INFO_FB) \
    VALUE(XR_TYPE_GEOMETRY_INSTANCE_TRANSFORM_FB) \
    VALUE(XR_TYPE_PASSTHROUGH_STYLE_FB) \
    VALUE(XR_TYPE_PASSTHROUGH_COLOR_MAP_MONO_TO_RGBA_FB) \
    VALUE(XR_TYPE_PASSTHROUGH_COLOR_MAP_MONO_TO_MONO_FB) \
    VALUE(XR_TYPE_EVENT_DATA_PASSTHROUGH_STATE_CHANGED_FB) \
    VALUE(XR_ERROR_UNEXPECTED_STATE_PASSTHROUGH_FB) \
    VALUE(XR_ERROR_FEATURE_ALREADY_CREATED_PASSTHROUGH_FB) \
    VALUE(XR_ERROR_FEATURE_REQUIRED_PASSTHROUGH_FB) \
    VALUE(XR_ERROR_NOT_PERMITTED_PASSTHROUGH_FB) \
    VALUE(XR_ERROR_INSUFFICIENT_RESOURCES_PASSTHROUGH_FB) \
    VALUE(XR_ERROR_UNKNOWN_PASSTHROUGH_FB) \
    VALUE(XR_OBJECT_TYPE_PASSTHROUGH_FB) \
    VALUE(XR_OBJECT_TYPE_PASSTHROUGH_LAYER_FB) \
    VALUE(XR_OBJECT_TYPE_GEOMETRY_INSTANCE_FB) \
    VALUE(XR_PASSTHROUGH_IS_RUNNING_AT_CREATION_BIT_FB) \
    VALUE(XR_PASSTHROUGH_LAYER_PURPOSE_RECONSTRUCTION_FB) \
    VALUE(XR_PASSTHROUGH_LAYER_PURPOSE_PROJECTED_FB) \
    VALUE(XR_PASSTHROUGH_STATE_CHANGED_REINIT_REQUIRED_BIT_FB) \
    VALUE(XR_PASSTHROUGH_STATE_CHANGED_NON_RECOVERABLE_ERROR_BIT_FB) \
    VALUE(XR_PASSTHROUGH_STATE_CHANGED_RECOVERABLE_ERROR_BIT_FB) \
    VALUE(XR_PASSTHROUGH_STATE_CHANGED_RESTORED_ERROR_BIT_FB) \
    VALUE(XR_TYPE_SPACE_QUERY_INFO_FB) \
    VALUE(XR_TYPE_SPACE_QUERY_RESULTS_FB) \
    VALUE(XR_TYPE_SPACE_STORAGE_LOCATION_FILTER_INFO_FB) \
    VALUE(XR_TYPE_SPACE_UUID_FILTER_INFO_FB) \
    VALUE(XR_TYPE_SPACE_COMPONENT_FILTER_INFO_FB) \
    VALUE(XR_TYPE_EVENT_DATA_SPACE_QUERY_RESULTS_AVAILABLE_FB) \
    VALUE(XR_TYPE_EVENT_DATA_SPACE_QUERY_COMPLETE_FB) \
    VALUE(XR_SPACE_QUERY_ACTION_LOAD_FB) \
    VALUE(XR_TYPE_SPACE_SAVE_INFO_FB) \
    VALUE(XR_TYPE_SPACE_ERASE_INFO_FB) \
    VALUE(XR_TYPE_EVENT_DATA_SPACE_SAVE_COMPLETE_FB) \
    VALUE(XR_TYPE_EVENT_DATA_SPACE_ERASE_COMPLETE_FB) \
    VALUE(XR_SPACE_STORAGE_LOCATION_INVALID_FB) \
    VALUE(XR_SPACE_STORAGE_LOCATION_LOCAL_FB) \
    VALUE(XR_SPACE_STORAGE_LOCATION_CLOUD_FB) \
    VALUE(XR_SPACE_PERSISTENCE_MODE_INVALID_FB) \
    VALUE(XR_SPACE_PERSISTENCE_MODE_INDEFINITE_FB) \
    VALUE(XR_TYPE_SEMANTIC_LABELS_FB) \
    VALUE(XR_TYPE_ROOM_LAYOUT_FB) \
    VALUE(XR_TYPE_BOUNDARY_2D_FB) \
    VALUE(XR_TYPE_SPACE_CONTAINER_FB) \
    STRUCT(XrHandTrackingAimStateFB) \
    MEMBER(XrHandTrackingAimStateFB, type) \
    MEMBER(XrHandTrackingAimStateFB, next) \
    MEMBER(XrHandTrackingAimStateFB, status) \
    MEMBER(XrHandTrackingAimStateFB, aimPose) \
    MEMBER(XrHandTrackingAimStateFB, pinchStrengthIndex) \
    MEMBER(XrHandTrackingAimStateFB, pinchStrengthMiddle) \
    MEMBER(XrHandTrackingAimStateFB, pinchStrengthRing) \
    MEMBER(XrHandTrackingAimStateFB, pinchStrengthLittle) \
    STRUCT(XrSystemSpatialEntityPropertiesFB) \
    MEMBER(XrSystemSpatialEntityPropertiesFB, type) \
    MEMBER(XrSystemSpatialEntityPropertiesFB, next) \
    MEMBER(XrSystemSpatialEntityPropertiesFB, supportsSpatialEntity) \
    STRUCT(XrSpatialAnchorCreateInfoFB) \
    MEMBER(XrSpatialAnchorCreateInfoFB, type) \
    MEMBER(XrSpatialAnchorCreateInfoFB, next) \
    MEMBER(XrSpatialAnchorCreateInfoFB, space) \
    MEMBER(XrSpatialAnchorCreateInfoFB, poseInSpace) \
    MEMBER(XrSpatialAnchorCreateInfoFB, time) \
    STRUCT(XrSpaceComponentStatusSetInfoFB) \
    MEMBER(XrSpaceComponentStatusSetInfoFB, type) \
    MEMBER(XrSpaceComponentStatusSetInfoFB, next) \
    MEMBER(XrSpaceComponentStatusSetInfoFB, componentType) \
    MEMBER(XrSpaceComponentStatusSetInfoFB, enabled) \
    MEMBER(XrSpaceComponentStatusSetInfoFB, timeout) \
    STRUCT(XrSpaceComponentStatusFB) \
    MEMBER(XrSpaceComponentStatusFB, type) \
    MEMBER(XrSpaceComponentStatusFB, next) \
    MEMBER(XrSpaceComponentStatusFB, enabled) \
    MEMBER(XrSpaceComponentStatusFB, changePending) \
    STRUCT(XrEventDataSpatialAnchorCreateCompleteFB) \
    MEMBER(XrEventDataSpatialAnchorCreateCompleteFB, type) \
    MEMBER(XrEventDataSpatialAnchorCreateCompleteFB, next) \
    MEMBER(XrEventDataSpatialAnchorCreateCompleteFB, requestId) \
    MEMBER(XrEventDataSpatialAnchorCreateCompleteFB, result) \
    MEMBER(XrEventDataSpatialAnchorCreateCompleteFB, space) \
    MEMBER(XrEventDataSpatialAnchorCreateCompleteFB, uuid) \
    STRUCT(XrEventDataSpaceSetStatusCompleteFB) \
    MEMBER(XrEventDataSpaceSetStatusCompleteFB, type) \
    MEMBER(XrEventDataSpaceSetStatusCompleteFB, next) \
    MEMBER(XrEventDataSpaceSetStatusCompleteFB, requestId) \
    MEMBER(XrEventDataSpaceSetStatusCompleteFB, result) \
    MEMBER(XrEventDataSpaceSetStatusCompleteFB, space) \
    MEMBER(XrEventDataSpaceSetStatusCompleteFB, uuid) \
    MEMBER(XrEventDataSpaceSetStatusCompleteFB, componentType) \
    MEMBER(XrEventDataSpaceSetStatusCompleteFB, enabled) \
    STRUCT(XrSystemPassthroughPropertiesFB) \
    MEMBER(XrSystemPassthroughPropertiesFB, type) \
    MEMBER(XrSystemPassthroughPropertiesFB, next) \
    MEMBER(XrSystemPassthroughPropertiesFB, supportsPassthrough) \
    STRUCT(XrPassthroughCreateInfoFB) \
    MEMBER(XrPassthroughCreateInfoFB, type) \
    MEMBER(XrPassthroughCreateInfoFB, next) \
    MEMBER(XrPassthroughCreateInfoFB, flags) \
    STRUCT(XrPassthroughLayerCreateInfoFB) \
    MEMBER(XrPassthroughLayerCreateInfoFB, type) \
    MEMBER(XrPassthroughLayerCreateInfoFB, next) \
    MEMBER(XrPassthroughLayerCreateInfoFB, passthrough) \
    MEMBER(XrPassthroughLayerCreateInfoFB, flags) \
    MEMBER(XrPassthroughLayerCreateInfoFB, purpose) \
    STRUCT(XrCompositionLayerPassthroughFB) \
    MEMBER(XrCompositionLayerPassthroughFB, type) \
    MEMBER(XrCompositionLayerPassthroughFB, next) \
    MEMBER(XrCompositionLayerPassthroughFB, flags) \
    MEMBER(XrCompositionLayerPassthroughFB, space) \
    MEMBER(XrCompositionLayerPassthroughFB, layerHandle) \
    STRUCT(XrGeometryInstanceCreateInfoFB) \
    MEMBER(XrGeometryInstanceCreateInfoFB, type) \
    MEMBER(XrGeometryInstanceCreateInfoFB, next) \
    MEMBER(XrGeometryInstanceCreateInfoFB, layer) \
    MEMBER(XrGeometryInstanceCreateInfoFB, mesh) \
    MEMBER(XrGeometryInstanceCreateInfoFB, baseSpace) \
    MEMBER(XrGeometryInstanceCreateInfoFB, pose) \
    MEMBER(XrGeometryInstanceCreateInfoFB, scale) \
    STRUCT(XrGeometryInstanceTransformFB) \
    MEMBER(XrGeometryInstanceTransformFB, type) \
    MEMBER(XrGeometryInstanceTransformFB, next) \
    MEMBER(XrGeometryInstanceTransformFB, baseSpace) \
    MEMBER(XrGeometryInstanceTransformFB, time) \
    MEMBER(XrGeometryInstanceTransformFB, pose) \
    MEMBER(XrGeometryInstanceTransformFB, scale) \
    STRUCT(XrPassthroughStyleFB) \
    MEMBER(XrPassthroughStyleFB, type) \
    MEMBER(XrPassthroughStyleFB, next) \
    MEMBER(XrPassthroughStyleFB, textureOpacityFactor) \
    MEMBER(XrPassthroughStyleFB, edgeColor) \
    STRUCT(XrPassthroughColorMapMonoToRgbaFB) \
    MEMBER(XrPassthroughColorMapMonoToRgbaFB, type) \
    MEMBER(XrPassthroughColorMapMonoToRgbaFB, next) \
    MEMBER(XrPassthroughColorMapMonoToRgbaFB, textureColorMap) \
    STRUCT(XrPassthroughColorMapMonoToMonoFB) \
    MEMBER(XrPassthroughColorMapMonoToMonoFB, type) \
    MEMBER(XrPassthroughColorMapMonoToMonoFB, next) \
    MEMBER(XrPassthroughColorMapMonoToMonoFB, textureColorMap) \
    STRUCT(XrEventDataPassthroughStateChangedFB) \
    MEMBER(XrEventDataPassthroughStateChangedFB, type) \
    MEMBER(XrEventDataPassthroughStateChangedFB, next) \
    MEMBER(XrEventDataPassthroughStateChangedFB, flags) \
    STRUCT(XrSpaceQueryInfoBaseHeaderFB) \
    MEMBER(XrSpaceQueryInfoBaseHeaderFB, type) \
    MEMBER(XrSpaceQueryInfoBaseHeaderFB, next) \
    STRUCT(XrSpaceFilterInfoBaseHeaderFB) \
    MEMBER(XrSpaceFilterInfoBaseHeaderFB, type) \
    MEMBER(XrSpaceFilterInfoBaseHeaderFB, next) \
    STRUCT(XrSpaceQueryInfoFB) \
    MEMBER(XrSpaceQueryInfoFB, type) \
    MEMBER(XrSpaceQueryInfoFB, next) \
    MEMBER(XrSpaceQueryInfoFB, queryAction) \
    MEMBER(XrSpaceQueryInfoFB, maxResultCount) \
    MEMBER(XrSpaceQueryInfoFB, timeout) \
    MEMBER(XrSpaceQueryInfoFB, filter) \
    MEMBER(XrSpaceQueryInfoFB, excludeFilter) \
    STRUCT(XrSpaceStorageLocationFilterInfoFB) \
    MEMBER(XrSpaceStorageLocationFilterInfoFB, type) \
    MEMBER(XrSpaceStorageLocationFilterInfoFB, next) \
    MEMBER(XrSpaceStorageLocationFilterInfoFB, location) \
    STRUCT(XrSpaceUuidFilterInfoFB) \
    MEMBER(XrSpaceUuidFilterInfoFB, type) \
    MEMBER(XrSpaceUuidFilterInfoFB, next) \
    MEMBER(XrSpaceUuidFilterInfoFB, uuidCount) \
    MEMBER(XrSpaceUuidFilterInfoFB, uuids) \
    STRUCT(XrSpaceComponentFilterInfoFB) \
    MEMBER(XrSpaceComponentFilterInfoFB, type) \
    MEMBER(XrSpaceComponentFilterInfoFB, next) \
    MEMBER(XrSpaceComponentFilterInfoFB, componentType) \
    STRUCT(XrSpaceQueryResultFB) \
    MEMBER(XrSpaceQueryResultFB, space) \
    MEMBER(XrSpaceQueryResultFB, uuid) \
    STRUCT(XrSpaceQueryResultsFB) \
    MEMBER(XrSpaceQueryResultsFB, type) \
    MEMBER(XrSpaceQueryResultsFB, next) \
    MEMBER(XrSpaceQueryResultsFB, resultCapacityInput) \
    MEMBER(XrSpaceQueryResultsFB, resultCountOutput) \
    MEMBER(XrSpaceQueryResultsFB, results) \
    STRUCT(XrEventDataSpaceQueryResultsAvailableFB) \
    MEMBER(XrEventDataSpaceQueryResultsAvailableFB, type) \
    MEMBER(XrEventDataSpaceQueryResultsAvailableFB, next) \
    MEMBER(XrEventDataSpaceQueryResultsAvailableFB, requestId) \
    STRUCT(XrEventDataSpaceQueryCompleteFB) \
    MEMBER(XrEventDataSpaceQueryCompleteFB, type) \
    MEMBER(XrEventDataSpaceQueryCompleteFB, next) \
    MEMBER(XrEventDataSpaceQueryCompleteFB, requestId) \
    MEMBER(XrEventDataSpaceQueryCompleteFB, result) \
    STRUCT(XrSpaceSaveInfoFB) \
    MEMBER(XrSpaceSaveInfoFB, type) \
    MEMBER(XrSpaceSaveInfoFB, next) \
    MEMBER(XrSpaceSaveInfoFB, space) \
    MEMBER(XrSpaceSaveInfoFB, location) \
    MEMBER(XrSpaceSaveInfoFB, persistenceMode) \
    STRUCT(XrSpaceEraseInfoFB) \
    MEMBER(XrSpaceEraseInfoFB, type) \
    MEMBER(XrSpaceEraseInfoFB, next) \
    MEMBER(XrSpaceEraseInfoFB, space) \
    MEMBER(XrSpaceEraseInfoFB, location) \
    STRUCT(XrEventDataSpaceSaveCompleteFB) \
    MEMBER(XrEventDataSpaceSaveCompleteFB, type) \
    MEMBER(XrEventDataSpaceSaveCompleteFB, next) \
    MEMBER(XrEventDataSpaceSaveCompleteFB, requestId) \
    MEMBER(XrEventDataSpaceSaveCompleteFB, result) \
    MEMBER(XrEventDataSpaceSaveCompleteFB, space) \
    MEMBER(XrEventDataSpaceSaveCompleteFB, uuid) \
    MEMBER(XrEventDataSpaceSaveCompleteFB, location) \
    STRUCT(XrEventDataSpaceEraseCompleteFB) \
    MEMBER(XrEventDataSpaceEraseCompleteFB, type) \
    MEMBER(XrEventDataSpaceEraseCompleteFB, next) \
    MEMBER(XrEventDataSpaceEraseCompleteFB, requestId) \
    MEMBER(XrEventDataSpaceEraseCompleteFB, result) \
    MEMBER(XrEventDataSpaceEraseCompleteFB, space) \
    MEMBER(XrEventDataSpaceEraseCompleteFB, uuid) \
    MEMBER(XrEventDataSpaceEraseCompleteFB, location) \
    STRUCT(XrExtent3DfFB) \
    MEMBER(XrExtent3DfFB, width) \
    MEMBER(XrExtent3DfFB, height) \
    MEMBER(XrExtent3DfFB, depth) \
    STRUCT(XrOffset3DfFB) \
    MEMBER(XrOffset3DfFB, x) \
    MEMBER(XrOffset3DfFB, y) \
    MEMBER(XrOffset3DfFB, z) \
    STRUCT(XrRect3DfFB) \
    MEMBER(XrRect3DfFB, offset) \
    MEMBER(XrRect3DfFB, extent) \
    STRUCT(XrSemanticLabelsFB) \
    MEMBER(XrSemanticLabelsFB, type) \
    MEMBER(XrSemanticLabelsFB, next) \
    MEMBER(XrSemanticLabelsFB, bufferCapacityInput) \
    MEMBER(XrSemanticLabelsFB, bufferCountOutput) \
    MEMBER(XrSemanticLabelsFB, buffer) \
    STRUCT(XrRoomLayoutFB) \
    MEMBER(XrRoomLayoutFB, type) \
    MEMBER(XrRoomLayoutFB, next) \
    MEMBER(XrRoomLayoutFB, floorUuid) \
    MEMBER(XrRoomLayoutFB, ceilingUuid) \
    MEMBER(XrRoomLayoutFB, wallUuidCapacityInput) \
    MEMBER(XrRoomLayoutFB, wallUuidCountOutput) \
    MEMBER(XrRoomLayoutFB, wallUuids) \
    STRUCT(XrBoundary2DFB) \
    MEMBER(XrBoundary2DFB, type) \
    MEMBER(XrBoundary2DFB, next) \
    MEMBER(XrBoundary2DFB, vertexCapacityInput) \
    MEMBER(XrBoundary2DFB, vertexCountOutput) \
    MEMBER(XrBoundary2DFB, vertices) \
    STRUCT(XrSpaceContainerFB) \
    MEMBER(XrSpaceContainerFB, type) \
    MEMBER(XrSpaceContainerFB, next) \
    MEMBER(XrSpaceContainerFB, uuidCapacityInput) \
    MEMBER(XrSpaceContainerFB, uuidCountOutput) \
    MEMBER(XrSpaceContainerFB, uuids) \
    STRUCT(XrUuidEXT) \
    MEMBER(XrUuidEXT, data) \
    FUNCTION(xrCreateSpatialAnchorFB) \
    FUNCTION(xrGetSpaceUuidFB) \
    FUNCTION(xrEnumerateSpaceSupportedComponentsFB) \
    FUNCTION(xrSetSpaceComponentStatusFB) \
    FUNCTION(xrGetSpaceComponentStatusFB) \
    FUNCTION(xrCreatePassthroughFB) \
    FUNCTION(xrDestroyPassthroughFB) \
    FUNCTION(xrPassthroughStartFB) \
    FUNCTION(xrPassthroughPauseFB) \
    FUNCTION(xrCreatePassthroughLayerFB) \
    FUNCTION(xrDestroyPassthroughLayerFB) \
    FUNCTION(xrPassthroughLayerPauseFB) \
    FUNCTION(xrPassthroughLayerResumeFB) \
    FUNCTION(xrPassthroughLayerSetStyleFB) \
    FUNCTION(xrCreateGeometryInstanceFB) \
    FUNCTION(xrDestroyGeometryInstanceFB) \
    FUNCTION(xrGeometryInstanceSetTransformFB) \
    FUNCTION(xrQuerySpacesFB) \
    FUNCTION(xrRetrieveSpaceQueryResultsFB) \
    FUNCTION(xrSaveSpaceFB) \
    FUNCTION(xrEraseSpaceFB) \
    FUNCTION(xrGetSpaceBoundingBox2DFB) \
    FUNCTION(xrGetSpaceBoundingBox3DFB) \
    FUNCTION(xrGetSpaceSemanticLabelsFB) \
    FUNCTION(xrGetSpaceBoundary2DFB) \
    FUNCTION(xrGetSpaceRoomLayoutFB) \
    FUNCTION(xrGetSpaceContainerFB)
