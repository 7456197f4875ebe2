/*
 * Reads the headset's room through a chain of asynchronous requests. Request() queries for room
 * layouts, OnRoomsFound() lists the first room's parts and queries for them, MakeLocatable()
 * switches on their tracking where needed, and Finish() turns each part into an element. A shared
 * Query travels along inside the handlers and owns the spaces loaded on the way. Events arrive
 * through a listener on the context, and every outcome waits in `completions` until
 * DeliverCompletions() runs it, so the caller's callback never runs in the middle of event
 * dispatch.
 */
#include "platform/openxr_fb/OpenXrRoomModel.h"

#include <string>
#include <utility>

#include "platform/openxr_fb/OpenXrRoomElements.h"
#include "platform/scene/Log.h"

namespace platform {

/// One request in flight: the spaces it holds are destroyed when it ends.
struct OpenXrRoomModel::Query {
    RoomModelCompletion completion;
    // Owns the rooms and the parts alike; each space must be in here once, as the destructor
    // destroys every entry.
    std::vector<XrSpace> spaces;
    // The entries of `spaces` to read as elements. They are not owned here, and the rooms are not
    // among them.
    std::vector<XrSpace> parts;
    // Number of set-status requests still without their event; Finish() runs when it is back at 0.
    std::size_t waitingForLocatable = 0;

