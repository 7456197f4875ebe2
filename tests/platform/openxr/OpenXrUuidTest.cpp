/*
 * Checks that ToXr and FromXr keep a UUID's bytes in text order, so 0123abcd starts 01, 23, ab,
 * cd, and that zero bytes read back as nil.
 */
#include "platform/openxr_fb/OpenXrUuid.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(OpenXrUuidTest, BytesKeepTheirTextOrderBothWays) {
    const Uuid uuid = *Uuid::Parse("0123abcd-4567-89ef-0011-223344556677");
    const XrUuidEXT xr = ToXr(uuid);
    EXPECT_EQ(xr.data[0], 0x01);
    EXPECT_EQ(xr.data[3], 0xcd);
    EXPECT_EQ(xr.data[15], 0x77);
    EXPECT_EQ(FromXr(xr), uuid);
    EXPECT_TRUE(FromXr(XrUuidEXT{}).IsNil());
}

}  // namespace
}  // namespace platform
