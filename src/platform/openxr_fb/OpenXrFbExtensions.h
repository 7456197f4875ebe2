/*
 * Declares the types, constants and function pointer signatures through which an app asks the
 * headset runtime for spatial anchors and room data; it defines and loads no function. Calls that
 * create, change, search, save or erase are asynchronous: they fill an XrAsyncRequestIdFB, and a
 * later event with the same id carries the outcome. Getters for UUIDs, status and geometry answer
 * at once. The spatial-entity block must precede the query and storage blocks, which use its
 * request id, and storage also uses the query block's location enum. Values and struct layouts are
 * shared with the runtime in binary form, so they must not change.
 */
#pragma once

// The Meta spatial-entity and scene extensions as the OpenXR registry defines them: the installed
// headers (OpenXR 1.0.20) predate them. Each block is skipped when a newer installed header has it.
// XR_FB_passthrough is in the installed header and is used from there.

#include <openxr/openxr.h>

#include <cstdint>

// ---- XrUuidEXT (XR_EXT_uuid) ---------------------------------------------------------------------
#ifndef XR_UUID_SIZE_EXT
#define XR_UUID_SIZE_EXT 16
// The UUID is raw bytes in a plain struct without operator==, so compare two of them over all 16
// bytes, for example with memcmp.
typedef struct XrUuidEXT {
    uint8_t data[XR_UUID_SIZE_EXT];
} XrUuidEXT;
#endif

// ---- XR_FB_spatial_entity (extension 114) --------------------------------------------------------
#ifndef XR_FB_spatial_entity
#define XR_FB_spatial_entity 1
// An atom is a plain 64-bit integer, so it can key a map of pending requests. Several requests may
// be in flight, and this id tells which one an event answers.
XR_DEFINE_ATOM(XrAsyncRequestIdFB)
#define XR_FB_spatial_entity_SPEC_VERSION 1
#define XR_FB_SPATIAL_ENTITY_EXTENSION_NAME "XR_FB_spatial_entity"

constexpr XrStructureType XR_TYPE_SPACE_COMPONENT_STATUS_FB = static_cast<XrStructureType>(1000113001);
// Registry numbering is 1000000000 plus 1000 times the extension number less one, plus an offset:
// extension 114 gives 1000113000, and offset 3 makes 1000113003. The cast is valid because
// XrStructureType has an enumerator of 0x7FFFFFFF, which puts such values within its range.
constexpr XrStructureType XR_TYPE_SPATIAL_ANCHOR_CREATE_INFO_FB = static_cast<XrStructureType>(1000113003);
constexpr XrStructureType XR_TYPE_SYSTEM_SPATIAL_ENTITY_PROPERTIES_FB =
    static_cast<XrStructureType>(1000113004);
constexpr XrStructureType XR_TYPE_EVENT_DATA_SPATIAL_ANCHOR_CREATE_COMPLETE_FB =
    static_cast<XrStructureType>(1000113005);
constexpr XrStructureType XR_TYPE_EVENT_DATA_SPACE_SET_STATUS_COMPLETE_FB =
    static_cast<XrStructureType>(1000113006);
constexpr XrStructureType XR_TYPE_SPACE_COMPONENT_STATUS_SET_INFO_FB =
    static_cast<XrStructureType>(1000113007);

// Errors follow the same numbering with the sign reversed, so XR_FAILED, which tests for values
// below zero, recognises them.
constexpr XrResult XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB = static_cast<XrResult>(-1000113000);
constexpr XrResult XR_ERROR_SPACE_COMPONENT_NOT_ENABLED_FB = static_cast<XrResult>(-1000113001);
// An earlier change of the same component has not finished yet; wait for its completion event
// before asking again.
constexpr XrResult XR_ERROR_SPACE_COMPONENT_STATUS_PENDING_FB = static_cast<XrResult>(-1000113002);
// The component already has the requested state. As the call itself fails, no completion event
// follows, so a caller that only wants the component enabled has to continue from here instead of
// waiting.
constexpr XrResult XR_ERROR_SPACE_COMPONENT_STATUS_ALREADY_SET_FB = static_cast<XrResult>(-1000113003);