    ~Query() {
        for (XrSpace space : spaces) {
            xrDestroySpace(space);
        }
    }
};

OpenXrRoomModel::OpenXrRoomModel(OpenXrContext& context)
    : context(context),
      fb(OpenXrFbFunctions::Load(context.instance)),
      listenerToken(std::make_shared<OpenXrRoomModel*>(this)) {
    // The listener stays in the context's list when this object is gone. It therefore holds only a
    // weak pointer to the token: once the token is reset, lock() gives null and the event is
    // ignored.
    context.eventListeners.emplace_back(
        [token = std::weak_ptr<OpenXrRoomModel*>(listenerToken)](const XrEventDataBuffer& event) {
            if (const auto model = token.lock()) {
                (*model)->requests.Dispatch(event);
            }
        });
}

OpenXrRoomModel::~OpenXrRoomModel() {
    // Cuts off the listener before the members go. Destroying `requests` and `completions`
    // afterwards drops the remaining queries, which destroy their spaces and so still need the
    // session.
    listenerToken.reset();
}

bool OpenXrRoomModel::IsAvailable() const {
    return context.HasExtension(XR_FB_SCENE_EXTENSION_NAME) &&
           context.HasExtension(XR_FB_SPATIAL_ENTITY_EXTENSION_NAME) &&
           context.HasExtension(XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME) &&
           context.HasExtension(XR_FB_SPATIAL_ENTITY_CONTAINER_EXTENSION_NAME) && fb.HasScene();
}

// On false the completion is dropped without a call. On true the answer comes later, with nullopt
// for a failure. Each call has its own Query, so requests may overlap.
bool OpenXrRoomModel::Request(RoomModelCompletion completion) {
    if (!IsAvailable()) {
        return false;
    }
    auto query = std::make_shared<Query>();
    query->completion = std::move(completion);
    const XrSpaceComponentFilterInfoFB rooms{XR_TYPE_SPACE_COMPONENT_FILTER_INFO_FB, nullptr,
                                             XR_SPACE_COMPONENT_TYPE_ROOM_LAYOUT_FB};
    // The filter may live on the stack because it is read only during this call. The handler's
    // copy of `query` is what keeps the Query alive while the runtime works.
    return StartQuery(
        reinterpret_cast<const XrSpaceFilterInfoBaseHeaderFB&>(rooms), 0,
        [this, query](std::optional<std::vector<XrSpace>> found) { OnRoomsFound(query, std::move(found)); });
}

void OpenXrRoomModel::DeliverCompletions() {
    // The list is taken out before it is run, so a callback that adds a new completion does not
    // change the vector being walked; that one waits for the next call. When `due` goes out of
    // scope, the finished queries it holds destroy their spaces.
    const auto due = std::exchange(completions, {});
    for (const auto& completion : due) {
        completion();
    }
}

// On false, `done` is never called and the caller has to report the failure itself.
bool OpenXrRoomModel::StartQuery(const XrSpaceFilterInfoBaseHeaderFB& filter, uint32_t maxCount,
                                 std::function<void(std::optional<std::vector<XrSpace>>)> done) {
    const XrSpaceQueryInfoFB info{XR_TYPE_SPACE_QUERY_INFO_FB,
                                  nullptr,
                                  XR_SPACE_QUERY_ACTION_LOAD_FB,
                                  maxCount,
                                  XR_INFINITE_DURATION,
                                  &filter,
                                  nullptr};
    XrAsyncRequestIdFB id = 0;
    const XrResult result =
        fb.querySpaces(context.session, reinterpret_cast<const XrSpaceQueryInfoBaseHeaderFB*>(&info), &id);
    if (XR_FAILED(result)) {
        Log::Error("The runtime refused the room model query: " + ResultText(context.instance, result));
        return false;
    }
    // Shared rather than captured by value, because Dispatch() runs a copy of the handler: spaces
    // added to a captured vector would be lost with that copy before the completing event.
    auto found = std::make_shared<std::vector<XrSpace>>();
    requests.Track(id, [this, id, found, done = std::move(done)](const XrEventDataBuffer& event) {
        if (event.type == XR_TYPE_EVENT_DATA_SPACE_QUERY_RESULTS_AVAILABLE_FB) {
            // Zero capacity makes the first call return just the count; the second fills the
            // buffer of that size.
            XrSpaceQueryResultsFB results{XR_TYPE_SPACE_QUERY_RESULTS_FB, nullptr, 0, 0, nullptr};
            if (XR_SUCCEEDED(fb.retrieveSpaceQueryResults(context.session, id, &results))) {
                std::vector<XrSpaceQueryResultFB> each(results.resultCountOutput);
                results.resultCapacityInput = static_cast<uint32_t>(each.size());
                results.results = each.data();
                if (!each.empty() &&
                    XR_SUCCEEDED(fb.retrieveSpaceQueryResults(context.session, id, &results))) {
                    for (const auto& result : each) {
                        found->push_back(result.space);
                    }
                }
            }
            // Keeps the request tracked, since the spaces are handed on only when the completing
            // event arrives.
            return false;
        }
        const auto* complete =
            EventAs<XrEventDataSpaceQueryCompleteFB>(event, XR_TYPE_EVENT_DATA_SPACE_QUERY_COMPLETE_FB);
        if (complete == nullptr) {
            return false;
        }
        if (complete->result != XR_SUCCESS) {
            Log::Error("The room model query failed: " + ResultText(context.instance, complete->result));
            // No Query owns these spaces yet, so they are destroyed here. On success `done` takes
            // them over.
            for (XrSpace space : *found) {
                xrDestroySpace(space);
            }
            done(std::nullopt);
        } else {
            done(*found);
        }
        return true;
    });
    return true;
}

void OpenXrRoomModel::OnRoomsFound(const std::shared_ptr<Query>& query,
                                   std::optional<std::vector<XrSpace>> rooms) {
    if (!rooms) {
        completions.emplace_back([query] { query->completion(std::nullopt); });
        return;
    }
    // Stored before the checks below, so that the rooms are destroyed on every way out, including
    // those that are not read.
    query->spaces = *rooms;
    if (rooms->empty()) {
        Log::Error("The headset has no room set up");
        completions.emplace_back([query] { query->completion(std::nullopt); });
        return;
    }
    // The first room is the one the user is in.
    XrSpaceContainerFB container{XR_TYPE_SPACE_CONTAINER_FB, nullptr, 0, 0, nullptr};
    std::vector<XrUuidEXT> uuids;
    // The first call asks for the number of UUIDs, the second for the UUIDs themselves. An empty
    // room skips the second and counts as success.
    XrResult result = fb.getSpaceContainer(context.session, rooms->front(), &container);
    if (XR_SUCCEEDED(result)) {
        uuids.resize(container.uuidCountOutput);
        container.uuidCapacityInput = static_cast<uint32_t>(uuids.size());
        container.uuids = uuids.data();
        result =
            uuids.empty() ? XR_SUCCESS : fb.getSpaceContainer(context.session, rooms->front(), &container);
    }
    if (XR_FAILED(result)) {
        Log::Error("Cannot read the room's parts: " + ResultText(context.instance, result));
        completions.emplace_back([query] { query->completion(std::nullopt); });
        return;
    }
    // A room without parts is a valid answer and gives an empty list, unlike the nullopt of a
    // failure.
    if (uuids.empty()) {
        completions.emplace_back([query] { query->completion(std::vector<RoomElement>{}); });
        return;
    }
    const XrSpaceUuidFilterInfoFB filter{XR_TYPE_SPACE_UUID_FILTER_INFO_FB, nullptr,
                                         static_cast<uint32_t>(uuids.size()), uuids.data()};
    const bool started = StartQuery(
        reinterpret_cast<const XrSpaceFilterInfoBaseHeaderFB&>(filter), static_cast<uint32_t>(uuids.size()),
        [this, query](std::optional<std::vector<XrSpace>> parts) { OnPartsFound(query, std::move(parts)); });
    // Request() has already returned true, so without this entry its caller would never get an
    // answer.
    if (!started) {
        completions.emplace_back([query] { query->completion(std::nullopt); });
    }
}

void OpenXrRoomModel::OnPartsFound(const std::shared_ptr<Query>& query,
                                   std::optional<std::vector<XrSpace>> parts) {
    if (!parts) {
        completions.emplace_back([query] { query->completion(std::nullopt); });
        return;
    }
    query->parts = *parts;
    // Hands the parts to the Query for destruction, next to the rooms already there.
    query->spaces.insert(query->spaces.end(), parts->begin(), parts->end());
    MakeLocatable(query);
}

void OpenXrRoomModel::MakeLocatable(const std::shared_ptr<Query>& query) {
    // Parts are found in the room only once their locatable component is on.
    for (XrSpace part : query->parts) {
        // A part that is already locatable needs no request and is not counted.
        XrSpaceComponentStatusFB status{XR_TYPE_SPACE_COMPONENT_STATUS_FB, nullptr, XR_FALSE, XR_FALSE};
        if (XR_SUCCEEDED(fb.getSpaceComponentStatus(part, XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB, &status)) &&
            status.enabled == XR_TRUE) {
            continue;
        }
        const XrSpaceComponentStatusSetInfoFB info{XR_TYPE_SPACE_COMPONENT_STATUS_SET_INFO_FB, nullptr,
                                                   XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB, XR_TRUE,
                                                   XR_INFINITE_DURATION};
        XrAsyncRequestIdFB id = 0;
        if (XR_FAILED(fb.setSpaceComponentStatus(part, &info, &id))) {
            continue;  // left out of the model: ReadElement finds it untracked
        }
        // Events are dispatched later, not from within this loop, so the count cannot reach 0
        // before all parts are added. With three parts of which one is already on, it rises to 2
        // and the second event brings it to 0.
        ++query->waitingForLocatable;
        requests.Track(id, [this, query](const XrEventDataBuffer& event) {
            if (event.type != XR_TYPE_EVENT_DATA_SPACE_SET_STATUS_COMPLETE_FB) {
                return false;
            }
            // The event's result is not looked at: a failed part counts down as well, so that it
            // cannot hold up the others. ReadElement() then leaves it out if it cannot be located.
            if (--query->waitingForLocatable == 0) {
                Finish(query);
            }
            return true;
        });
    }
    // With nothing requested no event will come to finish the query, so it ends here. This also
    // covers an empty list of parts.
    if (query->waitingForLocatable == 0) {
        Finish(query);
    }
}

// Parts that cannot be read are skipped; if none can, the answer is an empty list, not nullopt.
// Poses are read now, so the elements are a snapshot from before delivery.
void OpenXrRoomModel::Finish(const std::shared_ptr<Query>& query) {
    std::vector<RoomElement> elements;
    for (XrSpace part : query->parts) {
        if (auto element = ReadElement(part)) {
            elements.push_back(*element);
        }
    }
    completions.emplace_back([query, elements = std::move(elements)] { query->completion(elements); });
}

std::optional<RoomElement> OpenXrRoomModel::ReadElement(XrSpace space) const {
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION, nullptr, 0, {}};
    // Both bits are needed, because a pose with just one of them valid would put the element in
    // the wrong place or at the wrong angle.
    constexpr XrSpaceLocationFlags TRACKED =
        XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
    if (XR_FAILED(xrLocateSpace(space, context.baseSpace, context.predictedDisplayTime, &location)) ||
        (location.locationFlags & TRACKED) != TRACKED) {
        Log::Error("A part of the room model cannot be located; it is left out");
        return std::nullopt;
    }
    XrSemanticLabelsFB labels{XR_TYPE_SEMANTIC_LABELS_FB, nullptr, 0, 0, nullptr};
    std::string text;
    // Labels are optional: if they are missing or a call fails, the text stays empty and
    // RoomLabelOf() answers other.
    if (XR_SUCCEEDED(fb.getSpaceSemanticLabels(context.session, space, &labels)) &&
        labels.bufferCountOutput > 0) {
        text.resize(labels.bufferCountOutput);
        labels.bufferCapacityInput = labels.bufferCountOutput;
        labels.buffer = text.data();
        if (XR_FAILED(fb.getSpaceSemanticLabels(context.session, space, &labels))) {
            text.clear();
        }
        // Cuts the text at the first null character, if the runtime wrote one. Left in, "TABLE"
        // plus a null would be six characters long and match no label.
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    }
    const RoomElementLabel label = RoomLabelOf(text);
    XrRect3DfFB box{};
    // The 3D box is tried first, so a part that has both boxes becomes a volume. A part with
    // neither is left out.
    if (XR_SUCCEEDED(fb.getSpaceBoundingBox3D(context.session, space, &box))) {
        return VolumeElement(label, location.pose, box);
    }
    XrRect2Df rect{};
    if (XR_SUCCEEDED(fb.getSpaceBoundingBox2D(context.session, space, &rect))) {
        return PlaneElement(label, location.pose, rect);
    }
    return std::nullopt;
}

}  // namespace platform
