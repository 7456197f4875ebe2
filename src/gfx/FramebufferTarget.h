#pragma once

#include "gfx/RenderTarget.h"

namespace gfx {

/// An offscreen picture in the current GL context (OpenGL ES 3.0 / WebGL2 too): a colour texture and a
/// depth buffer that the renderer draws whole, then copied into part of another framebuffer. A WebXR
/// layer holds both eyes in one framebuffer, and the renderer clears all of its target, so each eye is
/// drawn here first.
class FramebufferTarget final : public RenderTarget {
public:
    FramebufferTarget() = default;
    ~FramebufferTarget() override;

    /// Makes the picture `width` x `height` pixels; false when the GL cannot make such a framebuffer.
    bool Resize(int width, int height);
    /// Copies the picture into the framebuffer bound for drawing, at (x, y, width, height).
    void CopyToBoundFramebuffer(int x, int y, int width, int height) const;

    void MakeCurrent() override {}
    [[nodiscard]] int GetWidth() const override { return width; }
    [[nodiscard]] int GetHeight() const override { return height; }
    void BindForDrawing() override;
    [[nodiscard]] RgbaImage ReadPixels() override;
    [[nodiscard]] bool IsGles() const override;

private:
    int width = 0;
    int height = 0;
    bool complete = false;
    unsigned int framebuffer = 0;
    unsigned int colour = 0;
    unsigned int depth = 0;
};

}  // namespace gfx
