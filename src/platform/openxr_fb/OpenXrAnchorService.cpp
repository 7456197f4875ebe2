/*
 * Creates, stores, loads and binds spatial anchors through the XR_FB_spatial_entity extensions,
 * whose requests are answered later by events. A request's id is tracked in `requests`, the
 * listener added by the constructor passes events on to it, and the request's handler continues
 * the work. `records` maps a handle to its XrSpace and to the steps waiting for its creation;
 * `found` holds the anchors that queries returned, and Bind shares an entry's space with a record.
 * Callers' completions are queued by Complete and run by DeliverCompletions in a later frame, so
 * that method has to be called regularly.
 */
#include "platform/openxr_fb/OpenXrAnchorService.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/anchors/LocalAnchorService.h"
#include "platform/openxr/OpenXrPose.h"
#include "platform/openxr_fb/OpenXrUuid.h"
#include "platform/scene/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

/// Seconds, 0 for none, as the runtime's duration.
XrDuration TimeoutOf(float seconds) {
    // The runtime counts nanoseconds: 2.5 becomes 2,500,000,000. The product is formed in double
    // because a float holds only about seven digits. A negative value means no limit, just as 0
    // does.
    return seconds > 0.0F ? static_cast<XrDuration>(std::llround(static_cast<double>(seconds) * 1e9))
                          : XR_INFINITE_DURATION;
}

}  // namespace

// The three extensions work together: the first creates anchors, the second saves and erases them,
// the third finds saved ones again. If one is missing, MakeOpenXrAnchorService uses the local
// store.
bool OpenXrAnchorService::IsSupported(const OpenXrContext& context) {
    return context.HasExtension(XR_FB_SPATIAL_ENTITY_EXTENSION_NAME) &&
           context.HasExtension(XR_FB_SPATIAL_ENTITY_STORAGE_EXTENSION_NAME) &&
           context.HasExtension(XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME);
}

// The listener is not taken out of the context's list by this class and may outlive it, so it
// holds a weak pointer to the token instead of `this`. Missing functions are logged, not thrown.
OpenXrAnchorService::OpenXrAnchorService(OpenXrContext& context, const Scene& scene)
    : context(context),
      scene(scene),
      fb(OpenXrFbFunctions::Load(context.instance)),
      listenerToken(std::make_shared<OpenXrAnchorService*>(this)) {
    if (!fb.HasAnchors()) {
        Log::Error("The OpenXR runtime offers no spatial anchor functions; anchors will fail");
    }
    context.eventListeners.emplace_back(
        [token = std::weak_ptr<OpenXrAnchorService*>(listenerToken)](const XrEventDataBuffer& event) {
            if (const auto service = token.lock()) {
                (*service)->requests.Dispatch(event);
            }
        });
}

// Resetting the token first makes the listener do nothing, as its lock then fails. Waiting steps
// and undelivered completions are not run here.
OpenXrAnchorService::~OpenXrAnchorService() {
    listenerToken.reset();
    for (auto& [anchor, record] : records) {
        if (record.space != XR_NULL_HANDLE) {
            xrDestroySpace(record.space);
        }
    }
    for (auto& [id, anchor] : found) {
        // A bound entry shares its XrSpace with a record, whose space is destroyed above or was
        // destroyed on release. Destroying it here too would free the handle twice.
        if (!anchor.bound && anchor.space != XR_NULL_HANDLE) {
            xrDestroySpace(anchor.space);
        }
    }
}

