#include "rewind/RewindMomentShower.h"

#include <optional>

#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "rewind/Rewindable.h"
#include "ui/StatusTextManager.h"

namespace roomevac {

void RewindMomentShower::Update() {
    const GameManager* game = ManagerCollection::gameManager;
    StatusTextManager* status = ManagerCollection::statusTextManager;
    if (game == nullptr || status == nullptr) {
        return;
    }
    const Rewindable* rewindable = game->currentRewindable.Get();
    std::optional<float> moment;
    if (rewindable != nullptr && rewindable->currentStateIndex >= 0) {
        moment = static_cast<float>(rewindable->currentStateIndex) * rewindable->saveInterval;
    }
    if (moment.has_value() || shown) {
        status->ShowRewindMoment(moment);
    }
    shown = moment.has_value();
}

}  // namespace roomevac
