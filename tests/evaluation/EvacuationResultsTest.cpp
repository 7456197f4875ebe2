/*
 * Checks the figures derived from one evacuation run: the egress curve, the count and flow per
 * exit, and the overall evacuation time. The tests share a hand-built run of four people and three
 * exits, small enough to work out each expected number by hand. Each test builds its own copy, so
 * changing one run leaves the others alone.
 */
#include "characters/EvacuationResults.h"

#include <gtest/gtest.h>

namespace roomevac {
namespace {

PersonResult Person(int id, std::optional<float> exitTime, int exit) {
    PersonResult person;
    person.id = id;
    person.exitTime = exitTime;
    person.exit = exit;
    return person;
}

// Arrival order (ids 2, 1, 3) differs from list order, so the curve has to sort by time. Person 4
// has an exit but no time, and exit 2 has nobody.
EvacuationResults ThreeOutOfFour() {
    EvacuationResults run;
    run.exits = {{-4.0F, 0.0F, 4.0F}, {4.0F, 0.0F, 4.0F}, {0.0F, 0.0F, -4.0F}};
    run.people = {Person(1, 3.0F, 0), Person(2, 1.0F, 1), Person(3, 5.0F, 0), Person(4, std::nullopt, 1)};
    return run;
}

TEST(EvacuationResults, EgressCurveCountsArrivalsInTimeOrderPerExitOrAll) {
    const EvacuationResults run = ThreeOutOfFour();
    const auto times = [](const std::vector<EgressPoint>& curve) {
        std::vector<std::pair<float, int>> points;
        for (const EgressPoint& p : curve) {
            points.emplace_back(p.time, p.out);
        }
        return points;
    };
    using Points = std::vector<std::pair<float, int>>;
    EXPECT_EQ(times(run.EgressCurve()), (Points{{1.0F, 1}, {3.0F, 2}, {5.0F, 3}}));
    EXPECT_EQ(times(run.EgressCurve(0)), (Points{{3.0F, 1}, {5.0F, 2}}));
    EXPECT_EQ(times(run.EgressCurve(2)), Points{});
}

TEST(EvacuationResults, ExitsGiveCountsAndFlowOverTheGapsBetweenArrivals) {
    const std::vector<ExitResult> exits = ThreeOutOfFour().Exits();
    ASSERT_EQ(exits.size(), 3U);
    EXPECT_EQ(exits[0].count, 2);
    ASSERT_TRUE(exits[0].flow.has_value());
    // Arrivals at 3 s and 5 s: (2 - 1) / (5 - 3) = 0.5 people per second.
    EXPECT_FLOAT_EQ(*exits[0].flow, 0.5F);  // one gap of 2 s
    EXPECT_EQ(exits[1].count, 1);           // the one who never arrived does not count
    EXPECT_FALSE(exits[1].flow.has_value());
    EXPECT_EQ(exits[2].count, 0);
}

TEST(EvacuationResults, EvacuationTimeOnlyOnceEveryoneIsOut) {
    EvacuationResults run = ThreeOutOfFour();
    EXPECT_FALSE(run.EveryoneOut());
    EXPECT_FALSE(run.EvacuationTime().has_value());
    // Set even while person 4 is still inside: it gives the latest arrival so far.
    ASSERT_NE(run.LastPersonOut(), nullptr);
    EXPECT_EQ(run.LastPersonOut()->id, 3);

    run.people[3].exitTime = 7.5F;
    EXPECT_TRUE(run.EveryoneOut());
    EXPECT_EQ(run.EvacuationTime(), 7.5F);
    EXPECT_EQ(run.LastPersonOut()->id, 4);

    EXPECT_FALSE(EvacuationResults{}.EvacuationTime().has_value());  // nobody: no time
}

}  // namespace
}  // namespace roomevac