// Returns at once with an anchor whose fate OnCreated settles later. The record exists before the
// request is sent, so a Save made right after this call finds it and waits. The node's pose is
// sent as a pose in the base space.
SpatialAnchor& OpenXrAnchorService::CreateAnchor(Node& node) {
    SpatialAnchor& anchor = AttachHandle(node);
    HandleRecord& record = records[&anchor];
    const XrSpatialAnchorCreateInfoFB info{XR_TYPE_SPATIAL_ANCHOR_CREATE_INFO_FB, nullptr, context.baseSpace,
                                           ToXr(Pose{node.GetPosition(), node.GetRotation()}),
                                           context.predictedDisplayTime};
    XrAsyncRequestIdFB id = 0;
    const XrResult result = fb.createSpatialAnchor != nullptr
                                ? fb.createSpatialAnchor(context.session, &info, &id)
                                : XR_ERROR_FUNCTION_UNSUPPORTED;
    if (XR_FAILED(result)) {
        Log::Error("Cannot create a spatial anchor: " + Describe(result));
        // Ends the wait: AfterCreation now runs its step at once, and as the record has no space,
        // Store reports a failure instead of waiting for an event that will not come.
        record.failed = true;
        return anchor;
    }
    // Keeps a Handle, not the reference, because the anchor can be released before the event
    // arrives.
    requests.Track(id, [this, handle = Handle<SpatialAnchor>(anchor)](const XrEventDataBuffer& event) {
        OnCreated(handle, event);
        return true;
    });
    return anchor;
}

// Settles a pending anchor, then runs the steps that AfterCreation queued. They run after a failed
// creation as well, so their callers still get an answer.
void OpenXrAnchorService::OnCreated(const Handle<SpatialAnchor>& handle, const XrEventDataBuffer& event) {
    const auto* created = EventAs<XrEventDataSpatialAnchorCreateCompleteFB>(
        event, XR_TYPE_EVENT_DATA_SPATIAL_ANCHOR_CREATE_COMPLETE_FB);
    if (created == nullptr) {
        return;
    }
    SpatialAnchor* anchor = handle.Get();
    const auto record = anchor != nullptr ? records.find(anchor) : records.end();
    // Bound or released in the meantime: the new anchor is not wanted.
    if (record == records.end() || anchor->GetState() != SpatialAnchor::State::pending) {
        // The event hands over ownership of the new space; with no record to hold it, it has to be
        // destroyed here.
        if (created->result == XR_SUCCESS && created->space != XR_NULL_HANDLE) {
            xrDestroySpace(created->space);
        }
        return;
    }
    if (created->result != XR_SUCCESS) {
        Log::Error("The runtime could not create a spatial anchor: " + Describe(created->result));
        record->second.failed = true;
    } else {
        record->second.space = created->space;
        MarkCreated(*anchor, FromXr(created->uuid), SpatialAnchor::State::created, true);
    }
    // Moved out before the loop, so a step runs once and a change to the record cannot disturb the
    // walk.
    const auto waiting = std::exchange(record->second.waiting, {});
    for (const auto& step : waiting) {
        step();
    }
}

// Runs the step now if the creation is settled, else queues it. The argument tells the cases
// apart: null when the handle has no record here, a record with a null space when the creation
// failed, otherwise a record with its space.
void OpenXrAnchorService::AfterCreation(SpatialAnchor& anchor, std::function<void(HandleRecord*)> step) {
    const auto record = Owns(anchor) ? records.find(&anchor) : records.end();
    if (record == records.end()) {
        step(nullptr);
        return;
    }
    if (record->second.space != XR_NULL_HANDLE || record->second.failed) {
        step(&record->second);
        return;
    }
    // The record is looked up again when the step runs, since a pointer kept from now could
    // dangle. OnHandleReleased relies on this: it erases the record first, so the waiting steps
    // receive null.
    record->second.waiting.emplace_back(
        [this, handle = Handle<SpatialAnchor>(anchor), step = std::move(step)] {
            SpatialAnchor* live = LiveHandle(handle);
            const auto again = live != nullptr ? records.find(live) : records.end();
            step(again != records.end() ? &again->second : nullptr);
        });
}

// The UUID is taken now so that the completion can still name the anchor if the handle is released
// before the answer.
void OpenXrAnchorService::Save(SpatialAnchor& anchor, AnchorCompletion completion) {
    Store(Handle<SpatialAnchor>(anchor), true, anchor.GetUuid(), std::move(completion));
}

