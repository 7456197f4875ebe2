// An OpenXR API layer for the tests: it adds the Meta passthrough, spatial-entity and scene extensions
// over a runtime that lacks them (Monado). Anchors and scene parts are stage-space reference spaces of
// the runtime, so locating them is the runtime's own work; completions go out through xrPollEvent.

#include <openxr/openxr.h>

#include <algorithm>
#include <array>
#include <chrono>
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
#include "FailurePlan.h"
#include "LayerFiles.h"
#include "LayerMath.h"
#include "platform/openxr/OpenXrFbExtensions.h"

namespace fblayer {
namespace {

constexpr const char* LAYER_NAME = "XR_APILAYER_ROOMEVAC_fb_extensions";
constexpr std::array<const char*, 6> LAYER_EXTENSIONS{XR_FB_PASSTHROUGH_EXTENSION_NAME,
                                                      XR_FB_SPATIAL_ENTITY_EXTENSION_NAME,
                                                      XR_FB_SPATIAL_ENTITY_STORAGE_EXTENSION_NAME,
                                                      XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME,
                                                      XR_FB_SPATIAL_ENTITY_CONTAINER_EXTENSION_NAME,
                                                      XR_FB_SCENE_EXTENSION_NAME};
/// How late a completion that times out comes.
constexpr auto TIMEOUT_DELAY = std::chrono::milliseconds(200);
constexpr XrPosef IDENTITY{{0, 0, 0, 1}, {0, 0, 0}};

struct Next {
    PFN_xrGetInstanceProcAddr getInstanceProcAddr = nullptr;
    PFN_xrDestroyInstance destroyInstance = nullptr;
    PFN_xrGetSystemProperties getSystemProperties = nullptr;
    PFN_xrPollEvent pollEvent = nullptr;
    PFN_xrEndFrame endFrame = nullptr;
    PFN_xrCreateReferenceSpace createReferenceSpace = nullptr;
    PFN_xrLocateSpace locateSpace = nullptr;
    PFN_xrDestroySpace destroySpace = nullptr;
    PFN_xrDestroySession destroySession = nullptr;
};

enum class EntityKind { anchor, room, element };

/// What the layer knows of a space it handed out.
struct Entity {
    XrSession session = XR_NULL_HANDLE;
    EntityKind kind = EntityKind::anchor;
    XrUuidEXT uuid{};
    XrPosef stagePose = IDENTITY;
    std::size_t element = 0;  ///< Index into the scene, for elements.
    bool locatable = false;
    bool storable = false;
};

struct Passthrough {
    XrSession session = XR_NULL_HANDLE;
    bool running = false;
};
struct PassthroughLayer {
    Passthrough* passthrough = nullptr;
    bool paused = false;
};

struct PendingEvent {
    std::chrono::steady_clock::time_point due;
    XrEventDataBuffer buffer;
};

struct PendingQuery {
    XrSession session = XR_NULL_HANDLE;
    std::vector<Entity> found;
};

struct State {
    std::mutex mutex;
    Next next;
    std::set<std::string> enabled;
    std::map<XrSession, XrSpace> stageSpaces;
    std::map<XrSpace, Entity> entities;
    std::map<Passthrough*, std::unique_ptr<Passthrough>> passthroughs;
    std::map<PassthroughLayer*, std::unique_ptr<PassthroughLayer>> layers;
    std::deque<PendingEvent> events;
    std::map<XrAsyncRequestIdFB, PendingQuery> queries;
    XrAsyncRequestIdFB lastRequestId = 0;
    AnchorStore store;
    SceneModel scene;
};

State& TheState() {
    static State state;
    return state;
}

using Lock = std::lock_guard<std::mutex>;

bool Same(const XrUuidEXT& a, const XrUuidEXT& b) {
    return std::memcmp(a.data, b.data, XR_UUID_SIZE_EXT) == 0;
}

XrResult ResultOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::fail:
        case Outcome::refuse:
            return XR_ERROR_RUNTIME_FAILURE;
        case Outcome::timeout:
            return XR_TIMEOUT_EXPIRED;  // a success code: the time ran out, nothing was done
        default:
            return XR_SUCCESS;
    }
}

template <typename Event>
void Queue(State& state, const Event& event, Outcome outcome) {
    static_assert(sizeof(Event) <= sizeof(XrEventDataBuffer));
    PendingEvent pending{};
    pending.due = std::chrono::steady_clock::now();
    if (outcome == Outcome::timeout)
        pending.due += TIMEOUT_DELAY;
    std::memcpy(&pending.buffer, &event, sizeof(Event));
    state.events.push_back(pending);
}

