// The runtime functions the layer wraps: events, frames, spaces, sessions and the instance.

#include <openxr/openxr.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LayerHooks.h"
#include "LayerState.h"

namespace fblayer {

namespace {

/// The recentring's event once it is due: from then on the application's stage spaces lie moved.
std::optional<XrEventDataReferenceSpaceChangePending> Recentre(State& state) {
    // The caller must hold state.mutex, as PollEvent does. The done flag makes this a single event
    // per plan: each later call returns nothing.
    Recentring& plan = state.recentring;
    const auto now = std::chrono::steady_clock::now();
    // The delay counts from the first poll that gets this far, not from the creation of the
    // instance. With a delay of 5 s and a first poll at 2 s, the event is due from 7 s on.
    if (!plan.firstPoll.has_value())
        plan.firstPoll = now;
    // A plan whose time has come still waits for a stage space of the application. The event takes
    // its session from the first entry of appStages, which must therefore not be empty.
    if (!plan.planned || plan.done || plan.appStages.empty() || now - *plan.firstPoll < plan.after)
        return std::nullopt;
    plan.done = true;
    // Only the spaces that exist now are entered in moved. CreateReferenceSpace builds the move
    // into later ones itself, so entering those too would apply it twice.
    for (const auto& [space, session] : plan.appStages)
        plan.moved[space] = plan.move;
    XrEventDataReferenceSpaceChangePending event{};
    event.type = XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING;
    event.session = plan.appStages.begin()->second;
    event.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_STAGE;
    event.changeTime = plan.lastPredicted;
    event.poseValid = XR_TRUE;
    // The event carries the same pose that corrects the spaces, so what the application is told
    // agrees with what LocateSpace and LocateViews then return.
    event.poseInPreviousSpace = plan.move;
    return event;
}

}  // namespace

// core functions the layer interposes ------------------------------------------------------------

XrResult XRAPI_CALL DestroyInstance(XrInstance instance) {
    State& state = TheState();
    // The pointer is copied under the lock and called after its release, so the mutex is not held
    // while the runtime tears the instance down. The entries cleared here refer to handles that
    // die with the instance. The function table and the recentring plan are replaced when the next
    // instance is created.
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
        state.headset.Clear();
        state.capture.Clear();
        state.inputInactive = false;
    }
    return destroy(instance);
}

XrResult XRAPI_CALL GetSystemProperties(XrInstance instance, XrSystemId systemId,
                                        XrSystemProperties* properties) {
    State& state = TheState();
    const XrResult result = state.next.getSystemProperties(instance, systemId, properties);
    if (XR_FAILED(result))
        return result;
    // The application chains the structures it wants filled through next. They are changed after
    // the runtime's call, since the runtime could otherwise write its own answer over the layer's.
    for (auto* each = static_cast<XrBaseOutStructure*>(properties->next); each != nullptr;
         each = each->next) {
        if (each->type == FROM_REGISTRY(XR_TYPE_SYSTEM_PASSTHROUGH_PROPERTIES_FB)) {
            reinterpret_cast<XrSystemPassthroughPropertiesFB*>(each)->supportsPassthrough = XR_TRUE;
        } else if (each->type == FROM_REGISTRY(XR_TYPE_SYSTEM_SPATIAL_ENTITY_PROPERTIES_FB)) {
            reinterpret_cast<XrSystemSpatialEntityPropertiesFB*>(each)->supportsSpatialEntity = XR_TRUE;
        }
    }
    return result;
}