void OpenXrAnchorService::Erase(SpatialAnchor& anchor, AnchorCompletion completion) {
    Store(Handle<SpatialAnchor>(anchor), false, anchor.GetUuid(), std::move(completion));
}

// Chains the stages: wait for the creation, make the space storable (for a save), send the
// request, wait for its event. A stage that fails calls `finish` and goes no further, so the
// completion is queued once.
void OpenXrAnchorService::Store(const Handle<SpatialAnchor>& handle, bool save, const Uuid& uuidAtCall,
                                AnchorCompletion completion) {
    // Shared by the steps below; only the last of them calls it.
    // `reason`: the runtime's words for a failure, for the user's message.
    auto finish = [this, handle, uuidAtCall, completion = std::move(completion)](bool success,
                                                                                 std::string reason = {}) {
        // The handle is resolved when the completion runs, as it may be released in the meantime;
        // the completion then gets null and the UUID from the call. The reason is set just before,
        // so that it belongs to this result when the completion runs.
        Complete([this, handle, uuidAtCall, completion, success, reason] {
            SpatialAnchor* target = LiveHandle(handle);
            SetFailureReason(reason);
            if (completion) {
                completion(target, target != nullptr ? target->GetUuid() : uuidAtCall, success);
            }
        });
    };
    const char* what = save ? "save" : "erase";
    SpatialAnchor* anchor = LiveHandle(handle);
    if (anchor == nullptr) {
        finish(false);
        return;
    }
    AfterCreation(*anchor, [this, handle, save, what, finish](HandleRecord* record) {
        SpatialAnchor* target = LiveHandle(handle);
        const Uuid uuid = target != nullptr ? target->GetUuid() : Uuid{};
        if (record == nullptr || record->space == XR_NULL_HANDLE) {
            Log::Error(std::string("Cannot ") + what + " spatial anchor " + UuidText(uuid) +
                       ": its handle stands for no anchor");
            finish(false, "the anchor was never made");
            return;
        }
        // The space is copied out because the record pointer is good for this step only: a release
        // may erase the record before the events arrive.
        const XrSpace space = record->space;
        auto request = [this, space, save, what, uuid, finish](bool ok) {
            if (!ok) {
                finish(false);
                return;
            }
            XrAsyncRequestIdFB id = 0;
            XrResult result = XR_SUCCESS;
            if (save) {
                const XrSpaceSaveInfoFB info{XR_TYPE_SPACE_SAVE_INFO_FB, nullptr, space,
                                             XR_SPACE_STORAGE_LOCATION_LOCAL_FB,
                                             XR_SPACE_PERSISTENCE_MODE_INDEFINITE_FB};
                result = fb.saveSpace(context.session, &info, &id);
            } else {
                const XrSpaceEraseInfoFB info{XR_TYPE_SPACE_ERASE_INFO_FB, nullptr, space,
                                              XR_SPACE_STORAGE_LOCATION_LOCAL_FB};
                result = fb.eraseSpace(context.session, &info, &id);
            }
            if (XR_FAILED(result)) {
                Log::Error(std::string("Cannot ") + what + " spatial anchor " + UuidText(uuid) + ": " +
                           Describe(result));
                finish(false, Describe(result));
                return;
            }
            const XrStructureType done =
                save ? XR_TYPE_EVENT_DATA_SPACE_SAVE_COMPLETE_FB : XR_TYPE_EVENT_DATA_SPACE_ERASE_COMPLETE_FB;
            requests.Track(id, [this, done, what, uuid, finish](const XrEventDataBuffer& event) {
                // Answering false leaves the request open for the event that does complete it.
                if (event.type != done) {
                    return false;
                }
                // Save and erase events share their layout up to the result.
                const XrResult outcome =
                    reinterpret_cast<const XrEventDataSpaceSaveCompleteFB*>(&event)->result;
                if (outcome != XR_SUCCESS) {
                    Log::Error(std::string("The runtime could not ") + what + " spatial anchor " +
                               UuidText(uuid) + ": " + Describe(outcome));
                }
                finish(outcome == XR_SUCCESS, outcome == XR_SUCCESS ? std::string() : Describe(outcome));
                return true;
            });
        };
        // A space must have the storable component before it can be saved. An erase does not need
        // this stage and goes straight on.
        if (save) {
            EnableStorable(space, std::move(request));
        } else {
            request(true);
        }
    });
}

