/*
 * Fills a ghost's record from the caller's values; `fade` keeps its default of 1.
 */
#include "rewind/GhostContainer.h"

namespace roomevac {

GhostContainer::GhostContainer(MeshClone* ghost, float life, std::int32_t rewindStateCount)
    : ghost(ghost), life(life), rewindStateCount(rewindStateCount) {}

}  // namespace roomevac
