#pragma once

#include <filesystem>

#include "gfx/RgbaImage.h"

namespace gfx {

/// Somewhere pictures are drawn: a window or an offscreen framebuffer, each with its own GL context.
/// Everything drawn into a target must be made while its context is current.
class RenderTarget {
public:
    RenderTarget() = default;
    virtual ~RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    /// Makes this target's GL context current on the calling thread.
    virtual void MakeCurrent() = 0;
    /// Size of the framebuffer, pixels.
    [[nodiscard]] virtual int GetWidth() const = 0;
    [[nodiscard]] virtual int GetHeight() const = 0;
    /// Binds the framebuffer that is drawn into and sets the viewport to all of it.
    virtual void BindForDrawing() = 0;
    /// The picture drawn so far, top row first.
    [[nodiscard]] virtual RgbaImage ReadPixels() = 0;
    /// Whether the context is OpenGL ES (else desktop OpenGL core profile).
    [[nodiscard]] virtual bool IsGles() const = 0;
    /// Whether the framebuffer stores sRGB and encodes on write: what is drawn into it must be linear.
    [[nodiscard]] virtual bool EncodesSrgb() const { return false; }

    /// Writes the picture drawn so far as a PNG file; throws std::runtime_error naming the path on failure.
    void SavePng(const std::filesystem::path& path) { ReadPixels().SavePng(path); }

protected:
    /// Reads the colour of framebuffer `framebuffer` (`readBuffer` of it) into a picture, top row first.
    static RgbaImage ReadFramebuffer(unsigned int framebuffer, unsigned int readBuffer, int width,
                                     int height);
};

}  // namespace gfx
