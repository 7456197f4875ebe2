/*
 * Resets a collected frame for refilling.
 */
#include "gfx/CollectedFrame.h"

namespace gfx {

void CollectedFrame::Clear() {
    // Batches stay, with their meshes, and only their copies go; layerMask and the pooled
    // widgetLists are left untouched.
    for (MeshBatch& batch : opaqueBatches) {
        batch.instances.clear();
        batch.centres.clear();
    }
    for (SkinBatch& batch : skinBatches) {
        batch.instances.clear();
        batch.bounds.clear();
    }
    opaquePools.clear();
    opaqueTrails.clear();
    palette.clear();
    blendedInstances.clear();
    blendedSkins.clear();
    blended.clear();
    stripPoints.clear();
    opaqueStrips.clear();
    blendedStrips.clear();
    particles.clear();
    widgetDraws.clear();
}

}  // namespace gfx