// Calls `next` once whichever way it goes: at once if the component is already on or the request
// is refused, otherwise from the completion event. If the status cannot be read, `status` stays
// disabled and the component is requested.
void OpenXrAnchorService::EnableStorable(XrSpace space, Step next) {
    XrSpaceComponentStatusFB status{XR_TYPE_SPACE_COMPONENT_STATUS_FB, nullptr, XR_FALSE, XR_FALSE};
    if (XR_SUCCEEDED(fb.getSpaceComponentStatus(space, XR_SPACE_COMPONENT_TYPE_STORABLE_FB, &status)) &&
        status.enabled == XR_TRUE) {
        next(true);
        return;
    }
    const XrSpaceComponentStatusSetInfoFB info{XR_TYPE_SPACE_COMPONENT_STATUS_SET_INFO_FB, nullptr,
                                               XR_SPACE_COMPONENT_TYPE_STORABLE_FB, XR_TRUE,
                                               XR_INFINITE_DURATION};
    XrAsyncRequestIdFB id = 0;
    const XrResult result = fb.setSpaceComponentStatus(space, &info, &id);
    // An error code by value, but it means that the goal is already reached, so it must be tested
    // before XR_FAILED.
    if (result == XR_ERROR_SPACE_COMPONENT_STATUS_ALREADY_SET_FB) {
        next(true);
        return;
    }
    if (XR_FAILED(result)) {
        Log::Error("Cannot make a spatial anchor storable: " + Describe(result));
        next(false);
        return;
    }
    requests.Track(id, [this, next = std::move(next)](const XrEventDataBuffer& event) {
        const auto* set = EventAs<XrEventDataSpaceSetStatusCompleteFB>(
            event, XR_TYPE_EVENT_DATA_SPACE_SET_STATUS_COMPLETE_FB);
        if (set == nullptr) {
            return false;
        }
        if (set->result != XR_SUCCESS) {
            Log::Error("The runtime could not make a spatial anchor storable: " + Describe(set->result));
        }
        next(set->result == XR_SUCCESS);
        return true;
    });
}

