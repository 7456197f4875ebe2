#pragma once

#include "platform/scene/Component.h"

namespace roomevac {

class Rewindable;

/// Shows, while a rewind in demo mode holds a character at a snapshot of its trail, the moment of the run
/// that snapshot was taken (its place in the recording times the snapshot interval), through the status
/// texts. Hidden once the character walks on (resumed, arrived), is reset, or demo mode ends.
class RewindMomentShower : public platform::Component {
protected:
    void Update() override;

private:
    bool shown = false;

    /// The character stands at one of its snapshots.
    [[nodiscard]] static bool ShowsASnapshot(const Rewindable& rewindable);
};

}  // namespace roomevac
