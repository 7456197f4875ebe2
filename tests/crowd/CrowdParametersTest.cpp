/*
 * Checks the table of declared crowd parameters against the defaults and the range checks. Set
 * guards one value as it is written, while Validate looks over a whole object, including fields
 * written directly.
 */
#include "crowd/CrowdParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace roomevac {
namespace {

TEST(CrowdParametersTest, DefaultsLieInTheirRangesAndEachRangeIsEnforced) {
    CrowdParameters parameters;
    EXPECT_NO_THROW(parameters.Validate());
    for (const CrowdParameters::Declaration& declared : CrowdParameters::DECLARED) {
        SCOPED_TRACE(declared.name);
        EXPECT_EQ(CrowdParameters::Find(declared.name), &declared);
        // `field` is a pointer to member, so one loop reaches whichever parameter a table entry
        // describes.
        const float before = parameters.*declared.field;
        EXPECT_GE(before, declared.low);
        EXPECT_LE(before, declared.high);
        // NaN needs its own case because ordered comparisons with it are false, so a test for "too
        // low or too high" would let it through.
        for (const float bad : {declared.low - 0.01F, declared.high + 1.0F, std::nanf("")}) {
            EXPECT_THROW(parameters.Set(declared, bad), std::invalid_argument);
            EXPECT_EQ(parameters.*declared.field, before);  // left as it was
        }
        parameters.Set(declared, declared.high);
        EXPECT_EQ(parameters.*declared.field, declared.high);
        // Restores the default before the next entry's turn.
        parameters.Set(declared, before);
    }
    EXPECT_EQ(CrowdParameters::Find("nonsense"), nullptr);
}

TEST(CrowdParametersTest, AValueOutsideItsRangeIsNamedWithTheRangeAndUnit) {
    CrowdParameters parameters;
    try {
        parameters.Set(*CrowdParameters::Find("timeGap"), 5.0F);
        FAIL();
    } catch (const std::invalid_argument& refused) {
        EXPECT_EQ(std::string(refused.what()), "CrowdModel.timeGap: a number in [0.05, 2] s, not 5");
    }
    parameters.timeGap = -1.0F;  // set around the check
    EXPECT_THROW(parameters.Validate(), std::invalid_argument);
}

}  // namespace
}  // namespace roomevac