// After a false return the completion is not called. After true it is queued when the query's
// complete event arrives, whether the query succeeded or not.
bool OpenXrAnchorService::LoadUnbound(const std::vector<Uuid>& uuids, std::size_t maxCount,
                                      float timeoutSeconds, LoadUnboundCompletion completion) {
    if (uuids.empty() || maxCount == 0) {
        Log::Error("Refused spatial anchor request: it asks for no anchors");
        return false;
    }
    if (fb.querySpaces == nullptr) {
        return false;
    }
    std::vector<XrUuidEXT> wanted;
    std::transform(uuids.begin(), uuids.end(), std::back_inserter(wanted),
                   [](const Uuid& uuid) { return ToXr(uuid); });
    const XrSpaceStorageLocationFilterInfoFB local{XR_TYPE_SPACE_STORAGE_LOCATION_FILTER_INFO_FB, nullptr,
                                                   XR_SPACE_STORAGE_LOCATION_LOCAL_FB};
    // `local` is chained to the UUID filter, so an anchor has to pass both: be among those wanted
    // and lie in the headset's local storage. The structs and `wanted` must stay alive until
    // querySpaces returns.
    const XrSpaceUuidFilterInfoFB filter{XR_TYPE_SPACE_UUID_FILTER_INFO_FB, &local,
                                         static_cast<uint32_t>(wanted.size()), wanted.data()};
    const XrSpaceQueryInfoFB query{XR_TYPE_SPACE_QUERY_INFO_FB,
                                   nullptr,
                                   XR_SPACE_QUERY_ACTION_LOAD_FB,
                                   static_cast<uint32_t>(maxCount),
                                   TimeoutOf(timeoutSeconds),
                                   reinterpret_cast<const XrSpaceFilterInfoBaseHeaderFB*>(&filter),
                                   nullptr};
    XrAsyncRequestIdFB id = 0;
    const XrResult result =
        fb.querySpaces(context.session, reinterpret_cast<const XrSpaceQueryInfoBaseHeaderFB*>(&query), &id);
    if (XR_FAILED(result)) {
        Log::Error("The runtime refused the spatial anchor query: " + Describe(result));
        return false;
    }
    // Results may come in several batches before the complete event, so the handler's calls share
    // one list. A failed query still delivers what was collected up to then.
    auto results = std::make_shared<std::vector<UnboundAnchor>>();
    requests.Track(id, [this, id, maxCount, results,
                        completion = std::move(completion)](const XrEventDataBuffer& event) {
        if (event.type == XR_TYPE_EVENT_DATA_SPACE_QUERY_RESULTS_AVAILABLE_FB) {
            CollectResults(id, maxCount, *results);
            return false;
        }
        const auto* complete =
            EventAs<XrEventDataSpaceQueryCompleteFB>(event, XR_TYPE_EVENT_DATA_SPACE_QUERY_COMPLETE_FB);
        if (complete == nullptr) {
            return false;
        }
        if (complete->result != XR_SUCCESS) {
            Log::Error("The spatial anchor query failed: " + Describe(complete->result));
        }
        Complete([completion, found = *results] {
            if (completion) {
                completion(found);
            }
        });
        return true;
    });
    return true;
}

// Uses OpenXR's two-call pattern: a capacity of 0 asks for the count, the second call fills the
// array. The spaces it returns are this service's to destroy, so each one is either kept in
// `found` or destroyed in the loop.
void OpenXrAnchorService::CollectResults(XrAsyncRequestIdFB id, std::size_t maxCount,
                                         std::vector<UnboundAnchor>& results) {
    XrSpaceQueryResultsFB query{XR_TYPE_SPACE_QUERY_RESULTS_FB, nullptr, 0, 0, nullptr};
    if (XR_FAILED(fb.retrieveSpaceQueryResults(context.session, id, &query)) ||
        query.resultCountOutput == 0) {
        return;
    }
    std::vector<XrSpaceQueryResultFB> spaces(query.resultCountOutput);
    query.resultCapacityInput = static_cast<uint32_t>(spaces.size());
    query.results = spaces.data();
    const XrResult result = fb.retrieveSpaceQueryResults(context.session, id, &query);
    if (XR_FAILED(result)) {
        Log::Error("Cannot read the spatial anchor query's results: " + Describe(result));
        return;
    }
    for (const auto& each : spaces) {
        const Uuid uuid = FromXr(each.uuid);
        const bool listed = std::any_of(results.begin(), results.end(), [&](const UnboundAnchor& anchor) {
            return anchor.GetUuid() == uuid;
        });
        // The limit holds across batches: with maxCount 3 and two anchors listed, a batch of three
        // new ones adds the first and destroys the other two. A UUID already listed, or held by a
        // handle here, is dropped as well.
        if (results.size() >= maxCount || listed || IsBoundHere(uuid)) {
            xrDestroySpace(each.space);
            continue;
        }
        // Ids count up and are not reused, so an UnboundAnchor from an earlier load still leads to
        // its own entry after the same UUID is loaded again.
        const std::uint64_t foundId = ++lastFoundId;
        found[foundId] = {uuid, each.space, false, false};
        results.emplace_back(foundId, uuid);
    }
}

