// XR_FB_spatial_entity, _storage and _query: anchors as stage-space reference spaces of the runtime.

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

// XR_FB_spatial_entity --------------------------------------------------------------------------

XrResult XRAPI_CALL CreateSpatialAnchor(XrSession session, const XrSpatialAnchorCreateInfoFB* info,
                                        XrAsyncRequestIdFB* requestId) {
    if (info == nullptr || info->type != FROM_REGISTRY(XR_TYPE_SPATIAL_ANCHOR_CREATE_INFO_FB) ||
        requestId == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    const Outcome outcome = OutcomeOf(Operation::create);
    // A refused request fails at once, with no request id and no event. The outcome `fail`
    // differs: the call itself succeeds and the error arrives in the completion event.
    if (outcome == Outcome::refuse)
        return XR_ERROR_RUNTIME_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION, nullptr, 0, IDENTITY};
    // Finds where the application's space lies in the runtime's stage at the requested time. The
    // anchor is fixed to the stage from then on, whatever that space does later.
    const XrResult located =
        state.next.locateSpace(info->space, StageSpace(state, session), info->time, &location);
    // Returns before a request id is drawn, so an error from the runtime leaves no event to wait
    // for.
    if (XR_FAILED(located))
        return located;
    *requestId = ++state.lastRequestId;
    // Starts out as the answer for a request that made nothing: null space and zero uuid. Only the
    // success path below fills these in.
    XrEventDataSpatialAnchorCreateCompleteFB event{
        FROM_REGISTRY(XR_TYPE_EVENT_DATA_SPATIAL_ANCHOR_CREATE_COMPLETE_FB),
        nullptr,
        *requestId,
        ResultOf(outcome),
        XR_NULL_HANDLE,
        {}};
    // Both bits are needed, since composing the poses uses the position as well as the orientation
    // of the located space.
    constexpr XrSpaceLocationFlags TRACKED =
        XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
    if (outcome == Outcome::succeed) {
        if ((location.locationFlags & TRACKED) != TRACKED) {
            event.result = XR_ERROR_RUNTIME_FAILURE;  // no anchor where the room is not tracked
        } else {
            Entity anchor;
            anchor.session = session;
            anchor.uuid = RandomUuid();
            // The requested pose is relative to info->space, so it is carried over into the stage.
            // With that space at (1, 0, 0) unturned and the pose at (0, 0, -2), the anchor lies at
            // (1, 0, -2).
            anchor.stagePose = Compose(location.pose, info->poseInSpace);
            // A new anchor can be located straight away, but `storable` stays false: the
            // application must enable that component before saving, or StorageRequest refuses.
            anchor.locatable = true;
            event.space = MakeEntitySpace(state, anchor);
            event.uuid = anchor.uuid;
            if (event.space == XR_NULL_HANDLE)
                event.result = XR_ERROR_RUNTIME_FAILURE;
        }
    }
    // The event is due at once, or TIMEOUT_DELAY (200 ms) later for a timeout, in which case it
    // carries XR_TIMEOUT_EXPIRED and no anchor.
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
    // The list depends on the kind of entity and, for elements, on which boxes the scene gives
    // them. It names what is supported, not what is enabled.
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
        return FROM_REGISTRY(XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB);
    // Only locatable and storable can be off; IsEnabled reports every other supported component as
    // on.
    status->enabled = IsEnabled(*entity, type) ? XR_TRUE : XR_FALSE;
    // SetSpaceComponentStatus applies a change before it returns, so none is ever pending here,
    // even while its completion event still waits in the queue.
    status->changePending = XR_FALSE;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL SetSpaceComponentStatus(XrSpace space, const XrSpaceComponentStatusSetInfoFB* info,
                                            XrAsyncRequestIdFB* requestId) {
    if (info == nullptr || info->type != FROM_REGISTRY(XR_TYPE_SPACE_COMPONENT_STATUS_SET_INFO_FB) ||
        requestId == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    const bool locatable = info->componentType == FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB);
    // Only changes to the locatable component follow the planned outcome of localizing; changes to
    // other components are treated as succeeding.
    const Outcome outcome = locatable ? OutcomeOf(Operation::localize) : Outcome::succeed;
    State& state = TheState();
    const Lock lock(state.mutex);
    Entity* entity = FindEntity(state, space);
    if (entity == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    if (!Supports(state, *entity, info->componentType))
        return FROM_REGISTRY(XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB);
    const bool wanted = info->enabled == XR_TRUE;
    // Comes before the test for changeable components, so enabling the semantic labels of an
    // element reports "already set", while disabling them goes on to the validation error below.
    if (IsEnabled(*entity, info->componentType) == wanted)
        return FROM_REGISTRY(XR_ERROR_SPACE_COMPONENT_STATUS_ALREADY_SET_FB);
    const bool changeable =
        locatable || info->componentType == FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_STORABLE_FB);
    if (!changeable)
        return XR_ERROR_VALIDATION_FAILURE;
    // The refusal is held back until the other checks have passed, so a wrong space or component
    // still gets its own error.
    if (outcome == Outcome::refuse)
        return XR_ERROR_RUNTIME_FAILURE;
    // A failed or timed-out request leaves the flag alone. The parentheses pick which of the two
    // fields is assigned.
    if (outcome == Outcome::succeed)
        (locatable ? entity->locatable : entity->storable) = wanted;
    *requestId = ++state.lastRequestId;
    // The last field is read back after the change and so gives the actual state: when enabling
    // locatable fails, the event says it is still off.
    const XrEventDataSpaceSetStatusCompleteFB event{
        FROM_REGISTRY(XR_TYPE_EVENT_DATA_SPACE_SET_STATUS_COMPLETE_FB),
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

// XR_FB_spatial_entity_storage ------------------------------------------------------------------

/// Saves or erases one anchor in the store; false, with the reason on stderr, when the store fails.
bool ChangeStore(State& state, const Entity& anchor, bool save) {
    // Rewrites the whole store for one anchor: read all, change one entry, write all. The caller
    // holds the state's mutex, which keeps two such requests from overwriting each other's change.
    // Exceptions stop here, so that none passes out through the OpenXR entry points.
    try {
        auto anchors = state.store.Read();
        if (save) {
            // Keyed by the uuid's text, so saving the same anchor again replaces its entry instead
            // of adding a second.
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

// Saving and erasing differ only in their types and in `save`. The event is built by position, so
// both event types must have the same order of fields: type, next, request id, result, space,
// uuid, location.
template <typename Event, typename Info>
XrResult StorageRequest(const Info* info, XrStructureType infoType, XrStructureType eventType, bool save,
                        XrAsyncRequestIdFB* requestId) {
    if (info == nullptr || info->type != infoType || requestId == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    if (info->location != FROM_REGISTRY(XR_SPACE_STORAGE_LOCATION_LOCAL_FB))
        return XR_ERROR_VALIDATION_FAILURE;
    const Outcome outcome = OutcomeOf(save ? Operation::save : Operation::erase);
    if (outcome == Outcome::refuse)
        return XR_ERROR_RUNTIME_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const Entity* anchor = FindEntity(state, info->space);
    // The room and its elements are known spaces but not anchors, and they get the same invalid
    // handle error as an unknown space.
    if (anchor == nullptr || anchor->kind != EntityKind::anchor)
        return XR_ERROR_HANDLE_INVALID;
    if (!anchor->storable)
        return FROM_REGISTRY(XR_ERROR_SPACE_COMPONENT_NOT_ENABLED_FB);
    *requestId = ++state.lastRequestId;
    Event event{eventType, nullptr, *requestId, ResultOf(outcome), info->space, anchor->uuid, info->location};
    // The store is touched only when the planned outcome is success. If it fails, the call still
    // returns XR_SUCCESS and the error reaches the application in the event. Erasing removes the
    // stored entry only; the space itself remains usable.
    if (outcome == Outcome::succeed && !ChangeStore(state, *anchor, save))
        event.result = XR_ERROR_RUNTIME_FAILURE;
    Queue(state, event, outcome);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL SaveSpace(XrSession /*session*/, const XrSpaceSaveInfoFB* info,
                              XrAsyncRequestIdFB* requestId) {
    return StorageRequest<XrEventDataSpaceSaveCompleteFB>(
        info, FROM_REGISTRY(XR_TYPE_SPACE_SAVE_INFO_FB),
        FROM_REGISTRY(XR_TYPE_EVENT_DATA_SPACE_SAVE_COMPLETE_FB), true, requestId);
}

XrResult XRAPI_CALL EraseSpace(XrSession /*session*/, const XrSpaceEraseInfoFB* info,
                               XrAsyncRequestIdFB* requestId) {
    return StorageRequest<XrEventDataSpaceEraseCompleteFB>(
        info, FROM_REGISTRY(XR_TYPE_SPACE_ERASE_INFO_FB),
        FROM_REGISTRY(XR_TYPE_EVENT_DATA_SPACE_ERASE_COMPLETE_FB), false, requestId);
}

// XR_FB_spatial_entity_query --------------------------------------------------------------------

/// What a query asks for, gathered from its filter chain.
struct Filter {
    std::vector<XrUuidEXT> uuids;  ///< Empty: any.
    // Tells a missing uuid filter from one that was given: only when this is set does Matches look
    // at the list.
    bool hasUuids = false;
    bool hasComponent = false;
    // Only a placeholder until a component filter is read, since Matches ignores it while
    // hasComponent is false.
    XrSpaceComponentTypeFB component = FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB);
    // A query that names no location is taken to mean local storage, the only one QuerySpaces
    // finds anything in.
    XrSpaceStorageLocationFB location = FROM_REGISTRY(XR_SPACE_STORAGE_LOCATION_LOCAL_FB);
};

// Walks the `next` chain through the base structure, whose type and next fields lead every OpenXR
// input structure. Unknown types are skipped, and of two filters of the same type the later one
// counts. A null chain gives a filter that accepts everything.
Filter ReadFilter(const XrSpaceFilterInfoBaseHeaderFB* first) {
    Filter filter;
    for (const auto* each = reinterpret_cast<const XrBaseInStructure*>(first); each != nullptr;
         each = each->next) {
        if (each->type == FROM_REGISTRY(XR_TYPE_SPACE_UUID_FILTER_INFO_FB)) {
            const auto* byUuid = reinterpret_cast<const XrSpaceUuidFilterInfoFB*>(each);
            filter.hasUuids = true;
            // The uuids are copied, so the filter does not depend on the caller's array.
            filter.uuids.assign(byUuid->uuids, byUuid->uuids + byUuid->uuidCount);
        } else if (each->type == FROM_REGISTRY(XR_TYPE_SPACE_COMPONENT_FILTER_INFO_FB)) {
            filter.hasComponent = true;
            filter.component = reinterpret_cast<const XrSpaceComponentFilterInfoFB*>(each)->componentType;
        } else if (each->type == FROM_REGISTRY(XR_TYPE_SPACE_STORAGE_LOCATION_FILTER_INFO_FB)) {
            filter.location = reinterpret_cast<const XrSpaceStorageLocationFilterInfoFB*>(each)->location;
        }
    }
    return filter;
}

// The conditions are joined by "and": an entity must be in the uuid list, if one was given, and
// support the component, if one was named.
bool Matches(const State& state, const Filter& filter, const Entity& entity) {
    if (filter.hasUuids && std::none_of(filter.uuids.begin(), filter.uuids.end(),
                                        [&](const XrUuidEXT& uuid) { return Same(uuid, entity.uuid); })) {
        return false;
    }
    // Asks for support, not for being enabled, so a stored anchor matches a filter on the
    // locatable component although it is not locatable yet. A filter on the room layout leaves
    // only the room.
    return !filter.hasComponent || Supports(state, entity, filter.component);
}

/// Every entity in local storage: the saved anchors, then the room and its parts.
std::vector<Entity> StoredEntities(State& state, XrSession session) {
    std::vector<Entity> entities;
    // Reading the store may throw; QuerySpaces catches that and turns it into a failed query.
    for (const auto& [uuidText, pose] : state.store.Read()) {
        Entity anchor;
        anchor.session = session;
        // It was saved, so it counts as storable already. `locatable` stays false until the
        // application enables it on the space it retrieves.
        anchor.storable = true;
        anchor.stagePose = pose;
        // Entries whose key is not a well-formed uuid are left out without failing the query.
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
        // ComponentsOf and SceneElementOf use this index to get back to the scene's data, so the
        // order of the scene's elements must not change while such entities exist.
        element.element = i;
        entities.push_back(element);
    }
    return entities;
}

XrResult XRAPI_CALL QuerySpaces(XrSession session, const XrSpaceQueryInfoBaseHeaderFB* info,
                                XrAsyncRequestIdFB* requestId) {
    if (info == nullptr || info->type != FROM_REGISTRY(XR_TYPE_SPACE_QUERY_INFO_FB) || requestId == nullptr) {
        return XR_ERROR_VALIDATION_FAILURE;
    }
    const auto* query = reinterpret_cast<const XrSpaceQueryInfoFB*>(info);
    if (query->queryAction != FROM_REGISTRY(XR_SPACE_QUERY_ACTION_LOAD_FB))
        return XR_ERROR_VALIDATION_FAILURE;
    // Not const, because a store that cannot be read turns a planned success into a failure below.
    Outcome outcome = OutcomeOf(Operation::query);
    if (outcome == Outcome::refuse)
        return XR_ERROR_RUNTIME_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const Filter filter = ReadFilter(query->filter);
    // Needed because ReadFilter turns a missing exclude filter into one that matches everything;
    // without this flag such a query would exclude every entity.
    const bool hasExclusions = query->excludeFilter != nullptr;
    const Filter excluded = ReadFilter(query->excludeFilter);
    PendingQuery pending{session, {}};
    // Any other planned outcome, or another storage location, leaves the result empty. For another
    // location the query still completes successfully.
    if (outcome == Outcome::succeed && filter.location == FROM_REGISTRY(XR_SPACE_STORAGE_LOCATION_LOCAL_FB)) {
        try {
            for (const Entity& entity : StoredEntities(state, session)) {
                // A maximum of 0 means no limit. Anchors come before the room and its elements, so
                // with 3 matching anchors and a maximum of 2 the room is not reached.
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
    // An empty result gets no "results available" event, only the completion. Otherwise that event
    // is queued first, so that the application hears of the results before the query is complete.
    if (!pending.found.empty()) {
        Queue(state,
              XrEventDataSpaceQueryResultsAvailableFB{
                  FROM_REGISTRY(XR_TYPE_EVENT_DATA_SPACE_QUERY_RESULTS_AVAILABLE_FB), nullptr, *requestId},
              outcome);
    }
    Queue(state,
          XrEventDataSpaceQueryCompleteFB{FROM_REGISTRY(XR_TYPE_EVENT_DATA_SPACE_QUERY_COMPLETE_FB), nullptr,
                                          *requestId, ResultOf(outcome)},
          outcome);
    // Kept even when nothing was found, so that the request id stays known and retrieving it
    // reports a count of 0.
    state.queries[*requestId] = std::move(pending);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL RetrieveSpaceQueryResults(XrSession /*session*/, XrAsyncRequestIdFB requestId,
                                              XrSpaceQueryResultsFB* results) {
    if (results == nullptr || results->type != FROM_REGISTRY(XR_TYPE_SPACE_QUERY_RESULTS_FB))
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const auto query = state.queries.find(requestId);
    // Covers ids that were never a query as well as queries whose results have already been
    // fetched.
    if (query == state.queries.end())
        return XR_ERROR_VALIDATION_FAILURE;
    const auto& found = query->second.found;
    results->resultCountOutput = static_cast<uint32_t>(found.size());
    // Asking only for the count, or with too little room, keeps the query, so the application can
    // call again with a larger array.
    if (results->resultCapacityInput == 0)
        return XR_SUCCESS;
    if (results->resultCapacityInput < found.size() || results->results == nullptr)
        return XR_ERROR_SIZE_INSUFFICIENT;
    for (std::size_t i = 0; i < found.size(); ++i) {
        // The runtime spaces are made only now, so results that are never fetched cost no handles.
        // MakeEntitySpace also records the entity under its new handle, which lets the other hooks
        // recognise it.
        results->results[i] = {MakeEntitySpace(state, found[i]), found[i].uuid};
    }
    // Results are handed out once; a second fetch would create a second set of spaces. `found`
    // refers into this entry, so it can be erased only after the loop.
    state.queries.erase(query);
    return XR_SUCCESS;
}

}  // namespace fblayer
