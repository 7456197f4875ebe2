/*
 * Turns anchor requests into closures that run in a later frame, and keeps saved anchors in a JSON
 * file. Each queued call settles its injected failure at once, captures a Handle instead of a
 * pointer, and goes through Enqueue; DeliverCompletions later runs what is due. One map, keyed by
 * handle address, holds the room pose of each handle; another, keyed by the id LoadUnbound hands
 * out, holds found anchors for Localize, GetPose and Bind. Changes to the file pass through
 * ChangeStore. Poses stay in room coordinates and are converted at the edges, in CreateAnchor and
 * GetPose.
 */
#include "platform/anchors/LocalAnchorService.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/scene/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/Json.h"
#include "platform/storage/StorageError.h"

namespace platform {
namespace {

/// Clears a flag when the scope ends, also by an exception from a completion.
class FlagScope {
public:
    // Holds a reference, so the flag must outlive the scope. Copying is deleted because the
    // destructor of a copy would clear the flag while the first scope still runs.
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
};

}  // namespace

// The scene is kept by reference for its frame count and clock, so it must outlive the service;
// the directory and the origin are the service's own.
LocalAnchorService::LocalAnchorService(const Scene& scene, std::filesystem::path dataDirectory,
                                       TrackingOrigin origin)
    : scene(scene), dataDirectory(std::move(dataDirectory)), origin(origin) {}

SpatialAnchor& LocalAnchorService::CreateAnchor(Node& node) {
    SpatialAnchor& anchor = AttachHandle(node);
    // The pose is taken now, not when the request runs, so moving the node before the next frame
    // does not shift the anchor. While the handle is pending, this record does not count as bound
    // in IsBoundHere.
    records[&anchor] = {Handle<SpatialAnchor>(anchor),
                        origin.WorldToRoom({node.GetPosition(), node.GetRotation()})};
    const Outcome outcome = TakeFailure(AnchorFailure::create, faults.create);
    Enqueue(outcome, [this, outcome, handle = Handle<SpatialAnchor>(anchor)] {
        SpatialAnchor* made = handle.Get();
        // Bound or released in the meantime: no new anchor.
        if (made == nullptr || !Owns(*made) || made->GetState() != SpatialAnchor::State::pending) {
            return;
        }
        // An injected failure leaves the handle pending with its record in place; a later Save
        // then finds it not created and fails with "the anchor was never made".
        if (outcome != Outcome::normal) {
            Log::Error("Cannot create a spatial anchor: the anchor service failed");
            return;
        }
        // The pose came from the node itself, so the new anchor counts as localised without a
        // Localize call.
        MarkCreated(*made, Uuid::Generate(), SpatialAnchor::State::created, true);
    });
    return anchor;
}

void LocalAnchorService::Save(SpatialAnchor& anchor, AnchorCompletion completion) {
    const Outcome outcome = TakeFailure(AnchorFailure::save, faults.save);
    // The UUID at the call is a fallback for a handle that is gone when the request runs. A live
    // handle is asked again: with CreateAnchor and Save both called in frame 10, the UUID is still
    // nil here, but in frame 11 the creation runs first and the save sees the new UUID.
    Enqueue(outcome, [this, outcome, handle = Handle<SpatialAnchor>(anchor), uuidAtCall = anchor.GetUuid(),
                      completion = std::move(completion)] {
        SpatialAnchor* target = LiveHandle(handle);
        const Uuid uuid = target != nullptr ? target->GetUuid() : uuidAtCall;
        // Also clears the reason left by an earlier request, since a normal outcome gives an empty
        // text.
        SetFailureReason(FaultReason(outcome));
        bool success = false;
        if (outcome == Outcome::normal) {
            const auto record = target != nullptr ? records.find(target) : records.end();
            // A dead handle yields records.end(), so the first test ends the condition before
            // `target` is dereferenced.
            if (record == records.end() || !Owns(*target) || !target->IsCreated()) {
                SetFailureReason("the anchor was never made");
                Log::Error("Cannot save spatial anchor " + UuidText(uuid) +
                           ": its handle stands for no anchor");
            } else {
                // This is the pose recorded at creation or binding; moving the node since then
                // does not change what is saved.
                const AnchorPose pose = record->second.roomPose;
                success = ChangeStore("save", uuid, [&](std::vector<StoredAnchor>& stored) {
                    const auto same =
                        std::find_if(stored.begin(), stored.end(),
                                     [&](const StoredAnchor& each) { return each.uuid == uuid; });
                    if (same != stored.end()) {
                        same->roomPose = pose;
                    } else {
                        stored.push_back({uuid, pose});
                    }
                    // Reports a change even if the pose is the same, so a successful save has
                    // always written the file.
                    return true;
                });
            }
        }
        if (completion) {
            completion(target, uuid, success);
        }
    });
}

void LocalAnchorService::Erase(SpatialAnchor& anchor, AnchorCompletion completion) {
    const Outcome outcome = TakeFailure(AnchorFailure::erase, faults.erase);
    Enqueue(outcome, [this, outcome, handle = Handle<SpatialAnchor>(anchor), uuidAtCall = anchor.GetUuid(),
                      completion = std::move(completion)] {
        SpatialAnchor* target = LiveHandle(handle);
        const Uuid uuid = target != nullptr ? target->GetUuid() : uuidAtCall;
        SetFailureReason(FaultReason(outcome));
        bool success = false;
        if (outcome == Outcome::normal) {
            // Erasing needs just the UUID, so no record is looked up. The handle and its record
            // stay as they are, and a later Save can store the anchor again.
            if (target == nullptr || !Owns(*target) || !target->IsCreated()) {
                SetFailureReason("the anchor was never made");
                Log::Error("Cannot erase spatial anchor " + UuidText(uuid) +
                           ": its handle stands for no anchor");
            } else {
                success = ChangeStore("erase", uuid, [&](std::vector<StoredAnchor>& stored) {
                    // False when nothing matched: ChangeStore then skips the write but still
                    // returns true, which is how erasing an anchor that is not stored succeeds.
                    return std::erase_if(stored,
                                         [&](const StoredAnchor& each) { return each.uuid == uuid; }) > 0;
                });
            }
        }
        if (completion) {
            completion(target, uuid, success);
        }
    });
}

// Runs at once instead of being queued. `unused` is called while the data folder is locked; if it
// throws a std::exception, ChangeStore catches it and the file stays unchanged.
std::optional<std::size_t> LocalAnchorService::RemoveStored(const std::function<bool(const Uuid&)>& unused) {
    SetFailureReason({});
    std::size_t removed = 0;
    // The nil UUID makes ChangeStore word its log message for several anchors instead of one.
    const bool done = ChangeStore("remove", Uuid{}, [&](std::vector<StoredAnchor>& stored) {
        removed = std::erase_if(stored, [&](const StoredAnchor& each) { return unused(each.uuid); });
        return removed > 0;
    });
    // A count of 0 means the store was read and nothing matched; a failed write drops the count,
    // because those anchors are still in the file.
    return done ? std::optional<std::size_t>(removed) : std::nullopt;
}

bool LocalAnchorService::LoadUnbound(const std::vector<Uuid>& uuids, std::size_t maxCount,
                                     float /*timeoutSeconds*/, LoadUnboundCompletion completion) {
    // The local store answers in the next frame, well within any time-out.
    const Outcome request = TakeFailure(AnchorFailure::requestRefused, faults.load);
    if (request == Outcome::fail) {
        return false;
    }
    if (uuids.empty() || maxCount == 0) {
        Log::Error("Refused spatial anchor request: it asks for no anchors");
        return false;
    }
    // A time-out set for the load does not refuse the request: it is accepted and completes late
    // with no anchors. A failure queued for notFound is not used up in that case.
    const Outcome search =
        request == Outcome::timeOut ? Outcome::timeOut : TakeFailure(AnchorFailure::notFound, faults.find);
    const bool notFound = search != Outcome::normal;
    Enqueue(search, [this, notFound, uuids, maxCount, completion = std::move(completion)] {
        std::vector<UnboundAnchor> result;
        std::vector<StoredAnchor> stored;
        if (!notFound) {
            try {
                // If reading throws, `stored` stays empty and the request still completes, with no
                // anchors.
                stored = ReadStore();
            } catch (const std::exception& error) {
                Log::Error(std::string("Cannot load spatial anchors: ") + error.what());
            }
        }
        for (const Uuid& uuid : uuids) {
            // The limit counts anchors found, not UUIDs asked for: with A, B and C requested, B
            // not stored and a limit of 2, the result is A and C.
            if (result.size() >= maxCount) {
                break;
            }
            // A UUID requested twice gives one result.
            const bool listed = std::any_of(result.begin(), result.end(), [&](const UnboundAnchor& each) {
                return each.GetUuid() == uuid;
            });
            const auto match = std::find_if(stored.begin(), stored.end(),
                                            [&](const StoredAnchor& each) { return each.uuid == uuid; });
            if (listed || match == stored.end() || IsBoundHere(uuid)) {
                continue;
            }
            // Ids start at 1 and are not reused, so loading the same anchor again makes a separate
            // entry that must be localised anew. The pose is copied, so later changes to the store
            // do not reach it.
            const std::uint64_t id = ++lastFoundId;
            found[id] = {uuid, match->roomPose};
            result.emplace_back(id, uuid);
        }
        if (completion) {
            completion(result);
        }
    });
    return true;
}

void LocalAnchorService::Localize(const UnboundAnchor& anchor, float /*timeoutSeconds*/,
                                  LocalizeCompletion completion) {
    const Outcome outcome = TakeFailure(AnchorFailure::localization, faults.localize);
    const bool fail = outcome != Outcome::normal;
    Enqueue(outcome, [this, fail, anchor, completion = std::move(completion)] {
        const auto entry = found.find(anchor.GetId());
        // Both id and UUID must match: every instance counts its ids from 1, so an anchor found by
        // another instance could carry the same id for a different UUID.
        const bool known = entry != found.end() && entry->second.uuid == anchor.GetUuid();
        if (!known) {
            Log::Error("Cannot localise spatial anchor " + UuidText(anchor.GetUuid()) +
                       ": it was not loaded");
        }
        // Nothing is searched for in the room: a loaded anchor is localised unless a fault was
        // injected. A failure leaves an earlier success in place. Requiring `known` also keeps the
        // end iterator from being dereferenced.
        const bool success = !fail && known;
        if (success) {
            entry->second.localized = true;
        }
        if (completion) {
            completion(anchor, success);
        }
    });
}

std::optional<AnchorPose> LocalAnchorService::GetPose(const UnboundAnchor& anchor) const {
    const auto entry = found.find(anchor.GetId());
    if (entry == found.end() || entry->second.uuid != anchor.GetUuid() || !entry->second.localized) {
        return std::nullopt;
    }
    // Uses this instance's origin, so an anchor saved under another origin gets different world
    // coordinates but the same place in the room.
    return origin.RoomToWorld(entry->second.roomPose);
}

bool LocalAnchorService::Bind(const UnboundAnchor& anchor, SpatialAnchor& handle) {
    const auto entry = found.find(anchor.GetId());
    const bool loaded = entry != found.end() && entry->second.uuid == anchor.GetUuid();
    // `loaded` is tested first because `entry` may be the end iterator. IsBoundHere catches an
    // anchor that was loaded twice and bound through its other id, where this entry's own flag is
    // still false.
    if (!CanBind(anchor, handle, loaded, loaded && (entry->second.bound || IsBoundHere(anchor.GetUuid())))) {
        return false;
    }
    // Stays set after the handle is released; to bind the anchor again, load it again and use the
    // new id.
    entry->second.bound = true;
    // Replaces the node pose recorded by CreateAnchor, so a later Save writes the anchor's stored
    // pose back and not the node's.
    records[&handle] = {Handle<SpatialAnchor>(handle), entry->second.roomPose};
    // The state is no longer pending, so the queued creation request will do nothing. The
    // localised flag is copied as it is now, so Localize has to complete before Bind for the
    // handle to count as localised.
    MarkCreated(handle, anchor.GetUuid(), SpatialAnchor::State::bound, entry->second.localized);
    return true;
}

void LocalAnchorService::DeliverCompletions() {
    // A completion that calls this again returns here, so requests are not run nested inside one
    // another.
    if (delivering) {
        return;
    }
    const FlagScope scope(delivering);
    // Requests made in this frame, also by the completions below, wait for the next one.
    const std::int64_t frame = scene.GetFrameCount();
    std::vector<Request> due;
    std::vector<Request> later;
    for (auto& request : requests) {
        // Both conditions must hold. A normal request from frame 10 runs in frame 11; one made at
        // 2.0 s with a 5 s time-out waits for the first later frame at or after 7.0 s.
        const bool ready = request.frame < frame && scene.GetTimePrecise() >= request.notBefore;
        (ready ? due : later).push_back(std::move(request));
    }
    // The queue is put back before any request runs, so completions can add to `requests` without
    // disturbing the loop over `due`. Both lists keep the order in which requests were made.
    requests = std::move(later);
    for (auto& request : due) {
        request.run();
    }
}

void LocalAnchorService::FailNext(AnchorFailure failure) {
    ++failuresDue.at(static_cast<std::size_t>(failure));
}

// Opens and parses the file on each call, so it shows what is stored now, not what the handles
// hold.
std::optional<AnchorPose> LocalAnchorService::GetStoredRoomPose(const Uuid& uuid) const {
    try {
        for (const auto& each : ReadStore()) {
            if (each.uuid == uuid) {
                return each.roomPose;
            }
        }
    } catch (const std::exception& error) {
        Log::Error(std::string("Cannot read spatial anchors: ") + error.what());
    }
    return std::nullopt;
}

// The key is just an address, which a later handle may reuse, so the entry must go when the handle
// is released.
void LocalAnchorService::OnHandleReleased(SpatialAnchor& anchor) {
    records.erase(&anchor);
}

void LocalAnchorService::Enqueue(Outcome outcome, std::function<void()> run) {
    // Only a time-out is delayed; a plain failure arrives as early as a success would. A negative
    // setting counts as 0.
    const double delay = outcome == Outcome::timeOut ? std::max(0.0F, faults.timeOutSeconds) : 0.0F;
    requests.push_back({scene.GetFrameCount(), scene.GetTimePrecise() + delay, std::move(run)});
}

// Failures from FailNext come first and are used up one by one: after two calls, the next two
// requests of that kind fail, and the third follows `mode` again.
LocalAnchorService::Outcome LocalAnchorService::TakeFailure(AnchorFailure failure, AnchorFaults::Mode mode) {
    int& due = failuresDue.at(static_cast<std::size_t>(failure));
    if (due > 0) {
        --due;
        return Outcome::fail;
    }
    switch (mode) {
        case AnchorFaults::Mode::none:
            return Outcome::normal;
        case AnchorFaults::Mode::fail:
            return Outcome::fail;
        case AnchorFaults::Mode::timeOut:
            return Outcome::timeOut;
    }
    return Outcome::normal;
}

// Counts created handles as well as bound ones, so LoadUnbound does not offer an anchor that was
// made and saved in this same run while its handle lives.
bool LocalAnchorService::IsBoundHere(const Uuid& uuid) const {
    return std::any_of(records.begin(), records.end(), [&](const auto& entry) {
        const SpatialAnchor* anchor = entry.second.handle.Get();
        return anchor != nullptr && anchor->IsCreated() && anchor->GetUuid() == uuid;
    });
}

std::vector<StoredAnchor> LocalAnchorService::ReadStore() const {
    // A missing file is an empty store, not an error; the first save creates it.
    if (!FileStore::Exists(dataDirectory, STORE_FILE_NAME)) {
        return {};
    }
    const std::string where = (dataDirectory / STORE_FILE_NAME).string();
    return AnchorStoreFile::Parse(
        FileStore::ReadAll(dataDirectory, STORE_FILE_NAME, AnchorStoreFile::MAX_FILE_BYTES), where);
}

void LocalAnchorService::WriteStore(const std::vector<StoredAnchor>& anchors) const {
    const std::string where = (dataDirectory / STORE_FILE_NAME).string();
    // Never write a store that reading would refuse: every other room would become unloadable.
    if (anchors.size() > AnchorStoreFile::MAX_ANCHORS) {
        throw StorageError("Cannot write " + where + ": it would hold " + std::to_string(anchors.size()) +
                           " anchors, more than the " + std::to_string(AnchorStoreFile::MAX_ANCHORS) +
                           " it may hold");
    }
    const std::string text = AnchorStoreFile::Write(anchors);
    if (text.size() > AnchorStoreFile::MAX_FILE_BYTES) {
        throw StorageError("Cannot write " + where + ": it would be " + std::to_string(text.size()) +
                           " bytes, more than the " + std::to_string(AnchorStoreFile::MAX_FILE_BYTES) +
                           " it may be");
    }
    // Catches values that Write can put into text but Parse refuses, such as a rotation of zero.
    // It runs before the file is touched, so the previous store survives a failure.
    try {
        static_cast<void>(AnchorStoreFile::Parse(text, where));
    } catch (const std::exception& error) {
        throw StorageError(std::string("Cannot write a store that could not be read back: ") + error.what());
    }
    FileStore::WriteAtomic(dataDirectory, STORE_FILE_NAME, text);
}

bool LocalAnchorService::ChangeStore(const char* what, const Uuid& uuid,
                                     const std::function<bool(std::vector<StoredAnchor>&)>& change) {
    try {
        // Another start may change the store at the same time: read, change and write are one step.
        const DataFolderLock lock(dataDirectory);
        std::vector<StoredAnchor> anchors = ReadStore();
        // An unchanged list is not written, yet the call still succeeds. The lock is held until
        // the end of the try block, so it covers the write too.
        if (change(anchors)) {
            WriteStore(anchors);
        }
        return true;
    } catch (const std::exception& error) {
        // An unreadable store is left as it is rather than replaced, so no other anchor is lost.
        SetFailureReason(error.what());
        const std::string subject =
            uuid.IsNil() ? std::string(" spatial anchors: ") : " spatial anchor " + UuidText(uuid) + ": ";
        Log::Error(std::string("Cannot ") + what + subject + error.what());
        return false;
    }
}

std::string LocalAnchorService::FaultReason(Outcome outcome) {
    switch (outcome) {
        case Outcome::normal:
            return {};
        case Outcome::fail:
            return "the anchor service failed";
        case Outcome::timeOut:
            return "the anchor service did not answer in time";
    }
    return {};
}

}  // namespace platform
