#pragma once

#include <cstdint>
#include <memory>

#include "content/GaitSpeed.h"
#include "content/Materials.h"
#include "platform/scene/Template.h"
#include "rewind/Rewindable.h"

namespace platform {
class Animator;
class Node;
}  // namespace platform

namespace roomevac {

class Character;
class Rewindable;

/// The templates of the default scene: the shapes the managers copy.
class Templates {
public:
    /// Settings of the character template, read each time a character is made.
    struct CharacterSettings {
        GaitSpeed::Distribution speeds;  ///< Everyone's desired speeds and their seed.
        float acceleration = 8.0F;       ///< m/s²; at 0 nobody sets off. [Limit: > 0]
        float angularSpeed = 360.0F;     ///< Degrees per second. [Limit: >= 0]
        float stoppingDistance = 0.75F;  ///< Metres: an exit counts as reached this close. [Limit: > 0]
        float radius = 0.25F;            ///< Body radius, metres. [Limit: > 0]
        /// Close within this many stopping distances; at 1 the run counts people when they reach their exit.
        float closeThresholdMultiplier = 1.0F;
        float trailWidth = 0.05F;    ///< Width of the trail trace, metres. [Limit: >= 0]
        float saveInterval = 0.25F;  ///< Game time between two snapshots of a run, s. [Limit: > 0]
        /// A run is recorded at most this long, s. [Limit: > 0]
        float maxRecordingTime = Rewindable::MAX_RECORDING_TIME;
    };
    /// The parts of the character template that can be left out; the application has them all.
    struct CharacterParts {
        bool gaitSpeed = true;    ///< The GaitSpeed that gives the agent each person's desired speeds.
        bool recorder = true;     ///< The Rewindable that records runs.
        bool ghostTraces = true;  ///< The two ghost traces; they need the recorder.
    };

    Templates() = delete;

    /// Height of the character template at scale 1, metres.
    static constexpr float CHARACTER_HEIGHT = 1.75F;
    /// Least spacing of the points of a character's recorded path, metres: about the distance a fleeing
    /// person covers between two snapshots.
    static constexpr float REWIND_TRAIL_SPACING = 0.4F;

    /// Root origin at the front right corner; a unit box spanning -1..0 in x, 0..1 in y and 0..1 in z
    /// on the direct child "Body" (the first mesh renderer and the first box collider, on the obstacle
    /// layer), a thin top on the child "Top" (obstacle-top layer) and a navigation obstacle on the root.
    [[nodiscard]] static platform::Template Obstacle(const Materials& materials);
    /// A fire: flames (particle effect) over a glowing base.
    [[nodiscard]] static platform::Template Fire(const Materials& materials);
    /// An arcade cabinet facing +z, standing on its origin; agents walk around it.
    [[nodiscard]] static platform::Template Arcade(const Materials& materials);
    /// A small sphere.
    [[nodiscard]] static platform::Template Marker(const Materials::MaterialPtr& material, float diameter);
    /// A line renderer on the root and a ring on the floor.
    [[nodiscard]] static platform::Template DestinationIndicator(const Materials& materials);
    /// Diameter of a snapshot marker, metres.
    static constexpr float SNAPSHOT_MARKER_DIAMETER = 0.05F;

    /// The pick target of a recorded path: a mesh collider and its TrailMesh on the root, on the
    /// rewind-trail layer; not drawn.
    [[nodiscard]] static platform::Template TrailTube();
    /// The markers of one recorder: a sphere drawn at every snapshot of a run, all from one node.
    [[nodiscard]] static platform::Template SnapshotMarker(const Materials& materials);
    /// A ghost of the human figure: a humanoid MeshClone on the root and two drawn children, "Body" and
    /// "Joints", at the root's origin as the figure's skinned meshes are.
    [[nodiscard]] static platform::Template HumanoidGhost(const Materials& materials);
    /// A ghost of the sphere look: a sphere MeshClone on the root and one drawn child where the
    /// character template's sphere is, of its size.
    [[nodiscard]] static platform::Template SphereGhost(const Materials& materials, float radius);
    /// The character: the root carries the collider on the character layer, the navigation agent, the
    /// animator, the character, its recorder and its two ghost traces (humanoid, then sphere); its
    /// first child is the sphere look, then the human figure (body and joints), the trail trace and the
    /// recorder's rewind trail.
    [[nodiscard]] static platform::Template Character(const Materials& materials,
                                                      std::shared_ptr<const CharacterSettings> settings);
    /// The character with only some of its parts: those left out are missing from the root, and the
    /// rewind trail goes with the recorder.
    [[nodiscard]] static platform::Template Character(const Materials& materials,
                                                      std::shared_ptr<const CharacterSettings> settings,
                                                      CharacterParts parts);

private:
    static GaitSpeed& AddGaitSpeed(platform::Node& root, const CharacterSettings& s, std::uint32_t person);
    static Rewindable& AddRecorder(platform::Node& root, const Materials& materials,
                                   const CharacterSettings& s, platform::Animator& animator);
    static void AddGhostTraces(roomevac::Character& character, const Materials& materials, float radius);
};

}  // namespace roomevac