typedef enum XrSpaceComponentTypeFB {
    // Zero is a real component, so a zero-initialised struct whose componentType was never set
    // silently means locatable.
    XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB = 0,
    // Must be enabled on a space before it can be saved or erased.
    XR_SPACE_COMPONENT_TYPE_STORABLE_FB = 1,
    XR_SPACE_COMPONENT_TYPE_SHARABLE_FB = 2,
    XR_SPACE_COMPONENT_TYPE_BOUNDED_2D_FB = 3,
    XR_SPACE_COMPONENT_TYPE_BOUNDED_3D_FB = 4,
    XR_SPACE_COMPONENT_TYPE_SEMANTIC_LABELS_FB = 5,
    XR_SPACE_COMPONENT_TYPE_ROOM_LAYOUT_FB = 6,
    XR_SPACE_COMPONENT_TYPE_SPACE_CONTAINER_FB = 7,
    // Not a component: it makes the enum need 32 bits, which keeps the size of structs holding it
    // the same across compilers.
    XR_SPACE_COMPONENT_TYPE_MAX_ENUM_FB = 0x7FFFFFFF
} XrSpaceComponentTypeFB;

// Chained to XrSystemProperties before xrGetSystemProperties. An enabled extension does not prove
// that the device supports it; this flag tells.
typedef struct XrSystemSpatialEntityPropertiesFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrBool32 supportsSpatialEntity;
} XrSystemSpatialEntityPropertiesFB;

typedef struct XrSpatialAnchorCreateInfoFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrSpace space;
    // The pose is relative to space as located at time. Its orientation must be a unit quaternion,
    // so a zero-initialised pose is rejected; identity needs w = 1.
    XrPosef poseInSpace;
    XrTime time;
} XrSpatialAnchorCreateInfoFB;

typedef struct XrSpaceComponentStatusSetInfoFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrSpaceComponentTypeFB componentType;
    XrBool32 enabled;
    // In nanoseconds, like every XrDuration: 2 seconds is 2000000000.
    XrDuration timeout;
} XrSpaceComponentStatusSetInfoFB;

typedef struct XrSpaceComponentStatusFB {
    XrStructureType type;
    void* XR_MAY_ALIAS next;
    XrBool32 enabled;
    // While this is true, enabled still tells the current state, not the one being requested.
    XrBool32 changePending;
} XrSpaceComponentStatusFB;

typedef struct XrEventDataSpatialAnchorCreateCompleteFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrAsyncRequestIdFB requestId;
    // A second result besides the one returned by the create call: that one says whether the
    // request was accepted, this one whether the anchor was made. Check it before using space or
    // uuid.
    XrResult result;
    XrSpace space;
    XrUuidEXT uuid;
} XrEventDataSpatialAnchorCreateCompleteFB;

typedef struct XrEventDataSpaceSetStatusCompleteFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrAsyncRequestIdFB requestId;
    XrResult result;
    XrSpace space;
    XrUuidEXT uuid;
    // Together with enabled, names the change that finished, as one space can have several
    // components changed by separate requests.
    XrSpaceComponentTypeFB componentType;
    XrBool32 enabled;
} XrEventDataSpaceSetStatusCompleteFB;

// Extension functions are fetched by name with xrGetInstanceProcAddr and cast to these types;
// XRAPI_PTR keeps the platform's calling convention.
typedef XrResult(XRAPI_PTR* PFN_xrCreateSpatialAnchorFB)(XrSession session,
                                                         const XrSpatialAnchorCreateInfoFB* info,
                                                         XrAsyncRequestIdFB* requestId);
typedef XrResult(XRAPI_PTR* PFN_xrGetSpaceUuidFB)(XrSpace space, XrUuidEXT* uuid);
// Uses the two-call pattern: capacity 0 returns only the count, then a second call fills an array
// of that size.
typedef XrResult(XRAPI_PTR* PFN_xrEnumerateSpaceSupportedComponentsFB)(
    XrSpace space, uint32_t componentTypeCapacityInput, uint32_t* componentTypeCountOutput,
    XrSpaceComponentTypeFB* componentTypes);
typedef XrResult(XRAPI_PTR* PFN_xrSetSpaceComponentStatusFB)(XrSpace space,
                                                             const XrSpaceComponentStatusSetInfoFB* info,
                                                             XrAsyncRequestIdFB* requestId);
