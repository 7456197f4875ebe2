#pragma once

#include <openxr/openxr.h>

#include <cstdint>
#include <vector>

#include "gfx/RenderTarget.h"

namespace gfx {

/// Draws into the images of one OpenXR swapchain (one eye of a headset), in the GL context of
/// `context`, the target the runtime was given for the session. Each frame: Acquire, draw, Release.
class XrSwapchainTarget final : public RenderTarget {
public:
    /// Makes a `width` × `height` colour swapchain in `session` (see ChooseFormat) and a depth buffer.
    /// Throws platform::OpenXrError, std::runtime_error when no format fits.
    XrSwapchainTarget(XrSession session, RenderTarget& context, int width, int height);
    ~XrSwapchainTarget() override;

    /// Takes the next image and waits until it may be drawn into; BindForDrawing then draws into it.
    void Acquire();
    /// Hands the drawn image back to the runtime.
    void Release();
    [[nodiscard]] XrSwapchain GetSwapchain() const { return swapchain; }
    /// The GL format of the images.
    [[nodiscard]] std::int64_t GetFormat() const { return format; }

    /// Of the formats a runtime offers (its preferred first), the one drawn into: sRGB RGBA8, else
    /// linear RGBA8. Throws std::runtime_error when it offers neither.
    [[nodiscard]] static std::int64_t ChooseFormat(const std::vector<std::int64_t>& offered);

    void MakeCurrent() override { context.MakeCurrent(); }
    [[nodiscard]] int GetWidth() const override { return width; }
    [[nodiscard]] int GetHeight() const override { return height; }
    void BindForDrawing() override;
    [[nodiscard]] RgbaImage ReadPixels() override;
    [[nodiscard]] bool IsGles() const override { return context.IsGles(); }
    [[nodiscard]] bool EncodesSrgb() const override;

private:
    RenderTarget& context;
    int width;
    int height;
    XrSwapchain swapchain = XR_NULL_HANDLE;
    std::int64_t format = 0;
    std::vector<std::uint32_t> images;  // GL texture names
    std::uint32_t current = 0;
    unsigned int framebuffer = 0;
    unsigned int depthBuffer = 0;
};

}  // namespace gfx