XrSpace StageSpace(State& state, XrSession session) {
    if (const auto found = state.stageSpaces.find(session); found != state.stageSpaces.end())
        return found->second;
    XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO, nullptr,
                                    XR_REFERENCE_SPACE_TYPE_STAGE, IDENTITY};
    XrSpace space = XR_NULL_HANDLE;
    if (XR_FAILED(state.next.createReferenceSpace(session, &info, &space)))
        return XR_NULL_HANDLE;
    state.stageSpaces[session] = space;
    return space;
}

/// A new space of the runtime standing for the entity.
XrSpace MakeEntitySpace(State& state, const Entity& entity) {
    XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO, nullptr,
                                    XR_REFERENCE_SPACE_TYPE_STAGE, entity.stagePose};
    XrSpace space = XR_NULL_HANDLE;
    if (XR_FAILED(state.next.createReferenceSpace(entity.session, &info, &space)))
        return XR_NULL_HANDLE;
    state.entities[space] = entity;
    return space;
}

Entity* FindEntity(State& state, XrSpace space) {
    const auto found = state.entities.find(space);
    return found == state.entities.end() ? nullptr : &found->second;
}

std::vector<XrSpaceComponentTypeFB> ComponentsOf(const State& state, const Entity& entity) {
    switch (entity.kind) {
        case EntityKind::anchor:
            return {XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB, XR_SPACE_COMPONENT_TYPE_STORABLE_FB};
        case EntityKind::room:
            return {XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB, XR_SPACE_COMPONENT_TYPE_ROOM_LAYOUT_FB,
                    XR_SPACE_COMPONENT_TYPE_SPACE_CONTAINER_FB};
        case EntityKind::element: {
            std::vector<XrSpaceComponentTypeFB> components{XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB,
                                                           XR_SPACE_COMPONENT_TYPE_SEMANTIC_LABELS_FB};
            const SceneElement& element = state.scene.elements.at(entity.element);
            if (element.boundingBox2D)
                components.push_back(XR_SPACE_COMPONENT_TYPE_BOUNDED_2D_FB);
            if (element.boundingBox3D)
                components.push_back(XR_SPACE_COMPONENT_TYPE_BOUNDED_3D_FB);
            return components;
        }
    }
    return {};
}

bool Supports(const State& state, const Entity& entity, XrSpaceComponentTypeFB type) {
    const auto components = ComponentsOf(state, entity);
    return std::find(components.begin(), components.end(), type) != components.end();
}

bool IsEnabled(const Entity& entity, XrSpaceComponentTypeFB type) {
    if (type == XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB)
        return entity.locatable;
    if (type == XR_SPACE_COMPONENT_TYPE_STORABLE_FB)
        return entity.storable;
    return true;
}