typedef XrResult(XRAPI_PTR* PFN_xrGetSpaceComponentStatusFB)(XrSpace space,
                                                             XrSpaceComponentTypeFB componentType,
                                                             XrSpaceComponentStatusFB* status);
#endif

// ---- XR_FB_spatial_entity_query (extension 157) --------------------------------------------------
#ifndef XR_FB_spatial_entity_query
#define XR_FB_spatial_entity_query 1
#define XR_FB_spatial_entity_query_SPEC_VERSION 1
#define XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME "XR_FB_spatial_entity_query"

constexpr XrStructureType XR_TYPE_SPACE_QUERY_INFO_FB = static_cast<XrStructureType>(1000156001);
constexpr XrStructureType XR_TYPE_SPACE_QUERY_RESULTS_FB = static_cast<XrStructureType>(1000156002);
constexpr XrStructureType XR_TYPE_SPACE_STORAGE_LOCATION_FILTER_INFO_FB =
    static_cast<XrStructureType>(1000156003);
constexpr XrStructureType XR_TYPE_SPACE_UUID_FILTER_INFO_FB = static_cast<XrStructureType>(1000156054);
constexpr XrStructureType XR_TYPE_SPACE_COMPONENT_FILTER_INFO_FB = static_cast<XrStructureType>(1000156052);
constexpr XrStructureType XR_TYPE_EVENT_DATA_SPACE_QUERY_RESULTS_AVAILABLE_FB =
    static_cast<XrStructureType>(1000156103);
constexpr XrStructureType XR_TYPE_EVENT_DATA_SPACE_QUERY_COMPLETE_FB =
    static_cast<XrStructureType>(1000156104);

typedef enum XrSpaceQueryActionFB {
    XR_SPACE_QUERY_ACTION_LOAD_FB = 0,
    XR_SPACE_QUERY_ACTION_MAX_ENUM_FB = 0x7FFFFFFF
} XrSpaceQueryActionFB;

typedef enum XrSpaceStorageLocationFB {
    // Zero is invalid here, so a zero-initialised filter, save or erase struct must have its
    // location set explicitly.
    XR_SPACE_STORAGE_LOCATION_INVALID_FB = 0,
    XR_SPACE_STORAGE_LOCATION_LOCAL_FB = 1,
    XR_SPACE_STORAGE_LOCATION_CLOUD_FB = 2,
    XR_SPACE_STORAGE_LOCATION_MAX_ENUM_FB = 0x7FFFFFFF
} XrSpaceStorageLocationFB;

// Chained to a query's filter to name where to look.
typedef struct XrSpaceStorageLocationFilterInfoFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrSpaceStorageLocationFB location;
} XrSpaceStorageLocationFilterInfoFB;

// Common start of query structs. Callers cast a pointer to the full struct to this one, and the
// runtime reads type to learn the real layout, so type and next must stay first. XR_MAY_ALIAS
// permits that access under strict aliasing.
typedef struct XR_MAY_ALIAS XrSpaceQueryInfoBaseHeaderFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
} XrSpaceQueryInfoBaseHeaderFB;

typedef struct XR_MAY_ALIAS XrSpaceFilterInfoBaseHeaderFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
} XrSpaceFilterInfoBaseHeaderFB;

typedef struct XrSpaceQueryInfoFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrSpaceQueryActionFB queryAction;
    uint32_t maxResultCount;
    XrDuration timeout;
    // Holds one filter, by UUID or by component; the storage location is chained to that filter's
    // next, not to this struct's.
    const XrSpaceFilterInfoBaseHeaderFB* filter;
    const XrSpaceFilterInfoBaseHeaderFB* excludeFilter;
} XrSpaceQueryInfoFB;

typedef struct XrSpaceUuidFilterInfoFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    uint32_t uuidCount;
    // Caller-owned array of uuidCount entries that must stay valid during the query call.
    XrUuidEXT* uuids;
} XrSpaceUuidFilterInfoFB;

typedef struct XrSpaceComponentFilterInfoFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrSpaceComponentTypeFB componentType;
} XrSpaceComponentFilterInfoFB;

// The handle lives no longer than its session, while the UUID identifies the same stored entity in
// later ones.
typedef struct XrSpaceQueryResultFB {
    XrSpace space;
    XrUuidEXT uuid;
} XrSpaceQueryResultFB;

