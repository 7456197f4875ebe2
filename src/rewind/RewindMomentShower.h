#pragma once

#include "platform/scene/Component.h"

namespace roomevac {

/// Shows, while a rewind has chosen a character's trail, the moment of the run its snapshot was
/// taken (its place in the recording times the snapshot interval), through the status texts.
class RewindMomentShower : public platform::Component {
protected:
    void Update() override;

private:
    bool shown = false;
};

}  // namespace roomevac
