#include "crowd/CrowdModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace roomevac {
namespace {

using platform::CrowdMember;
using platform::Vec2;

// The density weighs people out to this many widths of its Gaussian (beyond, under 5%).
constexpr float DENSITY_REACH = 2.5F;
// The sideways push of a neighbour is felt out to this many fading ranges beyond contact.
constexpr float REPULSION_REACH = 6.0F;
constexpr float MIN_LENGTH = 1e-5F;
// Goals nearer than this, metres, are one goal.
constexpr float SAME_GOAL = 0.05F;

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
bool IsZero(Vec2 v) {
    return std::abs(v.x) < MIN_LENGTH && std::abs(v.y) < MIN_LENGTH;
}
bool Moves(const CrowdMember& m) {
    return m.speed > 0.0F && !IsZero(m.direction);
}

/// Whether `other`, standing in the lane ahead of `self`, holds it back. Someone standing always does. Of
/// two people for one goal, the one nearer to it goes first; of two on different ways, the one further
/// along the sum of their directions, and in a counterflow the one at the smaller x (then z): never both,
/// so that two people never wait for each other.
bool HasRightOfWay(const CrowdMember& other, const CrowdMember& self) {
    if (!Moves(other)) {
        return true;
    }
    const Vec2 between = other.position - self.position;
    if ((other.goal - self.goal).Length() < SAME_GOAL) {
        const float nearer = (self.goal - self.position).Length() - (other.goal - other.position).Length();
        return nearer != 0.0F ? nearer > 0.0F : between.x < 0.0F || (between.x == 0.0F && between.y < 0.0F);
    }
    const Vec2 common = self.direction + other.direction;
    if (Dot(self.direction, other.direction) > 0.0F && Dot(between, common) != 0.0F) {
        return Dot(between, common) > 0.0F;
    }
    return between.x < 0.0F || (between.x == 0.0F && between.y < 0.0F);
}

}  // namespace

CrowdModel::DensityKernel CrowdModel::Kernel() const {
    // A Gaussian lowered to reach zero at its reach, so that nobody's weight jumps as they come within it.
    DensityKernel k;
    const float width = parameters.densityWidth;
    k.reach = DENSITY_REACH * width;
    k.inverse = 1.0F / (2.0F * width * width);
    k.floor = std::exp(-k.reach * k.reach * k.inverse);
    // Its integral over the half disc ahead, weighed by how straight ahead.
    const float mass = 2.0F * (width * width * (1.0F - k.floor) - k.floor * k.reach * k.reach / 2.0F);
    k.scale = 1.0F / mass;
    // One's own place counts as the average weight of a place straight around: 1 / pi.
    k.self = (1.0F - k.floor) / std::numbers::pi_v<float> * k.scale;
    return k;
}

float CrowdModel::DensityShare(float density) const {
    const WeidmannSpeed weidmann{parameters.jamDensity, parameters.weidmannGamma};
    // Alone, one's own place is what the density reads: that is the free speed.
    const float share = weidmann.SpeedFactor(density) / weidmann.SpeedFactor(kernel.self);
    return std::clamp(share, parameters.slowestShare, 1.0F);
}

float CrowdModel::DensityAhead(std::span<const CrowdMember> members, std::size_t i) const {
    const CrowdMember& self = members[i];
    const DensityKernel& k = kernel;
    const bool aimed = !IsZero(self.direction);
    float ahead = 0.0F;
    grid.ForEachNear(self.position, k.reach, [&](std::size_t j) {
        const Vec2 d = members[j].position - self.position;
        const float squared = Dot(d, d);
        if (j == i || squared > k.reach * k.reach || squared < MIN_LENGTH * MIN_LENGTH) {
            return;
        }
        // Straight ahead counts fully, beside not at all; without a way, everyone around counts alike.
        const float facing =
            aimed ? Dot(d, self.direction) / std::sqrt(squared) : 1.0F / std::numbers::pi_v<float>;
        if (facing > 0.0F) {
            ahead += facing * (std::exp(-squared * k.inverse) - k.floor);
        }
    });
    return ahead * k.scale + k.self;
}