/// The two-call idiom: the count always, the items when there is room for them.
template <typename T>
XrResult FillArray(const std::vector<T>& items, uint32_t capacity, uint32_t* count, T* out) {
    if (count == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    *count = static_cast<uint32_t>(items.size());
    if (capacity == 0)
        return XR_SUCCESS;
    if (capacity < items.size() || out == nullptr)
        return XR_ERROR_SIZE_INSUFFICIENT;
    std::copy(items.begin(), items.end(), out);
    return XR_SUCCESS;
}

const SceneElement* SceneElementOf(State& state, XrSpace space) {
    const Entity* entity = FindEntity(state, space);
    if (entity == nullptr || entity->kind != EntityKind::element)
        return nullptr;
    return &state.scene.elements.at(entity->element);
}

bool HasLabel(const SceneElement& element, const std::string& label) {
    return ("," + element.labels + ",").find("," + label + ",") != std::string::npos;
}

// ---- core functions the layer interposes ------------------------------------------------------------

XrResult XRAPI_CALL DestroyInstance(XrInstance instance) {
    State& state = TheState();
    PFN_xrDestroyInstance destroy = nullptr;
    {
        const Lock lock(state.mutex);
        destroy = state.next.destroyInstance;
        state.stageSpaces.clear();
        state.entities.clear();
        state.passthroughs.clear();
        state.layers.clear();
        state.events.clear();
        state.queries.clear();
        state.enabled.clear();
    }
    return destroy(instance);
}

XrResult XRAPI_CALL GetSystemProperties(XrInstance instance, XrSystemId systemId,
                                        XrSystemProperties* properties) {
    State& state = TheState();
    const XrResult result = state.next.getSystemProperties(instance, systemId, properties);
    if (XR_FAILED(result))
        return result;
    for (auto* each = static_cast<XrBaseOutStructure*>(properties->next); each != nullptr;
         each = each->next) {
        if (each->type == XR_TYPE_SYSTEM_PASSTHROUGH_PROPERTIES_FB) {
            reinterpret_cast<XrSystemPassthroughPropertiesFB*>(each)->supportsPassthrough = XR_TRUE;
        } else if (each->type == XR_TYPE_SYSTEM_SPATIAL_ENTITY_PROPERTIES_FB) {
            reinterpret_cast<XrSystemSpatialEntityPropertiesFB*>(each)->supportsSpatialEntity = XR_TRUE;
        }
    }
    return result;
}

XrResult XRAPI_CALL PollEvent(XrInstance instance, XrEventDataBuffer* buffer) {
    State& state = TheState();
    const Lock lock(state.mutex);
    const XrResult result = state.next.pollEvent(instance, buffer);
    if (result != XR_EVENT_UNAVAILABLE)
        return result;
    const auto now = std::chrono::steady_clock::now();
    const auto due = std::find_if(state.events.begin(), state.events.end(),
                                  [&](const PendingEvent& event) { return event.due <= now; });
    if (due == state.events.end())
        return XR_EVENT_UNAVAILABLE;
    *buffer = due->buffer;
    state.events.erase(due);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL EndFrame(XrSession session, const XrFrameEndInfo* info) {
    State& state = TheState();
    if (info == nullptr)
        return state.next.endFrame(session, info);
    std::vector<const XrCompositionLayerBaseHeader*> kept;
    {
        const Lock lock(state.mutex);
        for (uint32_t i = 0; i < info->layerCount; ++i) {
            const XrCompositionLayerBaseHeader* layer = info->layers[i];
            if (layer == nullptr || layer->type != XR_TYPE_COMPOSITION_LAYER_PASSTHROUGH_FB) {
                kept.push_back(layer);
                continue;
            }
            // The runtime has no passthrough to show; the layer is checked and left out.
            auto* handle = reinterpret_cast<PassthroughLayer*>(
                reinterpret_cast<const XrCompositionLayerPassthroughFB*>(layer)->layerHandle);
            if (state.layers.count(handle) == 0)
                return XR_ERROR_HANDLE_INVALID;
        }
    }
    XrFrameEndInfo forwarded = *info;
    forwarded.layerCount = static_cast<uint32_t>(kept.size());
    forwarded.layers = kept.data();
    return state.next.endFrame(session, &forwarded);
}

XrResult XRAPI_CALL LocateSpace(XrSpace space, XrSpace baseSpace, XrTime time, XrSpaceLocation* location) {
    State& state = TheState();
    const Lock lock(state.mutex);
    const XrResult result = state.next.locateSpace(space, baseSpace, time, location);
    if (XR_FAILED(result))
        return result;
    const Entity* located = FindEntity(state, space);
    const Entity* base = FindEntity(state, baseSpace);
    // An entity is found in the room only once its locatable component is on.
    if ((located != nullptr && !located->locatable) || (base != nullptr && !base->locatable)) {
        location->locationFlags = 0;
    }
    return result;
}

XrResult XRAPI_CALL DestroySpace(XrSpace space) {
    State& state = TheState();
    const Lock lock(state.mutex);
    state.entities.erase(space);
    return state.next.destroySpace(space);
}

XrResult XRAPI_CALL DestroySession(XrSession session) {
    State& state = TheState();
    {
        const Lock lock(state.mutex);
        std::erase_if(state.entities, [&](const auto& entry) { return entry.second.session == session; });
        std::erase_if(state.passthroughs,
                      [&](const auto& entry) { return entry.second->session == session; });
        std::erase_if(state.layers, [&](const auto& entry) {
            return state.passthroughs.count(entry.second->passthrough) == 0;
        });
        state.stageSpaces.erase(session);
        std::erase_if(state.queries, [&](const auto& entry) { return entry.second.session == session; });
    }
    return state.next.destroySession(session);
}

// ---- XR_FB_passthrough -----------------------------------------------------------------------------

XrResult XRAPI_CALL CreatePassthrough(XrSession session, const XrPassthroughCreateInfoFB* info,
                                      XrPassthroughFB* out) {
    if (info == nullptr || info->type != XR_TYPE_PASSTHROUGH_CREATE_INFO_FB || out == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    State& state = TheState();
    const Lock lock(state.mutex);
    auto passthrough = std::make_unique<Passthrough>();
    passthrough->session = session;
    passthrough->running = (info->flags & XR_PASSTHROUGH_IS_RUNNING_AT_CREATION_BIT_FB) != 0;
    *out = reinterpret_cast<XrPassthroughFB>(passthrough.get());
    state.passthroughs[passthrough.get()] = std::move(passthrough);
    return XR_SUCCESS;
}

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
    std::erase_if(state.layers, [&](const auto& entry) { return entry.second->passthrough == passthrough; });
    state.passthroughs.erase(passthrough);
    return XR_SUCCESS;
}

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
    if (info == nullptr || info->type != XR_TYPE_PASSTHROUGH_LAYER_CREATE_INFO_FB || out == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    State& state = TheState();
    const Lock lock(state.mutex);
    Passthrough* passthrough = FindPassthrough(state, info->passthrough);
    if (passthrough == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    auto layer = std::make_unique<PassthroughLayer>();
    layer->passthrough = passthrough;
    layer->paused = (info->flags & XR_PASSTHROUGH_IS_RUNNING_AT_CREATION_BIT_FB) == 0;
    *out = reinterpret_cast<XrPassthroughLayerFB>(layer.get());
    state.layers[layer.get()] = std::move(layer);
    return XR_SUCCESS;
}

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
    if (style == nullptr || style->type != XR_TYPE_PASSTHROUGH_STYLE_FB)
        return XR_ERROR_VALIDATION_FAILURE;
    return ChangeLayer(handle, false, false);
}

// ---- XR_FB_spatial_entity --------------------------------------------------------------------------

XrResult XRAPI_CALL CreateSpatialAnchor(XrSession session, const XrSpatialAnchorCreateInfoFB* info,
                                        XrAsyncRequestIdFB* requestId) {
    if (info == nullptr || info->type != XR_TYPE_SPATIAL_ANCHOR_CREATE_INFO_FB || requestId == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    const Outcome outcome = OutcomeOf(Operation::create);
    if (outcome == Outcome::refuse)
        return XR_ERROR_RUNTIME_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION, nullptr, 0, IDENTITY};
    const XrResult located =
        state.next.locateSpace(info->space, StageSpace(state, session), info->time, &location);
    if (XR_FAILED(located))
        return located;
    *requestId = ++state.lastRequestId;
    XrEventDataSpatialAnchorCreateCompleteFB event{XR_TYPE_EVENT_DATA_SPATIAL_ANCHOR_CREATE_COMPLETE_FB,
                                                   nullptr,
                                                   *requestId,
                                                   ResultOf(outcome),
                                                   XR_NULL_HANDLE,
                                                   {}};
    constexpr XrSpaceLocationFlags TRACKED =
        XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
    if (outcome == Outcome::succeed) {
        if ((location.locationFlags & TRACKED) != TRACKED) {
            event.result = XR_ERROR_RUNTIME_FAILURE;  // no anchor where the room is not tracked
        } else {
            Entity anchor;
            anchor.session = session;
            anchor.uuid = RandomUuid();
            anchor.stagePose = Compose(location.pose, info->poseInSpace);
            anchor.locatable = true;
            event.space = MakeEntitySpace(state, anchor);
            event.uuid = anchor.uuid;
            if (event.space == XR_NULL_HANDLE)
                event.result = XR_ERROR_RUNTIME_FAILURE;
        }
    }
    Queue(state, event, outcome);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetSpaceUuid(XrSpace space, XrUuidEXT* uuid) {
    State& state = TheState();
    const Lock lock(state.mutex);
    const Entity* entity = FindEntity(state, space);
    if (entity == nullptr || uuid == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    *uuid = entity->uuid;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL EnumerateSpaceSupportedComponents(XrSpace space, uint32_t capacity, uint32_t* count,
                                                      XrSpaceComponentTypeFB* types) {
    State& state = TheState();
    const Lock lock(state.mutex);
    const Entity* entity = FindEntity(state, space);
    if (entity == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    return FillArray(ComponentsOf(state, *entity), capacity, count, types);
}

XrResult XRAPI_CALL GetSpaceComponentStatus(XrSpace space, XrSpaceComponentTypeFB type,
                                            XrSpaceComponentStatusFB* status) {
    State& state = TheState();
    const Lock lock(state.mutex);
    const Entity* entity = FindEntity(state, space);
    if (entity == nullptr || status == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    if (!Supports(state, *entity, type))
        return XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB;
    status->enabled = IsEnabled(*entity, type) ? XR_TRUE : XR_FALSE;
    status->changePending = XR_FALSE;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL SetSpaceComponentStatus(XrSpace space, const XrSpaceComponentStatusSetInfoFB* info,
                                            XrAsyncRequestIdFB* requestId) {
    if (info == nullptr || info->type != XR_TYPE_SPACE_COMPONENT_STATUS_SET_INFO_FB || requestId == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    const bool locatable = info->componentType == XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB;
    const Outcome outcome = locatable ? OutcomeOf(Operation::localize) : Outcome::succeed;
    State& state = TheState();
    const Lock lock(state.mutex);
    Entity* entity = FindEntity(state, space);
    if (entity == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    if (!Supports(state, *entity, info->componentType))
        return XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB;
    const bool wanted = info->enabled == XR_TRUE;
    if (IsEnabled(*entity, info->componentType) == wanted)
        return XR_ERROR_SPACE_COMPONENT_STATUS_ALREADY_SET_FB;
    const bool changeable = locatable || info->componentType == XR_SPACE_COMPONENT_TYPE_STORABLE_FB;
    if (!changeable)
        return XR_ERROR_VALIDATION_FAILURE;
    if (outcome == Outcome::refuse)
        return XR_ERROR_RUNTIME_FAILURE;
    if (outcome == Outcome::succeed)
        (locatable ? entity->locatable : entity->storable) = wanted;
    *requestId = ++state.lastRequestId;
    const XrEventDataSpaceSetStatusCompleteFB event{
        XR_TYPE_EVENT_DATA_SPACE_SET_STATUS_COMPLETE_FB,
        nullptr,
        *requestId,
        ResultOf(outcome),
        space,
        entity->uuid,
        info->componentType,
        static_cast<XrBool32>(IsEnabled(*entity, info->componentType) ? XR_TRUE : XR_FALSE)};
    Queue(state, event, outcome);
    return XR_SUCCESS;
}

// ---- XR_FB_spatial_entity_storage ------------------------------------------------------------------

/// Saves or erases one anchor in the store; false, with the reason on stderr, when the store fails.
bool ChangeStore(State& state, const Entity& anchor, bool save) {
    try {
        auto anchors = state.store.Read();
        if (save) {
            anchors[UuidText(anchor.uuid)] = anchor.stagePose;
        } else {
            anchors.erase(UuidText(anchor.uuid));
        }
        state.store.Write(anchors);
        return true;
    } catch (const std::exception& error) {
        std::cerr << "roomevac FB layer: " << error.what() << '\n';
        return false;
    }
}

template <typename Event, typename Info>
XrResult StorageRequest(const Info* info, XrStructureType infoType, XrStructureType eventType, bool save,
                        XrAsyncRequestIdFB* requestId) {
    if (info == nullptr || info->type != infoType || requestId == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    if (info->location != XR_SPACE_STORAGE_LOCATION_LOCAL_FB)
        return XR_ERROR_VALIDATION_FAILURE;
    const Outcome outcome = OutcomeOf(save ? Operation::save : Operation::erase);
    if (outcome == Outcome::refuse)
        return XR_ERROR_RUNTIME_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const Entity* anchor = FindEntity(state, info->space);
    if (anchor == nullptr || anchor->kind != EntityKind::anchor)
        return XR_ERROR_HANDLE_INVALID;
    if (!anchor->storable)
        return XR_ERROR_SPACE_COMPONENT_NOT_ENABLED_FB;
    *requestId = ++state.lastRequestId;
    Event event{eventType, nullptr, *requestId, ResultOf(outcome), info->space, anchor->uuid, info->location};
    if (outcome == Outcome::succeed && !ChangeStore(state, *anchor, save))
        event.result = XR_ERROR_RUNTIME_FAILURE;
    Queue(state, event, outcome);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL SaveSpace(XrSession /*session*/, const XrSpaceSaveInfoFB* info,
                              XrAsyncRequestIdFB* requestId) {
    return StorageRequest<XrEventDataSpaceSaveCompleteFB>(
        info, XR_TYPE_SPACE_SAVE_INFO_FB, XR_TYPE_EVENT_DATA_SPACE_SAVE_COMPLETE_FB, true, requestId);
}

XrResult XRAPI_CALL EraseSpace(XrSession /*session*/, const XrSpaceEraseInfoFB* info,
                               XrAsyncRequestIdFB* requestId) {
    return StorageRequest<XrEventDataSpaceEraseCompleteFB>(
        info, XR_TYPE_SPACE_ERASE_INFO_FB, XR_TYPE_EVENT_DATA_SPACE_ERASE_COMPLETE_FB, false, requestId);
}

// ---- XR_FB_spatial_entity_query --------------------------------------------------------------------

/// What a query asks for, gathered from its filter chain.
struct Filter {
    std::vector<XrUuidEXT> uuids;  ///< Empty: any.
    bool hasUuids = false;
    bool hasComponent = false;
    XrSpaceComponentTypeFB component = XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB;
    XrSpaceStorageLocationFB location = XR_SPACE_STORAGE_LOCATION_LOCAL_FB;
};

Filter ReadFilter(const XrSpaceFilterInfoBaseHeaderFB* first) {
    Filter filter;
    for (const auto* each = reinterpret_cast<const XrBaseInStructure*>(first); each != nullptr;
         each = each->next) {
        if (each->type == XR_TYPE_SPACE_UUID_FILTER_INFO_FB) {
            const auto* byUuid = reinterpret_cast<const XrSpaceUuidFilterInfoFB*>(each);
            filter.hasUuids = true;
            filter.uuids.assign(byUuid->uuids, byUuid->uuids + byUuid->uuidCount);
        } else if (each->type == XR_TYPE_SPACE_COMPONENT_FILTER_INFO_FB) {
            filter.hasComponent = true;
            filter.component = reinterpret_cast<const XrSpaceComponentFilterInfoFB*>(each)->componentType;
        } else if (each->type == XR_TYPE_SPACE_STORAGE_LOCATION_FILTER_INFO_FB) {
            filter.location = reinterpret_cast<const XrSpaceStorageLocationFilterInfoFB*>(each)->location;
        }
    }
    return filter;
}

bool Matches(const State& state, const Filter& filter, const Entity& entity) {
    if (filter.hasUuids && std::none_of(filter.uuids.begin(), filter.uuids.end(),
                                        [&](const XrUuidEXT& uuid) { return Same(uuid, entity.uuid); })) {
        return false;
    }
    return !filter.hasComponent || Supports(state, entity, filter.component);
}

/// Every entity in local storage: the saved anchors, then the room and its parts.
std::vector<Entity> StoredEntities(State& state, XrSession session) {
    std::vector<Entity> entities;
    for (const auto& [uuidText, pose] : state.store.Read()) {
        Entity anchor;
        anchor.session = session;
        anchor.storable = true;
        anchor.stagePose = pose;
        if (ParseUuid(uuidText, anchor.uuid))
            entities.push_back(anchor);
    }
    if (!state.scene.present)
        return entities;
    Entity room;
    room.session = session;
    room.kind = EntityKind::room;
    room.uuid = state.scene.roomUuid;
    entities.push_back(room);
    for (std::size_t i = 0; i < state.scene.elements.size(); ++i) {
        Entity element;
        element.session = session;
        element.kind = EntityKind::element;
        element.uuid = state.scene.elements[i].uuid;
        element.stagePose = state.scene.elements[i].pose;
        element.element = i;
        entities.push_back(element);
    }
    return entities;
}

XrResult XRAPI_CALL QuerySpaces(XrSession session, const XrSpaceQueryInfoBaseHeaderFB* info,
                                XrAsyncRequestIdFB* requestId) {
    if (info == nullptr || info->type != XR_TYPE_SPACE_QUERY_INFO_FB || requestId == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    const auto* query = reinterpret_cast<const XrSpaceQueryInfoFB*>(info);
    if (query->queryAction != XR_SPACE_QUERY_ACTION_LOAD_FB)
        return XR_ERROR_VALIDATION_FAILURE;
    Outcome outcome = OutcomeOf(Operation::query);
    if (outcome == Outcome::refuse)
        return XR_ERROR_RUNTIME_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const Filter filter = ReadFilter(query->filter);
    const bool hasExclusions = query->excludeFilter != nullptr;
    const Filter excluded = ReadFilter(query->excludeFilter);
    PendingQuery pending{session, {}};
    if (outcome == Outcome::succeed && filter.location == XR_SPACE_STORAGE_LOCATION_LOCAL_FB) {
        try {
            for (const Entity& entity : StoredEntities(state, session)) {
                if (query->maxResultCount > 0 && pending.found.size() >= query->maxResultCount)
                    break;
                if (Matches(state, filter, entity) && !(hasExclusions && Matches(state, excluded, entity))) {
                    pending.found.push_back(entity);
                }
            }
        } catch (const std::exception& error) {
            std::cerr << "roomevac FB layer: " << error.what() << '\n';
            outcome = Outcome::fail;
        }
    }
    *requestId = ++state.lastRequestId;
    if (!pending.found.empty()) {
        Queue(state,
              XrEventDataSpaceQueryResultsAvailableFB{XR_TYPE_EVENT_DATA_SPACE_QUERY_RESULTS_AVAILABLE_FB,
                                                      nullptr, *requestId},
              outcome);
    }
    Queue(state,
          XrEventDataSpaceQueryCompleteFB{XR_TYPE_EVENT_DATA_SPACE_QUERY_COMPLETE_FB, nullptr, *requestId,
                                          ResultOf(outcome)},
          outcome);
    state.queries[*requestId] = std::move(pending);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL RetrieveSpaceQueryResults(XrSession /*session*/, XrAsyncRequestIdFB requestId,
                                              XrSpaceQueryResultsFB* results) {
    if (results == nullptr || results->type != XR_TYPE_SPACE_QUERY_RESULTS_FB)
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const auto query = state.queries.find(requestId);
    if (query == state.queries.end())
        return XR_ERROR_VALIDATION_FAILURE;
    const auto& found = query->second.found;
    results->resultCountOutput = static_cast<uint32_t>(found.size());
    if (results->resultCapacityInput == 0)
        return XR_SUCCESS;
    if (results->resultCapacityInput < found.size() || results->results == nullptr)
        return XR_ERROR_SIZE_INSUFFICIENT;
    for (std::size_t i = 0; i < found.size(); ++i) {
        results->results[i] = {MakeEntitySpace(state, found[i]), found[i].uuid};
    }
    state.queries.erase(query);
    return XR_SUCCESS;
}

// ---- XR_FB_spatial_entity_container and XR_FB_scene ------------------------------------------------

XrResult XRAPI_CALL GetSpaceContainer(XrSession /*session*/, XrSpace space, XrSpaceContainerFB* container) {
    if (container == nullptr || container->type != XR_TYPE_SPACE_CONTAINER_FB)
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const Entity* entity = FindEntity(state, space);
    if (entity == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    if (entity->kind != EntityKind::room)
        return XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB;
    std::vector<XrUuidEXT> uuids;
    for (const auto& element : state.scene.elements)
        uuids.push_back(element.uuid);
    return FillArray(uuids, container->uuidCapacityInput, &container->uuidCountOutput, container->uuids);
}

XrResult XRAPI_CALL GetSpaceBoundingBox2D(XrSession /*session*/, XrSpace space, XrRect2Df* box) {
    State& state = TheState();
    const Lock lock(state.mutex);
    const SceneElement* element = SceneElementOf(state, space);
    if (element == nullptr || !element->boundingBox2D || box == nullptr) {
        return XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB;
    }
    *box = *element->boundingBox2D;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetSpaceBoundingBox3D(XrSession /*session*/, XrSpace space, XrRect3DfFB* box) {
    State& state = TheState();
    const Lock lock(state.mutex);
    const SceneElement* element = SceneElementOf(state, space);
    if (element == nullptr || !element->boundingBox3D || box == nullptr) {
        return XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB;
    }
    *box = *element->boundingBox3D;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetSpaceSemanticLabels(XrSession /*session*/, XrSpace space, XrSemanticLabelsFB* labels) {
    if (labels == nullptr || labels->type != XR_TYPE_SEMANTIC_LABELS_FB)
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const SceneElement* element = SceneElementOf(state, space);
    if (element == nullptr)
        return XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB;
    std::vector<char> text(element->labels.begin(), element->labels.end());
    text.push_back('\0');
    return FillArray(text, labels->bufferCapacityInput, &labels->bufferCountOutput, labels->buffer);
}

XrResult XRAPI_CALL GetSpaceBoundary2D(XrSession /*session*/, XrSpace space, XrBoundary2DFB* boundary) {
    if (boundary == nullptr || boundary->type != XR_TYPE_BOUNDARY_2D_FB)
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const SceneElement* element = SceneElementOf(state, space);
    if (element == nullptr || !element->boundingBox2D)
        return XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB;
    const XrRect2Df& r = *element->boundingBox2D;
    const float x0 = r.offset.x;
    const float y0 = r.offset.y;
    const float x1 = x0 + r.extent.width;
    const float y1 = y0 + r.extent.height;
    const std::vector<XrVector2f> corners{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return FillArray(corners, boundary->vertexCapacityInput, &boundary->vertexCountOutput,
                     boundary->vertices);
}

XrResult XRAPI_CALL GetSpaceRoomLayout(XrSession /*session*/, XrSpace space, XrRoomLayoutFB* layout) {
    if (layout == nullptr || layout->type != XR_TYPE_ROOM_LAYOUT_FB)
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const Entity* entity = FindEntity(state, space);
    if (entity == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    if (entity->kind != EntityKind::room)
        return XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB;
    std::vector<XrUuidEXT> walls;
    layout->floorUuid = {};
    layout->ceilingUuid = {};
    for (const auto& element : state.scene.elements) {
        if (HasLabel(element, "FLOOR"))
            layout->floorUuid = element.uuid;
        if (HasLabel(element, "CEILING"))
            layout->ceilingUuid = element.uuid;
        if (HasLabel(element, "WALL_FACE"))
            walls.push_back(element.uuid);
    }
    return FillArray(walls, layout->wallUuidCapacityInput, &layout->wallUuidCountOutput, layout->wallUuids);
}

// ---- dispatch --------------------------------------------------------------------------------------

struct Entry {
    const char* name;
    const char* extension;  ///< Offered only when the application enabled it; none for core functions.
    PFN_xrVoidFunction function;
};

template <typename F>
PFN_xrVoidFunction Void(F function) {
    return reinterpret_cast<PFN_xrVoidFunction>(function);
}

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries{
        {"xrDestroyInstance", nullptr, Void(&DestroyInstance)},
        {"xrGetSystemProperties", nullptr, Void(&GetSystemProperties)},
        {"xrPollEvent", nullptr, Void(&PollEvent)},
        {"xrEndFrame", nullptr, Void(&EndFrame)},
        {"xrLocateSpace", nullptr, Void(&LocateSpace)},
        {"xrDestroySpace", nullptr, Void(&DestroySpace)},
        {"xrDestroySession", nullptr, Void(&DestroySession)},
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

XrResult XRAPI_CALL GetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function) {
    if (name == nullptr || function == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    for (const Entry& entry : Entries()) {
        if (std::strcmp(entry.name, name) != 0)
            continue;
        if (entry.extension != nullptr && state.enabled.count(entry.extension) == 0) {
            *function = nullptr;
            return XR_ERROR_FUNCTION_UNSUPPORTED;
        }
        *function = entry.function;
        return XR_SUCCESS;
    }
    if (state.next.getInstanceProcAddr == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    return state.next.getInstanceProcAddr(instance, name, function);
}

template <typename F>
void Fetch(XrInstance instance, const char* name, F& function) {
    PFN_xrVoidFunction found = nullptr;
    TheState().next.getInstanceProcAddr(instance, name, &found);
    function = reinterpret_cast<F>(found);
}

bool IsLayerExtension(const char* name) {
    return std::any_of(LAYER_EXTENSIONS.begin(), LAYER_EXTENSIONS.end(),
                       [&](const char* each) { return std::strcmp(each, name) == 0; });
}

XrResult XRAPI_CALL CreateApiLayerInstance(const XrInstanceCreateInfo* info,
                                           const XrApiLayerCreateInfo* layerInfo, XrInstance* instance) {
    if (info == nullptr || layerInfo == nullptr || layerInfo->nextInfo == nullptr ||
        std::strcmp(layerInfo->nextInfo->layerName, LAYER_NAME) != 0) {
        return XR_ERROR_INITIALIZATION_FAILED;
    }
    State& state = TheState();
    // The runtime is asked only for the extensions it has itself; the layer's own are kept here.
    std::vector<const char*> forwarded;
    std::set<std::string> enabled;
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
        const char* name = info->enabledExtensionNames[i];
        if (IsLayerExtension(name)) {
            enabled.insert(name);
        } else {
            forwarded.push_back(name);
        }
    }
    XrInstanceCreateInfo down = *info;
    down.enabledExtensionCount = static_cast<uint32_t>(forwarded.size());
    down.enabledExtensionNames = forwarded.data();
    XrApiLayerCreateInfo nextLayerInfo = *layerInfo;
    nextLayerInfo.nextInfo = layerInfo->nextInfo->next;
    const XrResult result = layerInfo->nextInfo->nextCreateApiLayerInstance(&down, &nextLayerInfo, instance);
    if (XR_FAILED(result))
        return result;

    const Lock lock(state.mutex);
    state.enabled = std::move(enabled);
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

extern "C" __attribute__((visibility("default"))) XrResult XRAPI_CALL xrNegotiateLoaderApiLayerInterface(
    const XrNegotiateLoaderInfo* loaderInfo, const char* /*layerName*/, XrNegotiateApiLayerRequest* request) {
    if (loaderInfo == nullptr || request == nullptr ||
        loaderInfo->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
        request->structType != XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST ||
        loaderInfo->minInterfaceVersion > XR_CURRENT_LOADER_API_LAYER_VERSION ||
        loaderInfo->maxInterfaceVersion < XR_CURRENT_LOADER_API_LAYER_VERSION) {
        return XR_ERROR_INITIALIZATION_FAILED;
    }
    request->layerInterfaceVersion = XR_CURRENT_LOADER_API_LAYER_VERSION;
    request->layerApiVersion = XR_CURRENT_API_VERSION;
    request->getInstanceProcAddr = &fblayer::GetInstanceProcAddr;
    request->createApiLayerInstance = &fblayer::CreateApiLayerInstance;
    return XR_SUCCESS;
}
