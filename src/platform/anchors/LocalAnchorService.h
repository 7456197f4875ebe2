#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/anchors/AnchorService.h"
#include "platform/anchors/AnchorStoreFile.h"
#include "platform/anchors/TrackingOrigin.h"

namespace platform {

class Scene;

/// A failure that LocalAnchorService can be told to produce, for tests.
enum class AnchorFailure {
    create,          ///< The handle never becomes an anchor.
    save,            ///< Save completes with false.
    erase,           ///< Erase completes with false.
    requestRefused,  ///< LoadUnbound returns false and never completes.
    notFound,        ///< LoadUnbound completes with no anchors.
    localization,    ///< Localize completes with false.
};

/// Anchor service that keeps its anchors in a file of the persistent data directory, in room
/// coordinates. Each instance stands for one start of the application with its own tracking origin,
/// so an anchor saved by one instance comes back at the same place in the room in another one.
/// Requests run, and complete, in the first DeliverCompletions() of a later frame of `scene`; so no
/// time-out ever runs out. A store that cannot be read is never overwritten, and one that could not be
/// read back is never written: the request fails and the reason is logged and kept
/// (GetFailureReason). Every change is a read-change-write under the data folder's lock, so several
/// starts may share one folder.
class LocalAnchorService : public AnchorService {
public:
    /// The store, one JSON file in the data directory, replaced atomically on every change.
    static constexpr const char* STORE_FILE_NAME = "anchors.json";

    LocalAnchorService(const Scene& scene, std::filesystem::path dataDirectory, TrackingOrigin origin);

    SpatialAnchor& CreateAnchor(Node& node) override;
    void Save(SpatialAnchor& anchor, AnchorCompletion completion) override;
    void Erase(SpatialAnchor& anchor, AnchorCompletion completion) override;
    bool LoadUnbound(const std::vector<Uuid>& uuids, std::size_t maxCount, float timeoutSeconds,
                     LoadUnboundCompletion completion) override;
    void Localize(const UnboundAnchor& anchor, float timeoutSeconds, LocalizeCompletion completion) override;
    [[nodiscard]] std::optional<AnchorPose> GetPose(const UnboundAnchor& anchor) const override;
    bool Bind(const UnboundAnchor& anchor, SpatialAnchor& handle) override;
    void DeliverCompletions() override;
    /// Removes the anchors from the store file, in one locked read-change-write.
    [[nodiscard]] std::optional<std::size_t> RemoveStored(
        const std::function<bool(const Uuid&)>& unused) override;

    /// The next request of this kind fails (calls add up). Counted when the request is made.
    void FailNext(AnchorFailure failure);
    [[nodiscard]] const TrackingOrigin& GetTrackingOrigin() const { return origin; }
    /// Room pose of a stored anchor, read from the store; none if it is not stored or unreadable.
    [[nodiscard]] std::optional<AnchorPose> GetStoredRoomPose(const Uuid& uuid) const;

protected:
    void OnHandleReleased(SpatialAnchor& anchor) override;

private:
    /// What the service keeps for each handle it attached.
    struct HandleRecord {
        Handle<SpatialAnchor> handle;
        AnchorPose roomPose;  ///< The node's pose at creation, or the bound anchor's stored pose.
    };
    struct FoundAnchor {
        Uuid uuid;
        AnchorPose roomPose;
        bool localized = false;
        bool bound = false;
    };
    struct Request {
        std::int64_t frame;  ///< Frame in which it was made; it runs in a later one.
        double notBefore;    ///< Game time before which it does not run (a request that times out).
        std::function<void()> run;
    };
    /// What an injected fault makes of one request.
    enum class Outcome { normal, fail, timeOut };

    const Scene& scene;
    std::filesystem::path dataDirectory;
    TrackingOrigin origin;
    std::unordered_map<const SpatialAnchor*, HandleRecord> records;
    std::unordered_map<std::uint64_t, FoundAnchor> found;
    std::uint64_t lastFoundId = 0;
    std::vector<Request> requests;
    static constexpr std::size_t FAILURE_KINDS = static_cast<std::size_t>(AnchorFailure::localization) + 1;
    std::array<int, FAILURE_KINDS> failuresDue{};  ///< Injected failures still to come, per kind.
    bool delivering = false;

    /// A request that a fault may make fail late (Outcome::timeOut).
    void Enqueue(Outcome outcome, std::function<void()> run);
    /// A failure asked for with FailNext, else the standing fault of `mode`.
    Outcome TakeFailure(AnchorFailure failure, AnchorFaults::Mode mode);
    [[nodiscard]] bool IsBoundHere(const Uuid& uuid) const;
    /// Why a request that an injected fault hits fails; empty for a normal one.
    [[nodiscard]] static std::string FaultReason(Outcome outcome);
    /// Throws StorageError or JsonError naming the store when it cannot be read.
    [[nodiscard]] std::vector<StoredAnchor> ReadStore() const;
    /// Throws StorageError, writing nothing, for a store that reading would refuse (too many anchors,
    /// too large, a value that does not read back).
    void WriteStore(const std::vector<StoredAnchor>& anchors) const;
    /// Runs a change of the store; false, with the reason logged, when it cannot be read or written.
    /// `change` returns whether it changed the list; only then the store is written.
    bool ChangeStore(const char* what, const Uuid& uuid,
                     const std::function<bool(std::vector<StoredAnchor>&)>& change);
};

}  // namespace platform
