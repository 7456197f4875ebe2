#pragma once

#include "gfx/RenderTarget.h"

namespace gfx {

/// Draws into a framebuffer of its own in a headless EGL context (Mesa's surfaceless platform, else
/// the first EGL device, else the default display), with OpenGL 3.3 core or, failing that, OpenGL
/// ES 3.0. Needs no window system.
class OffscreenTarget final : public RenderTarget {
public:
    /// Makes the context (current on return) and a `width` × `height` framebuffer with up to
    /// `samples` samples per pixel (1: no multisampling). Throws GfxUnavailableError when no EGL
    /// display can be set up at all, std::runtime_error for any other failure.
    OffscreenTarget(int width, int height, int samples = 4);
    ~OffscreenTarget() override;

    void MakeCurrent() override;
    [[nodiscard]] int GetWidth() const override { return width; }
    [[nodiscard]] int GetHeight() const override { return height; }
    void BindForDrawing() override;
    [[nodiscard]] RgbaImage ReadPixels() override;
    [[nodiscard]] bool IsGles() const override { return gles; }
    /// The EGL objects behind the context, for sharing it with an XR runtime (EGLDisplay, EGLConfig,
    /// EGLContext).
    [[nodiscard]] void* GetEglDisplay() const { return display; }
    [[nodiscard]] void* GetEglConfig() const { return config; }
    [[nodiscard]] void* GetEglContext() const { return context; }

private:
    void* display = nullptr;  // EGLDisplay
    void* context = nullptr;  // EGLContext
    void* config = nullptr;   // EGLConfig
    void* surface = nullptr;  // EGLSurface: a 1 × 1 pbuffer where surfaceless contexts are not offered
    int width;
    int height;
    int samples;
    bool gles = false;
    unsigned int drawFramebuffer = 0;
    unsigned int resolveFramebuffer = 0;
    unsigned int colorBuffer = 0;
    unsigned int depthBuffer = 0;
    unsigned int resolveColorBuffer = 0;

    void CreateContext();
    void ReleaseContext();
    void CreateFramebuffers(int requestedSamples);
    void DeleteFramebuffers();
};

}  // namespace gfx