// Turns on the locatable component, which lets GetPose ask where the anchor is. Results known at
// once and those that come by event both end in `finish`, so the completion is deferred in either
// case.
void OpenXrAnchorService::Localize(const UnboundAnchor& anchor, float timeoutSeconds,
                                   LocalizeCompletion completion) {
    auto finish = [this, anchor, completion = std::move(completion)](bool success) {
        // Looked up anew because this may run long after the call. The flag is set ahead of the
        // queued completion, so the completion can already use GetPose.
        const auto entry = found.find(anchor.GetId());
        if (success && entry != found.end()) {
            entry->second.localized = true;
        }
        Complete([anchor, completion, success] {
            if (completion) {
                completion(anchor, success);
            }
        });
    };
    const auto entry = found.find(anchor.GetId());
    if (entry == found.end() || entry->second.uuid != anchor.GetUuid()) {
        Log::Error("Cannot localise spatial anchor " + UuidText(anchor.GetUuid()) + ": it was not loaded");
        finish(false);
        return;
    }
    const XrSpaceComponentStatusSetInfoFB info{XR_TYPE_SPACE_COMPONENT_STATUS_SET_INFO_FB, nullptr,
                                               XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB, XR_TRUE,
                                               TimeoutOf(timeoutSeconds)};
    XrAsyncRequestIdFB id = 0;
    const XrResult result = fb.setSpaceComponentStatus(entry->second.space, &info, &id);
    // Already set counts as success and brings no event to wait for; other errors are logged and
    // reported as failure.
    if (result == XR_ERROR_SPACE_COMPONENT_STATUS_ALREADY_SET_FB || XR_FAILED(result)) {
        if (XR_FAILED(result) && result != XR_ERROR_SPACE_COMPONENT_STATUS_ALREADY_SET_FB) {
            Log::Error("Cannot localise spatial anchor " + UuidText(anchor.GetUuid()) + ": " +
                       Describe(result));
        }
        finish(result == XR_ERROR_SPACE_COMPONENT_STATUS_ALREADY_SET_FB);
        return;
    }
    requests.Track(
        id, [this, uuid = anchor.GetUuid(), finish = std::move(finish)](const XrEventDataBuffer& event) {
            const auto* set = EventAs<XrEventDataSpaceSetStatusCompleteFB>(
                event, XR_TYPE_EVENT_DATA_SPACE_SET_STATUS_COMPLETE_FB);
            if (set == nullptr) {
                return false;
            }
            if (set->result != XR_SUCCESS) {
                Log::Error("The runtime could not localise spatial anchor " + UuidText(uuid) + ": " +
                           Describe(set->result));
            }
            // The result alone is not enough: the event must also report the component as enabled.
            finish(set->result == XR_SUCCESS && set->enabled == XR_TRUE);
            return true;
        });
}

// Gives none until Localize has succeeded, and also whenever position or orientation is not valid
// at the frame's display time, so a caller may have to ask again in a later frame.
std::optional<AnchorPose> OpenXrAnchorService::GetPose(const UnboundAnchor& anchor) const {
    const auto entry = found.find(anchor.GetId());
    if (entry == found.end() || entry->second.uuid != anchor.GetUuid() || !entry->second.localized) {
        return std::nullopt;
    }
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION, nullptr, 0, {}};
    constexpr XrSpaceLocationFlags TRACKED =
        XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
    if (XR_FAILED(
            xrLocateSpace(entry->second.space, context.baseSpace, context.predictedDisplayTime, &location)) ||
        (location.locationFlags & TRACKED) != TRACKED) {
        return std::nullopt;
    }
    const Pose pose = FromXr(location.pose);
    return AnchorPose{pose.position, pose.rotation};
}

