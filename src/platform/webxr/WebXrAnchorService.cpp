/*
 * Keeps scene-side anchor handles in step with the anchors a WebXR page makes, restores and
 * deletes. Requests go out through the page's functions and their answers come back later through
 * the On... methods, matched by numeric id or by persistent handle. Anchors being made and anchors
 * being restored draw ids from one counter, so an answer's id tells which kind it belongs to.
 * Callers' completions are never run inside the request itself: they queue up in one list, which
 * DeliverCompletions empties before it asks the page to make handles that are still waiting.
 */
#include "platform/webxr/WebXrAnchorService.h"

#include <algorithm>
#include <utility>

#include "platform/scene/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/webxr/WebXrPose.h"

namespace platform {
namespace {

/// The id a record gets when no browser anchor is ever asked for (an injected create fault).
constexpr std::uint64_t NEVER = ~std::uint64_t{0};

bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

WebXrAnchorService::WebXrAnchorService(const Scene& scene, WebXrAnchorPage page)
    : scene(scene), page(std::move(page)) {}

SpatialAnchor& WebXrAnchorService::CreateAnchor(Node& node) {
    SpatialAnchor& handle = AttachHandle(node);
    // Id 0 means the page has not been asked yet. The current frame number is kept so that
    // MakePendingHandles leaves this handle alone until a later frame.
    records[&handle] = HandleRecord{Handle<SpatialAnchor>(handle), 0, scene.GetFrameCount(), false};
    return handle;
}

void WebXrAnchorService::MakePendingHandles() {
    for (auto& [anchor, record] : records) {
        SpatialAnchor* live = LiveHandle(record.handle);
        // A handle attached in frame 10 is passed over while the count is still 10 and asked for
        // at 11, with the pose its node has by then. A non-zero id means it was already asked for
        // or bound to a stored anchor.
        if (live == nullptr || record.id != 0 || live->GetState() != SpatialAnchor::State::pending ||
            record.frame >= scene.GetFrameCount()) {
            continue;
        }
        if (faults.create != AnchorFaults::Mode::none) {
            // Being non-zero, this id keeps later passes from retrying the handle and logging the
            // error every frame.
            record.id = NEVER;
            Log::Error("Cannot create a spatial anchor: the anchor service failed");
            continue;
        }
        // Counting up before use makes the first id 1, which leaves 0 free to mean "not asked".
        record.id = ++lastId;
        const Node& node = live->GetNode();
        page.create(record.id, ToWebXr(Pose{node.GetPosition(), node.GetRotation()}));
    }
}

// Searches every record, since they are keyed by handle and not by id. The out parameter is
// written only on a match, so it must be set beforehand. Null means that no record has this id or
// that its handle is gone.
SpatialAnchor* WebXrAnchorService::RecordOf(std::uint64_t id, HandleRecord** found) {
    for (auto& [anchor, record] : records) {
        if (record.id == id) {
            *found = &record;
            return LiveHandle(record.handle);
        }
    }
    return nullptr;
}

void WebXrAnchorService::OnAnchorMade(std::uint64_t id, const std::string& persistentHandle) {
    const std::optional<Uuid> uuid = Uuid::Parse(persistentHandle);
    // Ids given out by LoadUnbound are looked up first: for them this is the answer to a restore,
    // not to a create.
    if (const auto restored = found.find(id); restored != found.end()) {
        FoundAnchor& anchor = restored->second;
        // An empty or unparsable handle means the restore failed. The entry stays, so Localize can
        // be tried again.
        anchor.localized = uuid.has_value();
        if (anchor.localizing) {
            due.push_back([completion = std::move(anchor.localizing),
                           unbound = UnboundAnchor(id, anchor.uuid),
                           success = anchor.localized] { completion(unbound, success); });
            // A moved-from std::function has an unspecified value, so it is cleared explicitly.
            // Otherwise a further answer for this id could queue the completion again.
            anchor.localizing = nullptr;
        }
        return;
    }
    HandleRecord* record = nullptr;
    SpatialAnchor* handle = RecordOf(id, &record);
    if (!uuid.has_value()) {
        Log::Error(persistentHandle.empty() ? "Cannot create a spatial anchor: the browser made none"
                                            : "Cannot create a spatial anchor: the browser's handle \"" +
                                                  persistentHandle + "\" is not a UUID");
        // The record keeps its non-zero id, so a failed anchor is not asked for a second time.
        return;
    }
    if (handle == nullptr) {
        // The handle went before the browser answered: nothing may stay stored for it.
        page.release(id);
        page.erase(persistentHandle);
        return;
    }
    MarkCreated(*handle, *uuid, SpatialAnchor::State::created, true);
}

void WebXrAnchorService::OnAnchorPose(std::uint64_t id, const WebXrPoseData& pose) {
    const Pose world = FromWebXr(pose);
    poses[id] = AnchorPose{world.position, world.rotation};
}

// Makes no call to the page, because the browser stored the anchor when it gave the persistent
// handle. Saving only sets the flag that stops OnHandleReleased from deleting it. The result is
// settled here, but the handle is looked up again at delivery, since it may be gone by then.
void WebXrAnchorService::Save(SpatialAnchor& anchor, AnchorCompletion completion) {
    const Handle<SpatialAnchor> handle(anchor);
    const Uuid uuid = anchor.GetUuid();
    const auto record = records.find(&anchor);
    const bool made = Owns(anchor) && anchor.IsCreated() && record != records.end();
    const bool fails = faults.save != AnchorFaults::Mode::none;
    if (made && !fails) {
        record->second.saved = true;  // the browser keeps it under its persistent handle already
    } else {
        Log::Error("Cannot save spatial anchor " + UuidText(uuid) +
                   (made ? ": the anchor service failed" : ": it is not an anchor"));
    }
    due.push_back([handle, uuid, completion = std::move(completion), success = made && !fails] {
        completion(LiveHandle(handle), uuid, success);
    });
}

void WebXrAnchorService::Erase(SpatialAnchor& anchor, AnchorCompletion completion) {
    const Handle<SpatialAnchor> handle(anchor);
    const Uuid uuid = anchor.GetUuid();
    if (faults.erase != AnchorFaults::Mode::none || !Owns(anchor)) {
        Log::Error("Cannot erase spatial anchor " + UuidText(uuid) + ": the anchor service failed");
        due.push_back([handle, uuid, completion = std::move(completion)] {
            completion(LiveHandle(handle), uuid, false);
        });
        return;
    }
    if (const auto record = records.find(&anchor); record != records.end()) {
        // Cleared before the outcome is known, so releasing a created anchor after this asks the
        // page to erase it even if this erase fails.
        record->second.saved = false;
    }
    const std::string text = uuid.ToString();
    if (uuid.IsNil() || !Contains(page.persistentHandles(), text)) {
        // Erasing what is not stored succeeds.
        due.push_back([handle, uuid, completion = std::move(completion)] {
            completion(LiveHandle(handle), uuid, true);
        });
        return;
    }
    // Registered before the page is asked, so the answer finds it. Erases of the same UUID share
    // one list and are all completed by the first answer. The wrapper ignores the null anchor and
    // empty UUID that OnAnchorDeleted passes and uses its own captured ones.
    erasing[text].push_back(
        [handle, uuid, completion = std::move(completion)](SpatialAnchor*, const Uuid&, bool ok) {
            completion(LiveHandle(handle), uuid, ok);
        });
    page.erase(text);
}

void WebXrAnchorService::OnAnchorDeleted(const std::string& persistentHandle, bool success) {
    const auto waiting = erasing.find(persistentHandle);
    // Erases sent by OnAnchorMade and OnHandleReleased register no completion, so an answer
    // without a waiter is normal.
    if (waiting == erasing.end()) {
        return;
    }
    for (AnchorCompletion& completion : waiting->second) {
        due.push_back(
            [completion = std::move(completion), success] { completion(nullptr, Uuid(), success); });
    }
    erasing.erase(waiting);
}

bool WebXrAnchorService::LoadUnbound(const std::vector<Uuid>& uuids, std::size_t maxCount,
                                     float /*timeoutSeconds*/, LoadUnboundCompletion completion) {
    // Only this fault refuses the request, and then the completion is never called. Any other load
    // or find fault accepts it and delivers an empty list.
    if (faults.load == AnchorFaults::Mode::fail) {
        Log::Error("Cannot load spatial anchors: the anchor service refused the request");
        return false;
    }
    std::vector<UnboundAnchor> anchors;
    if (faults.find == AnchorFaults::Mode::none && faults.load == AnchorFaults::Mode::none) {
        const std::vector<std::string> stored = page.persistentHandles();
        for (const Uuid& uuid : uuids) {
            const bool boundHere = std::any_of(records.begin(), records.end(), [&uuid](const auto& entry) {
                const SpatialAnchor* live = LiveHandle(entry.second.handle);
                return live != nullptr && live->IsCreated() && live->GetUuid() == uuid;
            });
            // Results follow the order of the request: with a limit of 2 and five stored UUIDs,
            // the first two are returned. UUIDs that a live handle already holds, or that the
            // browser does not keep, are left out and do not count towards the limit.
            if (anchors.size() < maxCount && !boundHere && Contains(stored, uuid.ToString())) {
                const std::uint64_t id = ++lastId;
                found[id] = FoundAnchor{uuid, id, false, false, nullptr};
                anchors.emplace_back(id, uuid);
            }
        }
    }
    due.push_back([completion = std::move(completion), anchors] { completion(anchors); });
    return true;
}

void WebXrAnchorService::Localize(const UnboundAnchor& anchor, float /*timeoutSeconds*/,
                                  LocalizeCompletion completion) {
    const auto entry = found.find(anchor.GetId());
    if (entry == found.end() || faults.localize != AnchorFaults::Mode::none) {
        due.push_back([completion = std::move(completion), anchor] { completion(anchor, false); });
        return;
    }
    // Already restored, so the page is not asked again.
    if (entry->second.localized) {
        due.push_back([completion = std::move(completion), anchor] { completion(anchor, true); });
        return;
    }
    entry->second.localizing = std::move(completion);
    page.restore(entry->first, entry->second.uuid.ToString());
}

std::optional<AnchorPose> WebXrAnchorService::GetPose(const UnboundAnchor& anchor) const {
    const auto entry = found.find(anchor.GetId());
    // The restore's answer and the first pose report arrive separately, so both are needed before
    // there is a pose to return.
    if (entry == found.end() || !entry->second.localized) {
        return std::nullopt;
    }
    const auto pose = poses.find(entry->first);
    if (pose == poses.end()) {
        return std::nullopt;
    }
    return pose->second;
}

bool WebXrAnchorService::Bind(const UnboundAnchor& anchor, SpatialAnchor& handle) {
    const auto entry = found.find(anchor.GetId());
    // The bound flag is read only if the entry exists. The code below dereferences the entry, so
    // CanBind has to refuse when its third argument is false.
    if (!CanBind(anchor, handle, entry != found.end(), entry != found.end() && entry->second.bound)) {
        return false;
    }
    entry->second.bound = true;
    HandleRecord& record = records[&handle];
    // Taking over the restored anchor's id keeps MakePendingHandles from asking the page for a new
    // anchor for this handle.
    record.id = entry->first;
    record.saved = true;
    MarkCreated(handle, entry->second.uuid, SpatialAnchor::State::bound, entry->second.localized);
    return true;
}

void WebXrAnchorService::DeliverCompletions() {
    std::vector<std::function<void()>> now;
    // Completions may call back into the service and queue more work. Swapping the list out first
    // keeps this loop's iterators valid and leaves the new entries for the next delivery.
    now.swap(due);
    for (const std::function<void()>& completion : now) {
        completion();
    }
    MakePendingHandles();
}

void WebXrAnchorService::OnHandleReleased(SpatialAnchor& anchor) {
    const auto record = records.find(&anchor);
    if (record == records.end()) {
        return;
    }
    // With 0 or NEVER the page was never asked for an anchor, so there is nothing to release. If a
    // create is still unanswered, the record goes now and OnAnchorMade deletes the anchor when it
    // arrives.
    if (record->second.id != 0 && record->second.id != NEVER) {
        page.release(record->second.id);
        // A made anchor that was never saved leaves nothing in the browser's store.
        if (anchor.GetState() == SpatialAnchor::State::created && !record->second.saved) {
            page.erase(anchor.GetUuid().ToString());
        }
    }
    records.erase(record);
}

}  // namespace platform
