/*
 * Checks what XrInputFactory creates: the scripted input without any registration, another back
 * end through its registered creator, and a runtime_error naming the back end when the creator is
 * absent or returns null.
 */
#include "platform/xr/XrInputFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/xr/ScriptedXrInput.h"

namespace platform {
namespace {

// Gives the error text, or an empty string when Create succeeds. An exception of another type is
// not caught and fails the test.
std::string CreateError(const XrInputFactory& factory, XrBackend backend) {
    try {
        (void)factory.Create(backend);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(XrInputFactory, ScriptedBackendIsAlwaysThere) {
    const XrInputFactory factory;
    const std::unique_ptr<XrInput> input = factory.Create(XrBackend::scripted);
    EXPECT_NE(dynamic_cast<ScriptedXrInput*>(input.get()), nullptr);
}

TEST(XrInputFactory, UnregisteredBackendIsRefusedByName) {
    const XrInputFactory factory;
    EXPECT_FALSE(factory.IsAvailable(XrBackend::openXr));
    EXPECT_EQ(CreateError(factory, XrBackend::openXr),
              "XR input back end \"OpenXR\" is not available in this build");
}

TEST(XrInputFactory, RegisteredCreatorMakesTheInput) {
    XrInputFactory factory;
    const XrInput* made = nullptr;
    factory.Register(XrBackend::desktopSimulator, [&made] {
        auto input = std::make_unique<ScriptedXrInput>();
        // Noted before ownership leaves the lambda, so the test can tell that the factory returns
        // this very object.
        made = input.get();
        return input;
    });
    const std::unique_ptr<XrInput> input = factory.Create(XrBackend::desktopSimulator);
    EXPECT_EQ(input.get(), made);

    // A second registration replaces the first, and its null result must become an error rather
    // than reach the caller.
    factory.Register(XrBackend::desktopSimulator, [] { return std::unique_ptr<XrInput>(); });
    EXPECT_EQ(CreateError(factory, XrBackend::desktopSimulator),
              "XR input back end \"desktop simulator\" could not be started");
}

}  // namespace
}  // namespace platform
