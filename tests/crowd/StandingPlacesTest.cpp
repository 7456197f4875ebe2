/*
 * Checks the search for a free standing place near a wanted spot, given the bodies already there
 * and a predicate for where standing is allowed. The tests cover a free spot, a taken one, a
 * growing queue before a wall, and searches that must find nothing.
 */
#include "crowd/StandingPlaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace roomevac {
namespace {

using platform::Vec2;
using Taken = StandingPlaces::Taken;

constexpr float RADIUS = 0.25F;
const auto ANYWHERE = [](Vec2) { return true; };

float Distance(Vec2 a, Vec2 b) {
    return (a - b).Length();
}

/// No place closer to a taken one than both radii and the gap.
void ExpectClear(Vec2 place, const std::vector<Taken>& taken, float gap) {
    for (const Taken& body : taken) {
        // The small allowance absorbs rounding for places that just touch the limit.
        EXPECT_GE(Distance(place, body.place), RADIUS + body.radius + gap - 1e-5F)
            << "at (" << place.x << ", " << place.y << ")";
    }
}

TEST(StandingPlaces, AFreeSpotIsKeptAndATakenOneGivesTheNearestFreePlaceAheadRatherThanBack) {
    StandingPlaces places;
    const Vec2 from{1.0F, 2.0F};
    const Vec2 heading{1.0F, 0.0F};
    // Exact equality: a free spot comes back unchanged, not merely nearby.
    EXPECT_EQ(places.Find(from, heading, RADIUS, {}, ANYWHERE), from);

    const std::vector<Taken> taken{{from, RADIUS}};
    const std::optional<Vec2> place = places.Find(from, heading, RADIUS, taken, ANYWHERE);
    ASSERT_TRUE(place.has_value());
    ExpectClear(*place, taken, places.gap);
    // Just clear of the one standing there (within one ring), and not back the way it came.
    EXPECT_LT(Distance(*place, from), 2.0F * RADIUS + places.gap + 0.5F * RADIUS);
    // The heading is +x, so a place with smaller x would be a step back.
    EXPECT_GE(place->x - from.x, -1e-5F);
}

TEST(StandingPlaces, EachNewcomerOfAQueueFindsItsOwnPlaceAndOnlyWhereItMayStand) {
    StandingPlaces places;
    // A wall along x = 0: nobody may stand (or step) behind it.
    const auto beforeTheWall = [](Vec2 p) { return p.x <= -RADIUS; };
    std::vector<Taken> taken;
    // Allowed but tight: the limit is x = -0.25, just 0.05 m further on, so the queue has to
    // spread sideways and backwards.
    const Vec2 arrival{-0.3F, 0.0F};
    for (int person = 0; person < 30; ++person) {
        const std::optional<Vec2> place = places.Find(arrival, {1.0F, 0.0F}, RADIUS, taken, beforeTheWall);
        ASSERT_TRUE(place.has_value()) << person;
        ExpectClear(*place, taken, places.gap);
        EXPECT_TRUE(beforeTheWall(*place)) << person;
        EXPECT_LE(Distance(*place, arrival), places.reach + 1e-5F);
        // Makes this place an obstacle for the next newcomer.
        taken.push_back({*place, RADIUS});
    }
}

TEST(StandingPlaces, NoPlaceWithinReachGivesNone) {
    StandingPlaces places;
    places.reach = 0.4F;
    const std::vector<Taken> taken{{{0.0F, 0.0F}, RADIUS}};
    // Two radii alone need 0.5 m between centres, more than the reach of 0.4 m.
    EXPECT_FALSE(places.Find({0.0F, 0.0F}, {0.0F, 1.0F}, RADIUS, taken, ANYWHERE).has_value());
    // Here nobody is in the way; the predicate alone rules out all places.
    EXPECT_FALSE(places.Find({5.0F, 0.0F}, {0.0F, 1.0F}, RADIUS, {}, [](Vec2) { return false; }).has_value());
}

}  // namespace
}  // namespace roomevac
