/*
 * Compares an arc prepared once for a pair of rotations with a fresh slerp of the same pair, at
 * many values of t, and demands equal floats rather than near ones.
 */
#include "platform/math/QuatArc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace platform {
namespace {

TEST(QuatArc, GivesExactlyWhatSlerpGives) {
    // The fixed seed gives the same random engine output on each run, and the pair number in a
    // failure message tells which kind of pair it was.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> degrees(-180.0F, 180.0F);
    std::uniform_real_distribution<float> small(-0.01F, 0.01F);
    int compared = 0;
    for (int pair = 0; pair < 400; ++pair) {
        const Quat from = Quat::Euler(degrees(random), degrees(random), degrees(random));
        // Far apart, the long way round (needs negating), and nearly equal (the linear rule).
        Quat to = Quat::Euler(degrees(random), degrees(random), degrees(random));
        if (pair % 4 == 1) {
            // The negated quaternion stands for the same rotation but lies on the far side of the
            // sphere.
            to = {-to.x, -to.y, -to.z, -to.w};
        } else if (pair % 4 == 2) {
            to = (from * Quat::Euler(small(random), small(random), small(random))).Normalized();
        } else if (pair % 4 == 3) {
            to = from;
        }
        const QuatArc arc(from, to);
        // Values below 0 and above 1 check that the two also agree outside the arc's ends.
        for (const float t : {-0.5F, 0.0F, 0.1F, 0.25F, 1.0F / 3.0F, 0.5F, 0.77F, 0.999F, 1.0F, 2.0F}) {
            const Quat expected = Quat::Slerp(from, to, t);
            const Quat actual = arc.At(t);
            ASSERT_EQ(actual.x, expected.x) << pair << " " << t;
            ASSERT_EQ(actual.y, expected.y) << pair << " " << t;
            ASSERT_EQ(actual.z, expected.z) << pair << " " << t;
            ASSERT_EQ(actual.w, expected.w) << pair << " " << t;
            ++compared;
        }
    }
    // 400 pairs times 10 values of t.
    EXPECT_EQ(compared, 4000);
}

}  // namespace
}  // namespace platform
