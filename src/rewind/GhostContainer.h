#pragma once

#include <cstdint>

#include "platform/scene/Handle.h"
#include "rewind/MeshClone.h"

namespace roomevac {

/// One live ghost of a ghost trace, with its remaining life and the recording's size at its birth.
class GhostContainer {
public:
    GhostContainer(MeshClone* ghost, float life, std::int32_t rewindStateCount);

    platform::Handle<MeshClone> ghost;  ///< The ghost; none once its node has been destroyed.
    float life = 2.0F;                  ///< Remaining life, seconds; counts down with the frame time.
    float fade = 1.0F;                  ///< Kept for the record; nothing reads or changes it.
    std::int32_t rewindStateCount = 0;  ///< Snapshots the recorder held when the ghost spawned. [Limit: >= 0]
};

}  // namespace roomevac
