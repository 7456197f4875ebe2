/*
 * Checks that a capture sink receives messages in order, with their levels, only while its scoped
 * attachment lives.
 */
#include "platform/scene/Log.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Log, CaptureSinkKeepsLevelAndTextWhileAttached) {
    auto capture = std::make_shared<CaptureLogSink>();
    {
        // Detaches at the closing brace; the capture itself stays readable through the outer
        // pointer.
        ScopedLogSink attached(capture);
        Log::Info("one");
        Log::Warning("two");
        Log::Error("three");
    }
    Log::Error("after detaching");
    ASSERT_EQ(capture->Entries().size(), 3U);
    EXPECT_EQ(capture->Entries()[1].level, Log::Level::warning);
    EXPECT_TRUE(capture->Contains(Log::Level::error, "three"));
    EXPECT_FALSE(capture->Contains(Log::Level::info, "three"));
    EXPECT_FALSE(capture->Contains("after detaching"));
}

}  // namespace
}  // namespace platform
