#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Template.h"
#include "rewind/GhostContainer.h"
#include "rewind/MeshClone.h"

namespace roomevac {

class Rewindable;

/// Leaves ghosts, static copies of its character's body, behind the character while its run is
/// recorded: one every `ghostSpawnDistance` metres travelled. Each spawn grades the live ghosts' opacity
/// from invisible (oldest) to `ghostOpacity` (newest); a ghost lives `ghostLifeDuration` seconds and is
/// then hidden and kept for reuse. Sits on the character's root node, whose movement it measures.
class GhostTrace : public platform::Component {
public:
    /// Name of the node that becomes the ghosts' parent when the scene sets none.
    static constexpr const char* GHOST_PARENT_NAME = "GhostParent";

    // Scene settings.
    float ghostSpawnDistance = 0.75F;  ///< Distance travelled between two ghosts, metres. [Limit: > 0]
    platform::Template ghostPrefab;    ///< Ghost template; its root carries a MeshClone.
    platform::NodeHandle
        ghostParent;  ///< Parent of this trace's ghosts; unset: the node named GHOST_PARENT_NAME.
    float ghostLifeDuration = 10.0F;           ///< Life of a new ghost, seconds. [Limit: >= 0]
    float ghostOpacity = 0.5F;                 ///< Opacity of the newest ghost. [Limit: 0 .. 1]
    float triggerFullOpacityThreshold = 1.0F;  ///< From this opacity on a ghost uses `bodyMaterialDefault`.
    std::shared_ptr<platform::Material> bodyMaterialDefault;      ///< Opaque ghost body material.
    std::shared_ptr<platform::Material> bodyMaterialTransparent;  ///< Transparent ghost body material.
    bool active = false;                      ///< Whether new ghosts spawn; set by the trace mode.
    platform::Handle<Rewindable> rewindable;  ///< The character's recorder: gates spawning, stamps ghosts.

    // Run-time state.
    float distanceTraveled = 0.0F;       ///< Path length since the last ghost (or start-up), metres.
    platform::Vec3 lastPosition;         ///< The node's world position at the previous frame step.
    std::vector<GhostContainer> ghosts;  ///< Live ghosts, oldest first.
    std::deque<platform::Handle<MeshClone>> ghostPool;  ///< Hidden ghosts for reuse; front expired first.
    bool destroying = false;  ///< True while DestroyAllGhosts runs; the frame step then waits.
    platform::Rgba color;     ///< Last colour given by SetColor; ghosts take the character's own.

    /// Whether new ghosts spawn.
    void SetActive(bool value);
    /// Life of ghosts spawned from now on, seconds; live ghosts keep theirs.
    void SetLength(float length);
    /// Opacity of the newest ghost becomes 1 - `transparency` from the next spawn on.
    void SetTransparency(float transparency);
    /// Stores the trace colour.
    void SetColor(const platform::Rgba& value);
    /// Destroys every live ghost; pooled ghosts stay for reuse.
    void DestroyAllGhosts();
    /// Shows exactly the live ghosts that existed at snapshot `index`.
    void ApplyRewindStateIndex(int index);

protected:
    void Start() override;
    void Update() override;
    /// The trace owns its ghosts: pooled and still live ones go with it.
    void OnDestroy() override;

private:
    /// Its character is out and resting.
    [[nodiscard]] bool OwnerResting() const;
    /// Pauses the frame steps while there is nothing to age and the character rests.
    void PauseIfIdle();
    void SpawnGhost();
    void ApplyFadingOpacities();
    void SearchParent();
    /// A pooled ghost, shown again, or a new one from the template; nullptr if the template makes none.
    MeshClone* TakeGhost();
};

}  // namespace roomevac