typedef struct XrSpaceQueryResultsFB {
    XrStructureType type;
    void* XR_MAY_ALIAS next;
    uint32_t resultCapacityInput;
    uint32_t resultCountOutput;
    XrSpaceQueryResultFB* results;
} XrSpaceQueryResultsFB;

// Arrives before the completion event when the query has results, and is the cue to retrieve them.
// A query that finds nothing can complete without it, so cleanup belongs to the completion event.
typedef struct XrEventDataSpaceQueryResultsAvailableFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrAsyncRequestIdFB requestId;
} XrEventDataSpaceQueryResultsAvailableFB;

typedef struct XrEventDataSpaceQueryCompleteFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrAsyncRequestIdFB requestId;
    XrResult result;
} XrEventDataSpaceQueryCompleteFB;

typedef XrResult(XRAPI_PTR* PFN_xrQuerySpacesFB)(XrSession session, const XrSpaceQueryInfoBaseHeaderFB* info,
                                                 XrAsyncRequestIdFB* requestId);
typedef XrResult(XRAPI_PTR* PFN_xrRetrieveSpaceQueryResultsFB)(XrSession session,
                                                               XrAsyncRequestIdFB requestId,
                                                               XrSpaceQueryResultsFB* results);
#endif

// ---- XR_FB_spatial_entity_storage (extension 159) ------------------------------------------------
#ifndef XR_FB_spatial_entity_storage
#define XR_FB_spatial_entity_storage 1
#define XR_FB_spatial_entity_storage_SPEC_VERSION 1
#define XR_FB_SPATIAL_ENTITY_STORAGE_EXTENSION_NAME "XR_FB_spatial_entity_storage"

constexpr XrStructureType XR_TYPE_SPACE_SAVE_INFO_FB = static_cast<XrStructureType>(1000158000);
constexpr XrStructureType XR_TYPE_SPACE_ERASE_INFO_FB = static_cast<XrStructureType>(1000158001);
constexpr XrStructureType XR_TYPE_EVENT_DATA_SPACE_SAVE_COMPLETE_FB =
    static_cast<XrStructureType>(1000158106);
constexpr XrStructureType XR_TYPE_EVENT_DATA_SPACE_ERASE_COMPLETE_FB =
    static_cast<XrStructureType>(1000158107);

typedef enum XrSpacePersistenceModeFB {
    // Zero is invalid, so a save must set the mode explicitly.
    XR_SPACE_PERSISTENCE_MODE_INVALID_FB = 0,
    XR_SPACE_PERSISTENCE_MODE_INDEFINITE_FB = 1,
    XR_SPACE_PERSISTENCE_MODE_MAX_ENUM_FB = 0x7FFFFFFF
} XrSpacePersistenceModeFB;

typedef struct XrSpaceSaveInfoFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrSpace space;
    XrSpaceStorageLocationFB location;
    XrSpacePersistenceModeFB persistenceMode;
} XrSpaceSaveInfoFB;

typedef struct XrSpaceEraseInfoFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    // Erasing takes a live handle, not a UUID, so an anchor known only by UUID has to be queried
    // first.
    XrSpace space;
    XrSpaceStorageLocationFB location;
} XrSpaceEraseInfoFB;

typedef struct XrEventDataSpaceSaveCompleteFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrAsyncRequestIdFB requestId;
    XrResult result;
    XrSpace space;
    XrUuidEXT uuid;
    XrSpaceStorageLocationFB location;
} XrEventDataSpaceSaveCompleteFB;

typedef struct XrEventDataSpaceEraseCompleteFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrAsyncRequestIdFB requestId;
    XrResult result;
    XrSpace space;
    XrUuidEXT uuid;
    XrSpaceStorageLocationFB location;
} XrEventDataSpaceEraseCompleteFB;

typedef XrResult(XRAPI_PTR* PFN_xrSaveSpaceFB)(XrSession session, const XrSpaceSaveInfoFB* info,
                                               XrAsyncRequestIdFB* requestId);
typedef XrResult(XRAPI_PTR* PFN_xrEraseSpaceFB)(XrSession session, const XrSpaceEraseInfoFB* info,
                                                XrAsyncRequestIdFB* requestId);
#endif

