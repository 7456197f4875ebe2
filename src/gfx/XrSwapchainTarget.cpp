/*
 * Presents OpenXR swapchains as a render target: the constructor creates the chains, and
 * BindForDrawing attaches the images last acquired to a single framebuffer. A frame must run
 * Acquire, BindForDrawing, drawing and Release in this order, because the attachment follows the
 * index that Acquire stores. The optional depth chain goes through the same steps as colour;
 * without it a renderbuffer takes its place. The GL objects live in the context of the given
 * target, so that target must outlive this one.
 */
#include "gfx/XrSwapchainTarget.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include <epoxy/gl.h>
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

#include "platform/openxr/OpenXrError.h"

namespace gfx {
namespace {

// Asks twice, first for the number and then for the formats; the last resize drops entries the
// second call did not fill. The runtime's order is kept.
std::vector<std::int64_t> OfferedFormats(XrSession session) {
    std::uint32_t count = 0;
    CHECK_XR(xrEnumerateSwapchainFormats(session, 0, &count, nullptr));
    std::vector<std::int64_t> offered(count);
    CHECK_XR(xrEnumerateSwapchainFormats(session, count, &count, offered.data()));
    offered.resize(count);
    return offered;
}

}  // namespace

XrSwapchainTarget::XrSwapchainTarget(XrSession session, RenderTarget& glContext, int widthPixels,
                                     int heightPixels, bool depthSwapchain)
    : context(glContext), width(widthPixels), height(heightPixels) {
    context.MakeCurrent();
    const std::vector<std::int64_t> offered = OfferedFormats(session);
    colour.Create(session, ChooseFormat(offered),
                  XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT, width, height);
    glGenFramebuffers(1, &framebuffer);
    if (const std::int64_t depthFormat = depthSwapchain ? ChooseDepthFormat(offered) : 0; depthFormat != 0) {
        depth.Create(session, depthFormat, XR_SWAPCHAIN_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, width, height);
        // With a depth chain no renderbuffer is made and depthBuffer stays 0, which the destructor
        // tests.
        return;
    }
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
}

// Keeps the names of the textures the runtime made for the swapchain. They belong to the runtime
// and go away with xrDestroySwapchain, so they must not be passed to glDeleteTextures. One array
// layer and one sample make them plain GL_TEXTURE_2D images, as BindForDrawing expects.
void XrSwapchainTarget::Chain::Create(XrSession session, std::int64_t chosen, XrSwapchainUsageFlags usage,
                                      int width, int height) {
    format = chosen;
    XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
    info.usageFlags = usage;
    info.format = format;
    info.sampleCount = 1;
    info.width = static_cast<std::uint32_t>(width);
    info.height = static_cast<std::uint32_t>(height);
    info.faceCount = 1;
    info.arraySize = 1;
    info.mipCount = 1;
    CHECK_XR(xrCreateSwapchain(session, &info, &swapchain));
    std::uint32_t count = 0;
    CHECK_XR(xrEnumerateSwapchainImages(swapchain, 0, &count, nullptr));
    std::vector<XrSwapchainImageOpenGLKHR> glImages(count, {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
    CHECK_XR(xrEnumerateSwapchainImages(swapchain, count, &count,
                                        reinterpret_cast<XrSwapchainImageBaseHeader*>(glImages.data())));
    for (const XrSwapchainImageOpenGLKHR& image : glImages) {
        images.push_back(image.image);
    }
}

// Acquiring only yields an index; the compositor may still be reading that image, so the wait must
// end before anything is drawn into it. With the infinite timeout the call blocks for as long as
// that takes.
void XrSwapchainTarget::Chain::Acquire() {
    XrSwapchainImageAcquireInfo acquire{XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO};
    CHECK_XR(xrAcquireSwapchainImage(swapchain, &acquire, &current));
    XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
    wait.timeout = XR_INFINITE_DURATION;
    CHECK_XR(xrWaitSwapchainImage(swapchain, &wait));
}

void XrSwapchainTarget::Chain::Release() const {
    XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
    CHECK_XR(xrReleaseSwapchainImage(swapchain, &release));
}

// The order of the list below decides, not the runtime's: an offer of GL_DEPTH_COMPONENT32F before
// GL_DEPTH_COMPONENT24 still gives the latter. 0 can stand for none because it is no GL format.
std::int64_t XrSwapchainTarget::ChooseDepthFormat(const std::vector<std::int64_t>& offered) {
    // The renderer asks for no more than 24 bits of depth; the stencil comes with them where offered.
    for (const std::int64_t wanted :
         {static_cast<std::int64_t>(GL_DEPTH24_STENCIL8), static_cast<std::int64_t>(GL_DEPTH_COMPONENT24),
          static_cast<std::int64_t>(GL_DEPTH_COMPONENT32F),
          static_cast<std::int64_t>(GL_DEPTH32F_STENCIL8)}) {
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) {
            return wanted;
        }
    }
    return 0;
}

// The list below is searched in its own order, so an offer of GL_RGBA8 before GL_SRGB8_ALPHA8
// gives GL_SRGB8_ALPHA8.
std::int64_t XrSwapchainTarget::ChooseFormat(const std::vector<std::int64_t>& offered) {
    // Compositors take an image's format at its word: a linear one is shown as linear light, so sRGB
    // comes first, in the order the runtime prefers.
    for (const std::int64_t wanted :
         {static_cast<std::int64_t>(GL_SRGB8_ALPHA8), static_cast<std::int64_t>(GL_RGBA8)}) {
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) {
            return wanted;
        }
    }
    throw std::runtime_error("the OpenXR runtime offers no RGBA8 swapchain format (sRGB or linear)");
}

bool XrSwapchainTarget::EncodesSrgb() const {
    return colour.format == GL_SRGB8_ALPHA8;
}

XrSwapchainTarget::~XrSwapchainTarget() {
    context.MakeCurrent();
    glDeleteFramebuffers(1, &framebuffer);
    if (depthBuffer != 0) {
        glDeleteRenderbuffers(1, &depthBuffer);
    }
    if (depth.swapchain != XR_NULL_HANDLE) {
        xrDestroySwapchain(depth.swapchain);
    }
    xrDestroySwapchain(colour.swapchain);
}

void XrSwapchainTarget::Acquire() {
    colour.Acquire();
    if (depth.swapchain != XR_NULL_HANDLE) {
        depth.Acquire();
    }
}

void XrSwapchainTarget::Release() {
    colour.Release();
    if (depth.swapchain != XR_NULL_HANDLE) {
        depth.Release();
    }
}

void XrSwapchainTarget::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Attached anew at each call, since Acquire can move current to another image.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           colour.images.at(colour.current), 0);
    if (depth.swapchain != XR_NULL_HANDLE) {
        // The attachment point has to match the format: a depth-only texture on the combined point
        // would leave the framebuffer incomplete.
        const bool stencil = depth.format == GL_DEPTH24_STENCIL8 || depth.format == GL_DEPTH32F_STENCIL8;
        glFramebufferTexture2D(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               GL_TEXTURE_2D, depth.images.at(depth.current), 0);
    } else {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    }
    glViewport(0, 0, width, height);
    if (!IsGles()) {
        // Desktop GL encodes only when asked; GLES always does for an sRGB image.
        if (EncodesSrgb()) {
            glEnable(GL_FRAMEBUFFER_SRGB);
        } else {
            glDisable(GL_FRAMEBUFFER_SRGB);
        }
    }
}

// Reads the image at colour.current, so it belongs between Acquire and Release.
RgbaImage XrSwapchainTarget::ReadPixels() {
    MakeCurrent();
    BindForDrawing();
    RgbaImage image = ReadFramebuffer(framebuffer, GL_COLOR_ATTACHMENT0, width, height);
    // BindForDrawing may have switched the encoding on; turning it off keeps it from affecting
    // later drawing into other targets.
    if (!IsGles()) {
        glDisable(GL_FRAMEBUFFER_SRGB);
    }
    return image;
}

}  // namespace gfx
