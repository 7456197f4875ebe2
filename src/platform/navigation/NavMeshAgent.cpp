/*
 * Forwards an agent's calls to the scene's NavigationWorld, which plans and moves, and keeps its
 * per-agent record in this component's `state`. OnEnable registers the agent there and OnDisable
 * takes it out; both reset that record, so no path or stop flag outlives a disable. A disabled
 * agent answers queries with neutral values such as false, zero or infinity.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <limits>

#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Scene.h"

namespace platform {

NavigationWorld& NavMeshAgent::World() const {
    return GetScene().GetOrAddSystem<NavigationWorld>();
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!IsActiveAndEnabled()) {
        return false;
    }
    return World().SetAgentDestination(*this, target);
}

// Needs no enabled check: detaching clears `hasDestination`, and the world then answers with the
// node's own position.
Vec3 NavMeshAgent::GetDestination() const {
    return World().AgentDestination(*this);
}

void NavMeshAgent::ResetPath() {
    if (IsActiveAndEnabled()) {
        World().ResetAgentPath(*this);
    }
}

void NavMeshAgent::SetStopped(bool value) {
    if (IsActiveAndEnabled()) {
        World().SetAgentStopped(*this, value);
    } else {
        // Only the flag changes here, as there is no crowd slot to update; the next enable clears
        // it again.
        state.stopped = value;
    }
}

float NavMeshAgent::CalculatePathLength(const Vec3& target) const {
    // A yielded agent still counts as on the mesh, so it can measure paths while out of the crowd.
    if (!IsOnNavMesh()) {
        return std::numeric_limits<float>::infinity();
    }
    return World().PathLength(GetNode().GetPosition(), target);
}

bool NavMeshAgent::IsOnNavMesh() const {
    return IsActiveAndEnabled() && World().AgentOnMesh(*this);
}

bool NavMeshAgent::PathPending() const {
    return IsActiveAndEnabled() && World().AgentPathPending(*this);
}

bool NavMeshAgent::HasPath() const {
    return IsActiveAndEnabled() && World().AgentHasPath(*this);
}

float NavMeshAgent::RemainingDistance() const {
    return IsActiveAndEnabled() ? World().AgentRemainingDistance(*this) : 0.0F;
}

bool NavMeshAgent::IsRemainingDistanceAtMost(float distance) const {
    // Disabled counts as distance 0: a limit of 0 gives true, -1 gives false.
    return IsActiveAndEnabled() ? World().AgentRemainingDistanceAtMost(*this, distance) : 0.0F <= distance;
}

bool NavMeshAgent::IsPathComplete() const {
    return IsActiveAndEnabled() && World().AgentPathComplete(*this);
}

Vec3 NavMeshAgent::GetVelocity() const {
    return IsActiveAndEnabled() ? World().AgentVelocity(*this) : Vec3::Zero();
}

std::size_t NavMeshAgent::GetNeighbourPositions(std::span<Vec3, MAX_NEIGHBOURS> out) const {
    return IsActiveAndEnabled() ? World().AgentNeighbourPositions(*this, out) : 0;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!IsActiveAndEnabled()) {
        return false;
    }
    return World().WarpAgent(*this, position);
}

bool NavMeshAgent::MoveYielded(const Vec3& target) {
    return IsActiveAndEnabled() && World().MoveYieldedAgent(*this, target);
}

void NavMeshAgent::OnEnable() {
    World().AttachAgent(*this);
}

// The world holds a raw pointer to the agent from OnEnable on, and this call removes it.
void NavMeshAgent::OnDisable() {
    World().DetachAgent(*this);
}

}  // namespace platform