// ---- XR_FB_spatial_entity_container (extension 200) ----------------------------------------------
#ifndef XR_FB_spatial_entity_container
#define XR_FB_spatial_entity_container 1
#define XR_FB_spatial_entity_container_SPEC_VERSION 2
#define XR_FB_SPATIAL_ENTITY_CONTAINER_EXTENSION_NAME "XR_FB_spatial_entity_container"

constexpr XrStructureType XR_TYPE_SPACE_CONTAINER_FB = static_cast<XrStructureType>(1000199000);

// Lists members by UUID, not by handle; a UUID query turns them into spaces. Filled with the
// two-call pattern, as are the labels, room layout and boundary below.
typedef struct XrSpaceContainerFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    uint32_t uuidCapacityInput;
    uint32_t uuidCountOutput;
    XrUuidEXT* uuids;
} XrSpaceContainerFB;

typedef XrResult(XRAPI_PTR* PFN_xrGetSpaceContainerFB)(XrSession session, XrSpace space,
                                                       XrSpaceContainerFB* spaceContainerOutput);
#endif

// ---- XR_FB_scene (extension 176) -----------------------------------------------------------------
#ifndef XR_FB_scene
#define XR_FB_scene 1
#define XR_FB_scene_SPEC_VERSION 1
#define XR_FB_SCENE_EXTENSION_NAME "XR_FB_scene"

constexpr XrStructureType XR_TYPE_SEMANTIC_LABELS_FB = static_cast<XrStructureType>(1000175000);
constexpr XrStructureType XR_TYPE_ROOM_LAYOUT_FB = static_cast<XrStructureType>(1000175001);
constexpr XrStructureType XR_TYPE_BOUNDARY_2D_FB = static_cast<XrStructureType>(1000175002);

typedef struct XrExtent3DfFB {
    float width;
    float height;
    float depth;
} XrExtent3DfFB;

typedef struct XrOffset3DfFB {
    float x;
    float y;
    float z;
} XrOffset3DfFB;

// The offset is the box's minimum corner, not its centre: x = -0.5 with width 2 spans -0.5 to 1.5,
// centred at 0.5.
typedef struct XrRect3DfFB {
    XrOffset3DfFB offset;
    XrExtent3DfFB extent;
} XrRect3DfFB;

typedef struct XrSemanticLabelsFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    uint32_t bufferCapacityInput;
    // Take the text's length from this count instead of searching for a terminator.
    uint32_t bufferCountOutput;
    char* buffer;
} XrSemanticLabelsFB;

typedef struct XrRoomLayoutFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    XrUuidEXT floorUuid;
    XrUuidEXT ceilingUuid;
    // Only the walls have a variable count; floor and ceiling are single fields outside the
    // capacity.
    uint32_t wallUuidCapacityInput;
    uint32_t wallUuidCountOutput;
    XrUuidEXT* wallUuids;
} XrRoomLayoutFB;

typedef struct XrBoundary2DFB {
    XrStructureType type;
    const void* XR_MAY_ALIAS next;
    uint32_t vertexCapacityInput;
    uint32_t vertexCountOutput;
    XrVector2f* vertices;
} XrBoundary2DFB;

// The box is in the space's own frame, so place it in the world with the space's located pose. The
// matching bounded component must be enabled.
typedef XrResult(XRAPI_PTR* PFN_xrGetSpaceBoundingBox2DFB)(XrSession session, XrSpace space,
                                                           XrRect2Df* boundingBox2DOutput);
typedef XrResult(XRAPI_PTR* PFN_xrGetSpaceBoundingBox3DFB)(XrSession session, XrSpace space,
                                                           XrRect3DfFB* boundingBox3DOutput);
typedef XrResult(XRAPI_PTR* PFN_xrGetSpaceSemanticLabelsFB)(XrSession session, XrSpace space,
                                                            XrSemanticLabelsFB* semanticLabelsOutput);
typedef XrResult(XRAPI_PTR* PFN_xrGetSpaceBoundary2DFB)(XrSession session, XrSpace space,
                                                        XrBoundary2DFB* boundary2DOutput);
typedef XrResult(XRAPI_PTR* PFN_xrGetSpaceRoomLayoutFB)(XrSession session, XrSpace space,
                                                        XrRoomLayoutFB* roomLayoutOutput);
#endif
