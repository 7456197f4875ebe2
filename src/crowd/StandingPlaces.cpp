/*
 * Searches rings of candidate points outwards from the stopping point and keeps the cheapest one
 * that is clear of standing bodies and passes the caller's test. Each search first rebuilds the
 * grid from the bodies; the clearance check reads grid indices back into that same list, so the
 * two must match.
 */
#include "crowd/StandingPlaces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace roomevac {

namespace {

// Candidate places lie on rings this share of the body radius apart, and as far apart along each ring.
constexpr float RING_SPACING_SHARE = 0.5F;

float Dot(platform::Vec2 a, platform::Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

}  // namespace

std::optional<platform::Vec2> StandingPlaces::Find(platform::Vec2 from, platform::Vec2 heading, float radius,
                                                   std::span<const Taken> taken,
                                                   const std::function<bool(platform::Vec2)>& standable) {
    float widest = 0.0F;
    takenPlaces.clear();
    for (const Taken& body : taken) {
        takenPlaces.push_back(body.place);
        widest = std::max(widest, body.radius);
    }
    const float contact = radius + widest + gap;
    grid.Build(takenPlaces, std::max(contact, 0.01F));

    const float spacing = std::max(radius * RING_SPACING_SHARE, 0.01F);
    std::optional<platform::Vec2> best;
    float bestCost = std::numeric_limits<float>::infinity();
    // Rings outwards; the cost is never below the distance, so a ring beyond the best cost ends the search.
    for (int ring = 0; static_cast<float>(ring) * spacing <= std::min(reach, bestCost); ++ring) {
        const float distance = static_cast<float>(ring) * spacing;
        // Neighbours on a ring are at most one spacing apart along the arc: radius 0.25 gives
        // 0.125 m, so 7 points on ring 1 and 13 on ring 2.
        const int count =
            ring == 0 ? 1
                      : static_cast<int>(std::ceil(2.0F * std::numbers::pi_v<float> * distance / spacing));
        for (int k = 0; k < count; ++k) {
            const float angle =
                2.0F * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(count);
            const platform::Vec2 offset{distance * std::cos(angle), distance * std::sin(angle)};
            // With weight 1, a place 1 m straight behind costs 2, one 1 m to the side costs 1; a
            // zero heading adds nothing.
            const float back = std::max(0.0F, -Dot(offset, heading));
            const float cost = distance + backWeight * back;
            const platform::Vec2 place = from + offset;
            // The caller's test runs last, only for free places that would lower the cost; ties
            // keep the earlier place.
            if (cost < bestCost && IsFree(place, radius, taken, widest) && standable(place)) {
                best = place;
                bestCost = cost;
            }
        }
    }
    return best;
}

bool StandingPlaces::IsFree(platform::Vec2 place, float radius, std::span<const Taken> taken,
                            float widest) const {
    bool free = true;
    // Searching with the widest radius misses no body, and the exact test then uses each body's
    // own.
    grid.ForEachNear(place, radius + widest + gap, [&](std::size_t i) {
        const float apart = radius + taken[i].radius + gap;
        const platform::Vec2 between = taken[i].place - place;
        if (free && Dot(between, between) < apart * apart) {
            free = false;
        }
    });
    return free;
}

}  // namespace roomevac
