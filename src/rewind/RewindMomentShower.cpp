/*
 * Each frame step turns the current recorder's snapshot index into a time and passes it to the
 * status text, but only in demo mode and while the character is held at a snapshot.
 */
#include "rewind/RewindMomentShower.h"

#include <optional>

#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "platform/navigation/NavMeshAgent.h"
#include "rewind/Rewindable.h"
#include "ui/StatusTextManager.h"

namespace roomevac {

bool RewindMomentShower::ShowsASnapshot(const Rewindable& rewindable) {
    // Posed or halted: a resumed or arrived person walks with its agent, past the snapshot's moment.
    const platform::NavMeshAgent* agent = rewindable.navMeshAgent.Get();
    // With 5 snapshots, indices 0 to 4 pass; -1 and 5 do not.
    return !rewindable.GetResuming() && (agent == nullptr || !agent->IsEnabled()) &&
           rewindable.currentStateIndex >= 0 && rewindable.currentStateIndex < rewindable.GetStateCount();
}

void RewindMomentShower::Update() {
    const GameManager* game = ManagerCollection::gameManager;
    StatusTextManager* status = ManagerCollection::statusTextManager;
    if (game == nullptr || status == nullptr) {
        return;
    }
    const Rewindable* rewindable = game->currentRewindable.Get();
    std::optional<float> moment;
    if (game->demoMode && rewindable != nullptr && ShowsASnapshot(*rewindable)) {
        // Index 6 at an interval of 0.5 gives 3.0.
        moment = static_cast<float>(rewindable->currentStateIndex) * rewindable->saveInterval;
    }
    // After the last moment, one call passes the empty value; later frames make none until a
    // moment exists again.
    if (moment.has_value() || shown) {
        status->ShowRewindMoment(moment);
    }
    shown = moment.has_value();
}

}  // namespace roomevac
