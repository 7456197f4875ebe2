#pragma once

#include <openxr/openxr.h>

#include <cstdint>
#include <vector>

#include "gfx/RenderTarget.h"

namespace gfx {

/// Draws into the images of one OpenXR swapchain (one eye of a headset), in the GL context of
/// `context`, the target the runtime was given for the session. Each frame: Acquire, draw, Release.
/// The depth drawn goes into a swapchain of its own when asked for (XR_KHR_composition_layer_depth),
/// so that the compositor can reproject by it; else into a buffer of the target's.
class XrSwapchainTarget final : public RenderTarget {
public:
    /// Makes a `width` × `height` colour swapchain in `session` (see ChooseFormat) and, with
    /// `depthSwapchain` and a depth format offered, a depth one (else a depth buffer). Throws
    /// platform::OpenXrError, std::runtime_error when no colour format fits.
    XrSwapchainTarget(XrSession session, RenderTarget& context, int width, int height,
                      bool depthSwapchain = false);
    ~XrSwapchainTarget() override;
    XrSwapchainTarget(const XrSwapchainTarget&) = delete;
    XrSwapchainTarget& operator=(const XrSwapchainTarget&) = delete;

    /// Takes the next images and waits until they may be drawn into; BindForDrawing then draws into them.
    void Acquire();
    /// Hands the drawn images back to the runtime.
    void Release();
    [[nodiscard]] XrSwapchain GetSwapchain() const { return colour.swapchain; }
    /// The depth swapchain; XR_NULL_HANDLE when the depth stays with the target.
    [[nodiscard]] XrSwapchain GetDepthSwapchain() const { return depth.swapchain; }

    /// Of the formats a runtime offers (its preferred first), the one drawn into: sRGB RGBA8, else
    /// linear RGBA8. Throws std::runtime_error when it offers neither.
    [[nodiscard]] static std::int64_t ChooseFormat(const std::vector<std::int64_t>& offered);
    /// Of the formats offered, the first depth format drawn into (24-bit with stencil first); 0 for none.
    [[nodiscard]] static std::int64_t ChooseDepthFormat(const std::vector<std::int64_t>& offered);

    void MakeCurrent() override { context.MakeCurrent(); }
    [[nodiscard]] int GetWidth() const override { return width; }
    [[nodiscard]] int GetHeight() const override { return height; }
    void BindForDrawing() override;
    [[nodiscard]] RgbaImage ReadPixels() override;
    [[nodiscard]] bool IsGles() const override { return context.IsGles(); }
    [[nodiscard]] bool EncodesSrgb() const override;

private:
    /// One swapchain's GL textures and the one acquired.
    struct Chain {
        XrSwapchain swapchain = XR_NULL_HANDLE;
        std::int64_t format = 0;
        std::vector<std::uint32_t> images;  // GL texture names
        std::uint32_t current = 0;

        void Create(XrSession session, std::int64_t chosen, XrSwapchainUsageFlags usage, int width,
                    int height);
        void Acquire();
        void Release() const;
    };

    RenderTarget& context;
    int width;
    int height;
    Chain colour;
    Chain depth;  // no swapchain: depthBuffer instead
    unsigned int framebuffer = 0;
    unsigned int depthBuffer = 0;
};

}  // namespace gfx