// Hands a loaded anchor to a handle. The entry stays in `found`, marked as bound, so a second
// attempt is reported to CanBind as already bound. If the handle's own creation is still under
// way, OnCreated will find it no longer pending and discard the new space.
bool OpenXrAnchorService::Bind(const UnboundAnchor& anchor, SpatialAnchor& handle) {
    const auto entry = found.find(anchor.GetId());
    const bool loaded = entry != found.end() && entry->second.uuid == anchor.GetUuid();
    // `loaded` guards the access to `entry`, which may be the end iterator.
    if (!CanBind(anchor, handle, loaded, loaded && (entry->second.bound || IsBoundHere(anchor.GetUuid())))) {
        return false;
    }
    entry->second.bound = true;
    // Makes a record if the handle has none. From here on the record and the entry hold the same
    // XrSpace, and the record is the one through which it gets destroyed.
    HandleRecord& record = records[&handle];
    record.space = entry->second.space;
    record.failed = false;
    MarkCreated(handle, anchor.GetUuid(), SpatialAnchor::State::bound, entry->second.localized);
    // Steps that waited for the new anchor now act on the bound one.
    const auto waiting = std::exchange(record.waiting, {});
    for (const auto& step : waiting) {
        step();
    }
    return true;
}

// Runs what was queued in an earlier frame, in the order of queueing: an entry stamped 10 stays
// while the frame count is 10 and runs at 11.
void OpenXrAnchorService::DeliverCompletions() {
    const std::int64_t frame = scene.GetFrameCount();
    std::vector<Completion> due;
    std::vector<Completion> later;
    for (auto& completion : completions) {
        (completion.frame < frame ? due : later).push_back(std::move(completion));
    }
    // Must happen before the callbacks run, because they may start requests that call Complete.
    // Such entries then join this list and wait for a later frame; assigned afterwards, it would
    // overwrite them.
    completions = std::move(later);
    for (auto& completion : due) {
        completion.run();
    }
}

void OpenXrAnchorService::OnHandleReleased(SpatialAnchor& anchor) {
    const auto record = records.find(&anchor);
    if (record == records.end()) {
        return;
    }
    // The stored anchor stays in storage; only this application's hold on it ends.
    if (record->second.space != XR_NULL_HANDLE) {
        xrDestroySpace(record->second.space);
    }
    // The entry of a bound anchor holds the same space, which is destroyed by now. Clearing the
    // space and `localized` keeps GetPose from using it, while `bound` stays set.
    for (auto& [id, each] : found) {
        if (each.space == record->second.space) {
            each.space = XR_NULL_HANDLE;
            each.localized = false;
        }
    }
    // Moved out because the erase destroys the record together with its list.
    const auto waiting = std::exchange(record->second.waiting, {});
    records.erase(record);
    // Steps that waited for this anchor now fail.
    for (const auto& step : waiting) {
        step();
    }
}

// The frame stamp keeps a callback from running inside the call that queued it, even when the
// outcome is known at once.
void OpenXrAnchorService::Complete(std::function<void()> run) {
    completions.push_back({scene.GetFrameCount(), std::move(run)});
}

// Covers anchors created here as well as bound ones, since both keep their space in `records`. A
// record without a space, such as one whose creation is pending or has failed, does not count.
bool OpenXrAnchorService::IsBoundHere(const Uuid& uuid) const {
    return std::any_of(records.begin(), records.end(), [&](const auto& entry) {
        const SpatialAnchor* anchor = entry.first;
        return entry.second.space != XR_NULL_HANDLE && anchor->IsCreated() && anchor->GetUuid() == uuid;
    });
}

std::string OpenXrAnchorService::Describe(XrResult result) const {
    return ResultText(context.instance, result);
}

std::unique_ptr<AnchorService> MakeOpenXrAnchorService(OpenXrContext& context, const Scene& scene,
                                                       const std::filesystem::path& dataDirectory) {
    // Decided from the enabled extensions alone. The headset service takes no dataDirectory
    // because the runtime stores the anchors itself.
    if (OpenXrAnchorService::IsSupported(context)) {
        Log::Info("Spatial anchors: the headset's anchor storage");
        return std::make_unique<OpenXrAnchorService>(context, scene);
    }
    // The base space is fixed to the room (stage), so room and world coincide.
    Log::Info("Spatial anchors: the headset has none; the local anchor store is used");
    return std::make_unique<LocalAnchorService>(scene, dataDirectory, TrackingOrigin{});
}

}  // namespace platform
