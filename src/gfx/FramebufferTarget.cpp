/*
 * Owns an off-screen framebuffer with a colour texture and a depth renderbuffer, made on the first
 * Resize and refilled on later size changes. Resize comes before drawing, copying or reading.
 */
#include "gfx/FramebufferTarget.h"

#include <epoxy/gl.h>

namespace gfx {

FramebufferTarget::~FramebufferTarget() {
    // The three names are created together, so this one stands for all. Deleting them needs a
    // current GL context.
    if (framebuffer != 0) {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &colour);
        glDeleteRenderbuffers(1, &depth);
    }
}

bool FramebufferTarget::Resize(int newWidth, int newHeight) {
    // An unchanged size keeps the picture and returns the earlier check's result.
    if (newWidth == width && newHeight == height && framebuffer != 0) {
        return complete;
    }
    width = newWidth;
    height = newHeight;
    if (framebuffer == 0) {
        glGenFramebuffers(1, &framebuffer);
        glGenTextures(1, &colour);
        glGenRenderbuffers(1, &depth);
    }
    glBindTexture(GL_TEXTURE_2D, colour);
    // Allocates storage without filling it, so the old picture is lost.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    // The target stays bound after Resize.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    return complete;
}

void FramebufferTarget::CopyToBoundFramebuffer(int x, int y, int copyWidth, int copyHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // The scissor rectangle would clip the blit; the test stays off afterwards.
    glDisable(GL_SCISSOR_TEST);
    // Copies colour only, stretched if the sizes differ.
    glBlitFramebuffer(0, 0, width, height, x, y, x + copyWidth, y + copyHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

void FramebufferTarget::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

RgbaImage FramebufferTarget::ReadPixels() {
    return ReadFramebuffer(framebuffer, GL_COLOR_ATTACHMENT0, width, height);
}

bool FramebufferTarget::IsGles() const {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return !epoxy_is_desktop_gl();
#endif
}

}  // namespace gfx
