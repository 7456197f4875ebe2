#pragma once

#include <memory>

#include "content/Materials.h"
#include "platform/anchors/TrackingOrigin.h"
#include "platform/animation/Animator.h"
#include "platform/math/Vec3.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/xr/Pose.h"
#include "platform/xr/XrInput.h"
#include "platform/xr/XrRig.h"

namespace roomevac {

class CharacterTest;
class Rewindable;
class TrailMesh;

/// The developer trial scene, built in code: the floor with its navigation mesh, a head that follows
/// the XR input, one walking figure with the trial component, its recorder, agent and animator, a
/// marked target point, and the passthrough stand-in room around it. Holds pointers into the scene it
/// was built in, which must outlive it.
class TrialScene {
public:
    struct Options {
        std::shared_ptr<platform::XrInput> input;  ///< The XR input the head follows. Required.
        platform::TrackingOrigin trackingOrigin;   ///< Where this start puts the world origin in the room.
    };

    /// Where the figure stands at the start and where it walks to, world metres: across the room
    /// behind the table, in full view of the head's start.
    static constexpr platform::Vec3 START{-2.2F, 0.0F, 3.0F};
    static constexpr platform::Vec3 TARGET{2.2F, 0.0F, 3.0F};
    /// Where a watching head stands and how far it looks down, degrees: above the room's back, the
    /// whole walk in view over the table.
    static constexpr platform::Vec3 VIEW_POSITION{0.0F, 2.3F, -1.2F};
    static constexpr float VIEW_PITCH = 31.0F;
    /// Game time between two snapshots of the walk, seconds.
    static constexpr float SAVE_INTERVAL = 0.25F;

    /// Builds the whole scene with every creation step held back until it is complete. Throws
    /// std::invalid_argument without an input.
    [[nodiscard]] static TrialScene Build(platform::Scene& scene, const Options& options);

    CharacterTest* trial = nullptr;
    Rewindable* recorder = nullptr;
    platform::NavMeshAgent* agent = nullptr;
    platform::Animator* animator = nullptr;
    platform::XrRig* rig = nullptr;
    platform::NavigationWorld* navigation = nullptr;
    platform::Node* head = nullptr;
    platform::Node* floor = nullptr;
    platform::Node* figure = nullptr;
    platform::Node* passthroughRoom = nullptr;
    Materials materials;

    /// The watching head's pose, looking along +z and down by VIEW_PITCH.
    [[nodiscard]] static platform::Pose ViewPose();
    /// The recorder's trail tube; nullptr before the first frame, which creates it.
    [[nodiscard]] TrailMesh* GetTrailTube() const;

private:
    void BuildHead(platform::Scene& scene, const Options& options);
    void BuildFloor(platform::Scene& scene);
    void BuildFigure(platform::Scene& scene);
};

}  // namespace roomevac
