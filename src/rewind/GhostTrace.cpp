#include "rewind/GhostTrace.h"

#include <cstddef>
#include <string>
#include <vector>

#include "characters/Character.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "rewind/Rewindable.h"

namespace roomevac {

void GhostTrace::SetActive(bool value) {
    active = value;
}

void GhostTrace::SetLength(float length) {
    ghostLifeDuration = length;
}

void GhostTrace::SetTransparency(float transparency) {
    // Takes effect when ApplyFadingOpacities next runs, which is at a spawn; a transparency of 0.3
    // gives the newest ghost an opacity of 0.7.
    ghostOpacity = 1.0F - transparency;
}

void GhostTrace::SetColor(const platform::Rgba& value) {
    color = value;
}

void GhostTrace::DestroyAllGhosts() {
    destroying = true;
    for (const GhostContainer& container : ghosts) {
        if (MeshClone* ghost = container.ghost.Get()) {
            GetScene().Destroy(ghost->GetNode());
        }
    }
    ghosts.clear();
    destroying = false;
    PauseIfIdle();
}

void GhostTrace::ApplyRewindStateIndex(int index) {
    for (const GhostContainer& container : ghosts) {
        if (MeshClone* ghost = container.ghost.Get()) {
            // The stamp is the snapshot count at birth, so a ghost stamped 12 is hidden at index
            // 11 and shown from index 12 on.
            ghost->GetNode().SetActive(index >= container.rewindStateCount);
        }
    }
}

bool GhostTrace::OwnerResting() const {
    const Rewindable* recorder = rewindable.Get();
    const Character* owner = recorder != nullptr ? recorder->character.Get() : nullptr;
    return owner != nullptr && owner->resting;
}

void GhostTrace::Start() {
    ghosts.clear();
    ghostPool.clear();
    // Starting from the present position keeps the first Update from counting the way from the
    // default position as distance travelled.
    lastPosition = GetNode().GetPosition();
    distanceTraveled = 0.0F;
    if (!ghostParent) {
        SearchParent();
    }
}

void GhostTrace::Update() {
    if (destroying) {
        return;
    }
    // 1. The path length counts in every frame, spawning or not.
    const platform::Vec3 position = GetNode().GetPosition();
    distanceTraveled += platform::Vec3::Distance(position, lastPosition);
    lastPosition = position;

    // 2. A ghost per spawn distance while the run is recorded.
    const Rewindable* recorder = rewindable.Get();
    if (active && recorder != nullptr && recorder->GetRecording() && distanceTraveled >= ghostSpawnDistance) {
        distanceTraveled = 0.0F;
        SpawnGhost();
    }

    // 3. Ageing.
    const float frameTime = GetScene().GetFrameTime();
    bool anyExpired = false;
    for (GhostContainer& container : ghosts) {
        container.life -= frameTime;
        anyExpired = anyExpired || container.life <= 0.0F;
    }

    // 4. The expired are hidden and queued for reuse, the first expired at the front, then leave the list;
    // no list of them is made, as ghosts expire in many frames of a long run.
    if (anyExpired) {
        for (const GhostContainer& container : ghosts) {
            if (MeshClone* ghost = container.ghost.Get(); ghost != nullptr && container.life <= 0.0F) {
                ghost->GetNode().SetActive(false);
                ghostPool.push_back(container.ghost);
            }
        }
        std::erase_if(ghosts, [](const GhostContainer& container) { return container.life <= 0.0F; });
        PauseIfIdle();
    }
}

void GhostTrace::PauseIfIdle() {
    // A resting character stands where it is and nothing is left to age: no step to take until it wakes.
    // Should it be moved before then, the next step still counts the whole way from `lastPosition`.
    if (ghosts.empty() && OwnerResting()) {
        PauseUpdates();
    }
}

void GhostTrace::OnDestroy() {
    for (const GhostContainer& container : ghosts) {
        if (MeshClone* ghost = container.ghost.Get()) {
            GetScene().Destroy(ghost->GetNode());
        }
    }
    ghosts.clear();
    for (const platform::Handle<MeshClone>& pooled : ghostPool) {
        if (MeshClone* ghost = pooled.Get()) {
            GetScene().Destroy(ghost->GetNode());
        }
    }
    ghostPool.clear();
}

void GhostTrace::SpawnGhost() {
    MeshClone* ghost = TakeGhost();
    if (ghost == nullptr) {
        return;
    }
    const Rewindable* recorder = rewindable.Get();
    ghosts.emplace_back(ghost, ghostLifeDuration, recorder != nullptr ? recorder->GetStateCount() : 0);

    // The ghost stands where the character stands when both parents share one pose.
    platform::Node& node = ghost->GetNode();
    node.SetLocalPosition(GetNode().GetLocalPosition());
    node.SetLocalRotation(GetNode().GetLocalRotation());
    // The copy must come before the opacities: it looks up the ghost's renderers and sets the
    // surface colour that ApplyOpacity then works on.
    ghost->CopyMeshes(GetNode());
    ApplyFadingOpacities();
}

void GhostTrace::ApplyFadingOpacities() {
    const std::size_t n = ghosts.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Three ghosts at a `ghostOpacity` of 0.5 get 0, 0.25 and 0.5, oldest to newest. A single
        // ghost takes the full value, which also avoids dividing 0 by 0.
        const float t = n == 1 ? 1.0F : static_cast<float>(i) / static_cast<float>(n - 1);
        if (MeshClone* ghost = ghosts[i].ghost.Get()) {
            ghost->ApplyOpacity(ghostOpacity * t, triggerFullOpacityThreshold, bodyMaterialDefault,
                                bodyMaterialTransparent);
        }
    }
}

void GhostTrace::SearchParent() {
    if (platform::Node* parent = GetScene().FindNode(GHOST_PARENT_NAME)) {
        ghostParent = parent;
    }
}

MeshClone* GhostTrace::TakeGhost() {
    while (!ghostPool.empty()) {
        MeshClone* pooled = ghostPool.front().Get();
        ghostPool.pop_front();
        // A pooled ghost destroyed elsewhere (with its parent, say) is skipped.
        if (pooled != nullptr) {
            pooled->GetNode().SetActive(true);
            return pooled;
        }
    }
    // Only an empty pool leads here, so the number of instances grows just when no hidden ghost
    // can be reused.
    platform::Node& copy = GetScene().Instantiate(ghostPrefab, ghostParent.Get());
    auto* ghost = copy.GetComponent<MeshClone>();
    if (ghost == nullptr) {
        platform::Log::Error("Ghost template \"" + ghostPrefab.name + "\" has no MeshClone on its root");
        // A copy without a MeshClone could not be tracked in either list, so it is destroyed at
        // once and the caller gets nullptr.
        GetScene().Destroy(copy);
    }
    return ghost;
}

}  // namespace roomevac