Vec2 CrowdModel::Direction(std::span<const CrowdMember> members, std::size_t i) const {
    const CrowdMember& self = members[i];
    const float range = parameters.neighbourRange;
    Vec2 push;
    grid.ForEachNear(
        self.position, 2.0F * self.radius + REPULSION_REACH * range + self.radius, [&](std::size_t j) {
            if (j == i) {
                return;
            }
            const Vec2 away = self.position - members[j].position;
            const float distance = away.Length();
            const float gap = distance - self.radius - members[j].radius;
            // Only the people ahead turn one's way: a push from behind can only press one into a wall.
            if (distance < MIN_LENGTH || gap > REPULSION_REACH * range || Dot(away, self.direction) >= 0.0F) {
                return;
            }
            // Someone straight ahead is walked around; someone beside is left to the separation.
            const float ahead = -Dot(away, self.direction) / distance;
            const float weight =
                parameters.neighbourRepulsion * ahead * std::exp(-std::max(gap, 0.0F) / range);
            push = push + away * (weight / distance);
        });
    // Only the sideways part turns the way: holding back is the headway's work.
    const Vec2 sideways = push - self.direction * Dot(push, self.direction);
    const Vec2 way = self.direction + sideways;
    const float length = way.Length();
    return length > MIN_LENGTH ? way * (1.0F / length) : self.direction;
}

float CrowdModel::FreeGap(std::span<const CrowdMember> members, std::size_t i, Vec2 direction) const {
    const CrowdMember& self = members[i];
    float gap = std::numeric_limits<float>::infinity();
    const float reach = DENSITY_REACH * parameters.densityWidth;
    grid.ForEachNear(self.position, reach, [&](std::size_t j) {
        const CrowdMember& other = members[j];
        const Vec2 d = other.position - self.position;
        const float along = Dot(d, direction);
        const float contact = self.radius + other.radius;
        const float side = std::abs(Cross(d, direction));
        if (j == i || along <= 0.0F || side >= contact || !HasRightOfWay(other, self)) {
            return;
        }
        gap = std::min(gap, along - std::sqrt(contact * contact - side * side));
    });
    return std::max(gap, 0.0F);
}

void CrowdModel::Steer(std::span<const CrowdMember> members, float seconds, std::span<Vec2> velocities) {
    points.resize(members.size());
    densities.resize(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        points[i] = members[i].position;
    }
    kernel = Kernel();
    grid.Build(points, kernel.reach);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const CrowdMember& self = members[i];
        densities[i] = DensityAhead(members, i);
        if (!Moves(self) || !(seconds > 0.0F)) {
            velocities[i] = {};
            continue;
        }
        const Vec2 direction = Direction(members, i);
        float speed = self.speed * DensityShare(densities[i]);
        speed = std::min(speed, FreeGap(members, i, direction) / parameters.timeGap);
        speed = std::min(speed, self.toEnd / seconds);
        speed = std::min(speed, self.velocity.Length() + self.acceleration * seconds);
        velocities[i] = direction * std::max(speed, 0.0F);
    }
}

bool CrowdModel::Separate(std::span<const CrowdMember> members, std::span<const Vec2> positions,
                          std::span<Vec2> moves) {
    float largest = 0.0F;
    for (const CrowdMember& m : members) {
        largest = std::max(largest, m.radius);
    }
    grid.Build(positions, 2.0F * largest);
    const float kept = 1.0F - parameters.overlapTolerance;
    bool any = false;
    for (std::size_t i = 0; i < members.size(); ++i) {
        Vec2 push;
        grid.ForEachNear(positions[i], 2.0F * largest, [&](std::size_t j) {
            if (j == i) {
                return;
            }
            const float contact = members[i].radius + members[j].radius;
            Vec2 away = positions[i] - positions[j];
            float distance = away.Length();
            if (distance >= contact * kept) {
                return;
            }
            if (distance < MIN_LENGTH) {
                // On top of each other: part along x, the lower index to the left.
                away = {i < j ? -1.0F : 1.0F, 0.0F};
                distance = 1.0F;
                push = push + away * (contact / 2.0F);
                return;
            }
            push = push + away * ((contact - distance) / 2.0F / distance);
        });
        moves[i] = push;
        any = any || !IsZero(push);
    }
    return any;
}

}  // namespace roomevac
