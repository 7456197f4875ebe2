/*
 * Runs lists of offered formats through ChooseFormat and ChooseDepthFormat. sRGB colour wins at
 * any place in the list, plain RGBA8 comes next, and with neither the colour choice throws.
 */
#include "gfx/XrSwapchainTarget.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace gfx {
namespace {

struct FormatCase {
    const char* name;
    std::vector<std::int64_t> offered;  ///< The runtime's preferred first.
    std::int64_t colour;                ///< 0: none fits.
    // 0: none fits, as with GL_DEPTH_COMPONENT16 alone.
    std::int64_t depth;
};

TEST(XrSwapchainTargetTest, TheEyesTakeSrgbWhereverTheRuntimeListsIt) {
    const FormatCase cases[] = {
        {"the runtime prefers sRGB",
         {GL_SRGB8_ALPHA8, GL_RGBA8, GL_DEPTH_COMPONENT32F, GL_DEPTH24_STENCIL8},
         GL_SRGB8_ALPHA8,
         GL_DEPTH24_STENCIL8},
        {"linear listed first",
         {GL_RGBA8, GL_RGBA16F, GL_SRGB8_ALPHA8, GL_DEPTH_COMPONENT32F},
         GL_SRGB8_ALPHA8,
         GL_DEPTH_COMPONENT32F},
        {"no sRGB offered", {GL_RGBA16F, GL_RGBA8, GL_DEPTH_COMPONENT16}, GL_RGBA8, 0},
        {"nothing we draw", {GL_RGBA16F, GL_RGB10_A2}, 0, 0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.colour == 0) {
            EXPECT_THROW((void)XrSwapchainTarget::ChooseFormat(c.offered), std::runtime_error);
        } else {
            EXPECT_EQ(XrSwapchainTarget::ChooseFormat(c.offered), c.colour);
        }
        // Checked on each row, even where the colour throws: a missing depth format gives 0 and no
        // exception. The first row shows that the runtime's order does not decide, as the second
        // depth format listed is taken.
        EXPECT_EQ(XrSwapchainTarget::ChooseDepthFormat(c.offered), c.depth);
    }
}

}  // namespace
}  // namespace gfx
