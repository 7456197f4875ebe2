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

std::vector<std::int64_t> OfferedFormats(XrSession session) {
    std::uint32_t count = 0;
    platform::CheckXr(xrEnumerateSwapchainFormats(session, 0, &count, nullptr),
                      "xrEnumerateSwapchainFormats");
    std::vector<std::int64_t> offered(count);
    platform::CheckXr(xrEnumerateSwapchainFormats(session, count, &count, offered.data()),
                      "xrEnumerateSwapchainFormats");
    offered.resize(count);
    return offered;
}

}  // namespace

XrSwapchainTarget::XrSwapchainTarget(XrSession session, RenderTarget& glContext, int widthPixels,
                                     int heightPixels)
    : context(glContext), width(widthPixels), height(heightPixels) {
    context.MakeCurrent();
    XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
    info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
    format = ChooseFormat(OfferedFormats(session));
    info.format = format;
    info.sampleCount = 1;
    info.width = static_cast<std::uint32_t>(width);
    info.height = static_cast<std::uint32_t>(height);
    info.faceCount = 1;
    info.arraySize = 1;
    info.mipCount = 1;
    platform::CheckXr(xrCreateSwapchain(session, &info, &swapchain), "xrCreateSwapchain");
    std::uint32_t count = 0;
    platform::CheckXr(xrEnumerateSwapchainImages(swapchain, 0, &count, nullptr),
                      "xrEnumerateSwapchainImages");
    std::vector<XrSwapchainImageOpenGLKHR> glImages(count, {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
    platform::CheckXr(
        xrEnumerateSwapchainImages(swapchain, count, &count,
                                   reinterpret_cast<XrSwapchainImageBaseHeader*>(glImages.data())),
        "xrEnumerateSwapchainImages");
    for (const XrSwapchainImageOpenGLKHR& image : glImages) {
        images.push_back(image.image);
    }
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
}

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
    return format == GL_SRGB8_ALPHA8;
}

XrSwapchainTarget::~XrSwapchainTarget() {
    context.MakeCurrent();
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    xrDestroySwapchain(swapchain);
}

void XrSwapchainTarget::Acquire() {
    XrSwapchainImageAcquireInfo acquire{XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO};
    platform::CheckXr(xrAcquireSwapchainImage(swapchain, &acquire, &current), "xrAcquireSwapchainImage");
    XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
    wait.timeout = XR_INFINITE_DURATION;
    platform::CheckXr(xrWaitSwapchainImage(swapchain, &wait), "xrWaitSwapchainImage");
}

void XrSwapchainTarget::Release() {
    XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
    platform::CheckXr(xrReleaseSwapchainImage(swapchain, &release), "xrReleaseSwapchainImage");
}

void XrSwapchainTarget::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, images.at(current), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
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

RgbaImage XrSwapchainTarget::ReadPixels() {
    MakeCurrent();
    BindForDrawing();
    RgbaImage image = ReadFramebuffer(framebuffer, GL_COLOR_ATTACHMENT0, width, height);
    if (!IsGles()) {
        glDisable(GL_FRAMEBUFFER_SRGB);
    }
    return image;
}

}  // namespace gfx
