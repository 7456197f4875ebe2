/*
 * Checks CHECK_XR by feeding it chosen results through a fake call. A failing result must throw an
 * OpenXrError that carries the result and a message with the call's source text, the optional
 * detail, the result's name or number, and the file and line. Success codes must pass without a
 * throw.
 */
#include "platform/openxr/OpenXrError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

/// Stands in for an OpenXR call: returns what it is told to.
XrResult FakeXrCall(XrResult result) {
    return result;
}

TEST(OpenXrErrorTest, AFailedCallIsNamedAsWrittenWithItsResultAndWhereItWasMade) {
    struct Case {
        XrResult result;
        const char* detail;
        const char* start;
    };
    const Case cases[] = {
        {XR_ERROR_SESSION_NOT_RUNNING, "",
         "FakeXrCall(result) failed: XR_ERROR_SESSION_NOT_RUNNING "
         "(tests/platform/openxr/OpenXrErrorTest.cpp:"},
        {XR_ERROR_PATH_FORMAT_INVALID, "/user/hand/left",
         "FakeXrCall(result) for /user/hand/left failed: XR_ERROR_PATH_FORMAT_INVALID (tests/"},
        {static_cast<XrResult>(-777), "", "FakeXrCall(result) failed: XrResult -777 ("},
    };
    for (const Case& c : cases) {
        // The expected texts contain the argument as spelled in the source, so this local has to
        // keep its name: passing c.result directly would change the message.
        const XrResult result = c.result;
        // Has to equal the line of the CHECK_XR call, two below this one; a line added in between
        // breaks the match.
        const int line = __LINE__ + 2;
        try {
            CHECK_XR(FakeXrCall(result), c.detail);
            ADD_FAILURE() << "no error for " << ResultName(result);
        } catch (const OpenXrError& error) {
            EXPECT_EQ(error.GetResult(), result);
            EXPECT_THAT(error.what(), StartsWith(c.start));
            EXPECT_THAT(error.what(), EndsWith("OpenXrErrorTest.cpp:" + std::to_string(line) + ")"));
        }
    }
}

TEST(OpenXrErrorTest, SuccessCodesPassIncludingTheQualifiedOnes) {
    for (const XrResult result :
         {XR_SUCCESS, XR_TIMEOUT_EXPIRED, XR_SESSION_LOSS_PENDING, XR_EVENT_UNAVAILABLE}) {
        EXPECT_NO_THROW(CHECK_XR(FakeXrCall(result))) << ResultName(result);
    }
}

}  // namespace
}  // namespace platform
