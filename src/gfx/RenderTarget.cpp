/*
 * Reads a GL framebuffer back into a top-first picture. The caller's context must be current, and
 * the read framebuffer binding is put back afterwards.
 */
#include "gfx/RenderTarget.h"

#include <algorithm>
#include <cstring>

#include <epoxy/gl.h>

namespace gfx {

RgbaImage RenderTarget::ReadFramebuffer(unsigned int framebuffer, unsigned int readBuffer, int width,
                                        int height) {
    RgbaImage image;
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    image.pixels.assign(rowBytes * static_cast<std::size_t>(image.height), 0);
    // An empty picture returns before any GL call; negative sizes were already raised to 0.
    if (image.pixels.empty()) {
        return image;
    }
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(readBuffer);
    // Rows must be packed without padding: an alignment of 8 would pad odd widths and write past
    // the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL rows run from the bottom; pictures from the top.
    std::vector<std::uint8_t> row(rowBytes);
    // Height 5 swaps rows 0 with 4 and 1 with 3; middle row 2 stays.
    for (int y = 0; y < image.height / 2; ++y) {
        std::uint8_t* top = image.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* bottom =
            image.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    return image;
}

}  // namespace gfx
