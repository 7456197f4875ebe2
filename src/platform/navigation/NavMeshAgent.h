#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

namespace platform {

class NavigationWorld;

/// Moves its node over the scene's navigation mesh towards a destination, as one member of a crowd that
/// keeps its members apart.
///
/// While enabled (and on an active node) the agent belongs to the crowd: it is placed at the point of the
/// mesh nearest to its node, and each frame the node is moved to the agent and turned towards where it
/// goes. Moving the node from outside places the agent there again, keeping its destination. Disabling the
/// agent takes it out of the crowd and drops its path, so that the node may be posed freely; enabling it
/// again places it at the mesh point nearest to the node, with the stopped flag cleared.
class NavMeshAgent : public Component {
public:
    /// Top speed along the path, m/s. [Limit: >= 0]
    float speed = 1.3F;
    /// Largest change of velocity, m/s². [Limit: >= 0]
    float acceleration = 8.0F;
    /// Turning speed of the node towards its motion, degrees/s. [Limit: >= 0]
    float angularSpeed = 120.0F;
    /// The agent stops once this close to its destination along the path, metres. [Limit: >= 0]
    float stoppingDistance = 0.0F;
    /// Body radius for avoidance, metres; capped by the world's maxAgentRadius. [Limit: > 0]
    float radius = 0.25F;
    /// Body height, metres. [Limit: > 0]
    float height = 1.75F;
    /// How strongly the agent steers away from others near it (beyond keeping bodies apart, which it always
    /// does); 0 turns it off. [Limit: >= 0]
    float separationWeight = 2.0F;
    /// Whether the node is turned towards the direction of motion.
    bool updateRotation = true;
    /// Once arrived, the agent steps out of the crowd: the others no longer avoid or push it and may walk
    /// where it stands. It stays there, holding its path, until it gets a new destination or is moved.
    bool yieldWhenArrived = false;

    /// Most crowd neighbours an agent knows of.
    static constexpr std::size_t MAX_NEIGHBOURS = 6;

    /// Sends the agent to the mesh point nearest to `target` (or, when that is cut off, as near as the mesh
    /// leads). False when the agent is not on the mesh.
    bool SetDestination(const Vec3& target);
    /// Where the agent is going (the point of the mesh it aims at); its own position when it has no
    /// destination.
    [[nodiscard]] Vec3 GetDestination() const;
    /// Drops the destination and the path; the agent slows down and stands.
    void ResetPath();
    /// A stopped agent keeps its path but does not move.
    void SetStopped(bool value);
    [[nodiscard]] bool IsStopped() const { return state.stopped; }
    [[nodiscard]] bool IsOnNavMesh() const;
    /// Arrived and stepped out of the crowd (`yieldWhenArrived`): standing still until moved or sent on.
    [[nodiscard]] bool HasYielded() const { return state.parked; }
    /// True from `SetDestination` until its path has been planned.
    [[nodiscard]] bool PathPending() const;
    /// True once the path to the destination is planned, also after arrival, until the path is dropped.
    [[nodiscard]] bool HasPath() const;
    /// Distance along the path's corners to its end, metres: +infinity while the path is pending (or could
    /// not be planned), 0 without a destination.
    [[nodiscard]] float RemainingDistance() const;
    /// RemainingDistance() <= `distance`, without planning the path's corners while the straight line to
    /// its end is already longer: the test a per-frame arrival check wants.
    [[nodiscard]] bool IsRemainingDistanceAtMost(float distance) const;
    /// Length of the shortest walk over the mesh from the agent to the mesh point nearest to `target`,
    /// metres; +infinity when the mesh does not connect them (or the agent is off it).
    [[nodiscard]] float CalculatePathLength(const Vec3& target) const;
    /// True when the path leads to the destination itself: it is planned, it ends at the mesh point
    /// nearest to the destination (not at a stand-in because the destination is cut off from the agent),
    /// and that point lies within the stopping distance of the destination, horizontally. False while
    /// the agent is off the mesh or has no destination.
    [[nodiscard]] bool IsPathComplete() const;
    /// World velocity, m/s.
    [[nodiscard]] Vec3 GetVelocity() const;
    /// Writes the positions of the nearest crowd members (as of the last crowd step, nearest first, within
    /// a few body lengths) into `out`; returns how many. None while off the crowd.
    std::size_t GetNeighbourPositions(std::span<Vec3, MAX_NEIGHBOURS> out) const;
    /// Places the agent at the mesh point nearest to `position`, moving its node there; drops the path.
    /// False when no mesh is near.
    bool Warp(const Vec3& position);
    /// While yielded: walks the node straight towards `target` over the mesh (the rim and obstacles stop
    /// it), keeping the agent out of the crowd, arrived and holding its path. False when it has not
    /// yielded.
    bool MoveYielded(const Vec3& target);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;

    struct State {
        int crowdIndex = -1;  // slot in the crowd; -1 while off the mesh
        bool hasDestination = false;
        Vec3 requested;             // destination as asked for
        Vec3 destination;           // its nearest mesh point
        bool cutOff = false;        // the destination's own mesh point cannot be reached from the agent
        bool reachDecided = false;  // a search of the mesh from the agent decided `cutOff`
        bool stopped = false;
        bool arrived = false;  // within the stopping distance: held still
        bool parked = false;   // arrived and out of the crowd (yieldWhenArrived); crowdIndex is -1
        float parkedRemaining = 0.0F;
        Vec3 parkedTarget;
        bool parkedComplete = false;  // the path was complete when the agent parked
        Vec3 lastWritten;             // node position after the last placement or move by the world
        Vec2 velocity;                // what the steering model gave it in the last step (x, z), m/s
        // Remaining distance, cached for one crowd step.
        mutable std::uint64_t remainingStep = std::numeric_limits<std::uint64_t>::max();
        mutable float remaining = 0.0F;
    };

    State state;

    [[nodiscard]] NavigationWorld& World() const;
};

}  // namespace platform