XrResult XRAPI_CALL PollEvent(XrInstance instance, XrEventDataBuffer* buffer) {
    State& state = TheState();
    // One call delivers at most one event, from the first source that has one: the runtime, the
    // recentring, the simulated headset, then the layer's queued completions. The lock covers the
    // whole choice, so two polling threads cannot take the same event.
    const Lock lock(state.mutex);
    const XrResult result = state.next.pollEvent(instance, buffer);
    // The comparison is with XR_SUCCESS and not through XR_SUCCEEDED, because XR_EVENT_UNAVAILABLE
    // also counts as a success code and comes with no event to read.
    if (result == XR_SUCCESS && buffer->type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED) {
        const auto& changed = *reinterpret_cast<const XrEventDataSessionStateChanged*>(buffer);
        state.headset.OnRuntimeState(changed.session, changed.state, changed.time);
    }
    // Both a runtime event and an error end the poll here. The layer's own events go out only when
    // the runtime has none.
    if (result != XR_EVENT_UNAVAILABLE)
        return result;
    if (const std::optional<XrEventDataReferenceSpaceChangePending> recentred = Recentre(state)) {
        std::memcpy(buffer, &*recentred, sizeof(*recentred));
        return XR_SUCCESS;
    }
    if (const std::optional<XrEventDataSessionStateChanged> simulated = state.headset.NextEvent()) {
        std::memcpy(buffer, &*simulated, sizeof(*simulated));
        return XR_SUCCESS;
    }
    const auto now = std::chrono::steady_clock::now();
    // This takes the first entry in queue order that is due, so a late one does not hold up those
    // behind it. With entries due at 500 ms and 0 ms, a poll at 10 ms delivers the second.
    const auto due = std::find_if(state.events.begin(), state.events.end(),
                                  [&](const PendingEvent& event) { return event.due <= now; });
    if (due == state.events.end()) {
        // Reached only when no source had anything left, that is, when the application has drained
        // its events.
        state.headset.EndPoll();
        return XR_EVENT_UNAVAILABLE;
    }
    *buffer = due->buffer;
    // The buffer is copied out before this, as erasing invalidates the iterator.
    state.events.erase(due);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL EndFrame(XrSession session, const XrFrameEndInfo* info) {
    State& state = TheState();
    {
        const Lock lock(state.mutex);
        // While the simulation has the application stopped, the frame is refused here and neither
        // the capture nor the runtime sees it.
        if (state.headset.IsAppStopped())
            return XR_ERROR_SESSION_NOT_RUNNING;
    }
    if (info == nullptr)
        return state.next.endFrame(session, info);
    // Only the list of pointers is rebuilt; the layers themselves stay the application's. A frame
    // of passthrough, projection and quad goes on with layerCount 2 instead of 3.
    std::vector<const XrCompositionLayerBaseHeader*> kept;
    {
        const Lock lock(state.mutex);
        // The capture gets the frame as the application submitted it, with its passthrough layers
        // and its own blend mode, before either is changed below.
        state.capture.OnEndFrame(*info);
        for (uint32_t i = 0; i < info->layerCount; ++i) {
            const XrCompositionLayerBaseHeader* layer = info->layers[i];
            // A null entry is kept as well, so that the runtime gives its own verdict on it.
            if (layer == nullptr || layer->type != FROM_REGISTRY(XR_TYPE_COMPOSITION_LAYER_PASSTHROUGH_FB)) {
                kept.push_back(layer);
                continue;
            }
            // The runtime has no passthrough to show; the layer is checked and left out.
            auto* handle = reinterpret_cast<PassthroughLayer*>(
                reinterpret_cast<const XrCompositionLayerPassthroughFB*>(layer)->layerHandle);
            // The handle is only looked up as a key and not dereferenced, so an unknown one is
            // refused without touching memory. One such layer refuses the whole frame.
            if (state.layers.count(handle) == 0)
                return XR_ERROR_HANDLE_INVALID;
        }
    }
    // The copy points into kept, which must live until the runtime's call returns. If the frame
    // held nothing but passthrough, it is forwarded with no layers, which OpenXR allows.
    XrFrameEndInfo forwarded = *info;
    forwarded.layerCount = static_cast<uint32_t>(kept.size());
    forwarded.layers = kept.data();
    // A see-through display is played over a runtime that has none: its frames are shown opaque.
    if (state.alphaBlendOffered && info->environmentBlendMode == XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND)
        forwarded.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    return state.next.endFrame(session, &forwarded);
}

XrResult XRAPI_CALL EnumerateEnvironmentBlendModes(XrInstance instance, XrSystemId systemId,
                                                   XrViewConfigurationType viewType, uint32_t capacity,
                                                   uint32_t* count, XrEnvironmentBlendMode* modes) {
    State& state = TheState();
    if (!state.alphaBlendOffered)
        return state.next.enumerateEnvironmentBlendModes(instance, systemId, viewType, capacity, count,
                                                         modes);
    // The runtime is asked with a separate pair of calls, because the application's capacity and
    // count refer to a list one longer than the runtime's. A runtime with only the opaque mode
    // yields two modes here.
    uint32_t runtimeCount = 0;
    XrResult result =
        state.next.enumerateEnvironmentBlendModes(instance, systemId, viewType, 0, &runtimeCount, nullptr);
    if (XR_FAILED(result))
        return result;
    std::vector<XrEnvironmentBlendMode> offered(runtimeCount);
    result = state.next.enumerateEnvironmentBlendModes(instance, systemId, viewType, runtimeCount,
                                                       &runtimeCount, offered.data());
    if (XR_FAILED(result))
        return result;
    // The second call may report fewer modes than the first; the unused tail is cut off so that it
    // is not offered as modes.
    offered.resize(runtimeCount);
    // The display's own mode first, as a see-through headset lists it.
    offered.insert(offered.begin(), XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND);
    return FillArray(offered, capacity, count, modes);
}

XrResult XRAPI_CALL LocateSpace(XrSpace space, XrSpace baseSpace, XrTime time, XrSpaceLocation* location) {
    State& state = TheState();
    // The lock spans the runtime's call and the corrections. DestroySpace takes the same lock, so
    // neither space can vanish in between, and the entity pointers below stay valid.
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
    // The runtime knows nothing of the recentring, so both ends are corrected here: the space's
    // own move on the right, the inverse of the base's on the left. For an unmoved space in a base
    // moved 1 m along x without turning, a runtime pose of x = 3 becomes x = 2.
    location->pose =
        Compose(Inverse(CorrectionOf(state, baseSpace)), Compose(location->pose, CorrectionOf(state, space)));
    return result;
}

XrResult XRAPI_CALL CreateReferenceSpace(XrSession session, const XrReferenceSpaceCreateInfo* info,
                                         XrSpace* space) {
    State& state = TheState();
    const Lock lock(state.mutex);
    if (info == nullptr || info->referenceSpaceType != XR_REFERENCE_SPACE_TYPE_STAGE)
        return state.next.createReferenceSpace(session, info, space);
    // Made after a recentring: in the moved stage.
    XrReferenceSpaceCreateInfo moved = *info;
    // The move becomes part of the offset the runtime stores, so such a space needs no correction
    // when it is located.
    if (state.recentring.done)
        moved.poseInReferenceSpace = Compose(state.recentring.move, info->poseInReferenceSpace);
    const XrResult result = state.next.createReferenceSpace(session, &moved, space);
    // The handle is remembered with its session, so that a later recentring can move the space and
    // name the session in its event.
    if (XR_SUCCEEDED(result))
        state.recentring.appStages[*space] = session;
    return result;
}

XrResult XRAPI_CALL LocateViews(XrSession session, const XrViewLocateInfo* info, XrViewState* viewState,
                                uint32_t capacity, uint32_t* count, XrView* views) {
    State& state = TheState();
    const XrResult result = state.next.locateViews(session, info, viewState, capacity, count, views);
    if (XR_FAILED(result) || info == nullptr || views == nullptr)
        return result;
    const Lock lock(state.mutex);
    // Views have no space of their own, so only the base is corrected, with the same left-hand
    // factor as in LocateSpace.
    const XrPosef back = Inverse(CorrectionOf(state, info->space));
    // The count may exceed the capacity the application gave, so the loop is bounded by both.
    for (uint32_t i = 0; i < *count && i < capacity; ++i)
        views[i].pose = Compose(back, views[i].pose);
    return result;
}

XrResult XRAPI_CALL DestroySpace(XrSpace space) {
    State& state = TheState();
    const Lock lock(state.mutex);
    // The records go before the handle does, under one lock. If the runtime reused the value, a
    // leftover entry in moved would shift an unrelated space.
    state.entities.erase(space);
    state.recentring.appStages.erase(space);
    state.recentring.moved.erase(space);
    return state.next.destroySpace(space);
}

XrResult XRAPI_CALL DestroySession(XrSession session) {
    State& state = TheState();
    {
        const Lock lock(state.mutex);
        std::erase_if(state.entities, [&](const auto& entry) { return entry.second.session == session; });
        // Passthroughs must go before layers: a layer is not matched by session but by its
        // passthrough no longer being in the map. In the other order, the layers of this session
        // would stay behind.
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

}  // namespace fblayer
