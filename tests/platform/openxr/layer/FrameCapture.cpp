/*
 * Turns the swapchain and frame events of an application into a JSON record with optional PNG
 * images. Swapchains are tracked from creation on, even while recording is off, and their OpenGL
 * texture names are learnt when the images are enumerated. Pixels are read back at release, parked
 * in the swapchain's entry and picked up when the frame ends, so the release must come before the
 * end of the same frame. Both steps test the same frame counter, which advances only once the
 * frame's line is written.
 */
#include "FrameCapture.h"

#include <epoxy/gl.h>
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "registry/FbRegistry.h"

namespace fblayer {
namespace {

// Nested braces become JSON by shape: a pair that starts with a string is a member, a plain list
// of numbers is an array. The quaternion is written x, y, z, w.
nlohmann::json PoseJson(const XrPosef& pose) {
    return {
        {"position", {pose.position.x, pose.position.y, pose.position.z}},
        {"orientation", {pose.orientation.x, pose.orientation.y, pose.orientation.z, pose.orientation.w}}};
}

/// The texture's pixels as stored (no sRGB decoding), top row first. Leaves the context's state as it was.
std::vector<uint8_t> ReadTexture(uint32_t texture, int width, int height) {
    // The application's own bindings are saved first, because this runs in its context in the
    // middle of its frame and it would otherwise go on reading from our framebuffer.
    GLint readFramebuffer = 0;
    GLint packAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    const bool desktop = epoxy_is_desktop_gl();
    // Core GLES has no GL_FRAMEBUFFER_SRGB, so the short circuit keeps glIsEnabled from raising a
    // GL error there that the application would then find.
    const bool encoding = desktop && glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
    if (encoding)
        glDisable(GL_FRAMEBUFFER_SRGB);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Rows must be packed tightly to match the buffer. With an inherited alignment of 8, a width
    // of 3 would give rows of 16 bytes instead of 12 and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const auto row = static_cast<std::size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    if (encoding)
        glEnable(GL_FRAMEBUFFER_SRGB);
    std::vector<uint8_t> topDown(bottomUp.size());
    // OpenGL returns the bottom row first while PNG wants the top one first. With a height of 4,
    // row 0 is copied from row 3 and row 3 from row 0.
    for (int y = 0; y < height; ++y) {
        std::memcpy(topDown.data() + row * static_cast<std::size_t>(y),
                    bottomUp.data() + row * static_cast<std::size_t>(height - 1 - y), row);
    }
    return topDown;
}

// Decides whether OnReleasing measures coverage or keeps pixels; a format not listed here is read
// back as colour.
bool IsDepthFormat(int64_t format) {
    return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH_COMPONENT24 ||
           format == GL_DEPTH_COMPONENT32F || format == GL_DEPTH32F_STENCIL8 ||
           format == GL_DEPTH_COMPONENT16;
}

/// The share of a depth texture's texels nearer than the far plane (desktop GL only; -1 elsewhere).
float CoveredShare(uint32_t texture, int64_t format, int width, int height) {
    // Core GLES cannot read depth through glReadPixels. The negative result means "not measured",
    // and OnEndFrame then leaves the share out.
    if (!epoxy_is_desktop_gl())
        return -1.0F;
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // A packed depth and stencil texture goes on the combined attachment point, a pure depth one
    // on the depth point.
    const bool stencil = format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8;
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                           GL_TEXTURE_2D, texture, 0);
    // Starting at the far value means that a read which writes nothing counts as nothing covered.
    std::vector<float> depth(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 1.0F);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    // The margin below 1.0 keeps texels at the far plane out despite rounding. If 25 of 100 texels
    // lie below it, the share is 0.25; an empty image gives 0 rather than a division by zero.
    const auto near = std::count_if(depth.begin(), depth.end(), [](float d) { return d < 0.9999F; });
    return depth.empty() ? 0.0F : static_cast<float>(near) / static_cast<float>(depth.size());
}

const char* LayerTypeName(XrStructureType type) {
    if (type == XR_TYPE_COMPOSITION_LAYER_PROJECTION)
        return "projection";
    if (type == XR_TYPE_COMPOSITION_LAYER_QUAD)
        return "quad";
    // The registry constant is compared as an integer because it is not a member of the
    // XrStructureType enum. Types named "other" can still be told apart by the typeValue field.
    if (static_cast<int64_t>(type) == registry::XR_TYPE_COMPOSITION_LAYER_PASSTHROUGH_FB)
        return "passthroughFB";
    return "other";
}

}  // namespace

// Begins from a cleared state, so a second call starts a new recording. Each early return leaves
// recording off, since the flag is set last, after the file has opened.
void FrameCapture::Start() {
    Clear();
    const char* where = std::getenv("ROOMEVAC_XR_CAPTURE");
    if (where == nullptr || *where == '\0')
        return;
    // Text that is not a number parses as 0 and a negative number is raised to 0; both mean that
    // no images are kept.
    if (const char* every = std::getenv("ROOMEVAC_XR_CAPTURE_IMAGES"); every != nullptr)
        imageEvery = std::max(0L, std::strtol(every, nullptr, 10));
    folder = where;
    // The error code overload does not throw. If the folder could not be made, opening the file
    // below fails and reports it.
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    frames.open(folder / "frames.jsonl", std::ios::out | std::ios::trunc);
    if (!frames) {
        std::cerr << "roomevac test layer: cannot write " << (folder / "frames.jsonl") << '\n';
        return;
    }
    on = true;
}

void FrameCapture::Clear() {
    on = false;
    frames.close();
    swapchains.clear();
    frame = 0;
    nextId = 0;
    imageEvery = 1;
}

void FrameCapture::OnSwapchainCreated(XrSwapchain swapchain, const XrSwapchainCreateInfo& info) {
    Swapchain& made = swapchains[swapchain];
    // Ids count up from 0 in creation order and are not reused after a destroy, which makes them
    // readable in the record where raw handles would vary between runs.
    made.id = nextId++;
    made.format = info.format;
    made.width = static_cast<int>(info.width);
    made.height = static_cast<int>(info.height);
}

void FrameCapture::OnImagesEnumerated(XrSwapchain swapchain, const XrSwapchainImageBaseHeader* images,
                                      uint32_t count) {
    const auto found = swapchains.find(swapchain);
    // A null array is the size query of OpenXR's two-call idiom and carries no images.
    if (found == swapchains.end() || images == nullptr)
        return;
    // Cleared first, so enumerating again replaces the list instead of doubling it.
    found->second.textures.clear();
    // The cast has to come before the index: an OpenGL image struct is larger than the base
    // header, so stepping by headers would land inside the wrong element.
    for (uint32_t i = 0; i < count; ++i) {
        // OpenGL images (also under XR_MNDX_egl_enable); others are recorded without their pixels.
        if (images->type == XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR)
            found->second.textures.push_back(
                reinterpret_cast<const XrSwapchainImageOpenGLKHR*>(images)[i].image);
    }
}

// The release call names no image, so the index is remembered here for OnReleasing.
void FrameCapture::OnAcquired(XrSwapchain swapchain, uint32_t index) {
    if (const auto found = swapchains.find(swapchain); found != swapchains.end())
        found->second.acquired = index;
}

void FrameCapture::OnReleasing(XrSwapchain swapchain) {
    const auto found = swapchains.find(swapchain);
    // The index test also covers swapchains without known textures, such as those never enumerated
    // or not OpenGL, because any index is too large for an empty list.
    if (!on || found == swapchains.end() || found->second.acquired >= found->second.textures.size())
        return;
    Swapchain& chain = found->second;
    // With a value of 3, frames 0, 3 and 6 are read back. Testing for 0 first avoids a modulo by
    // zero.
    if (imageEvery <= 0 || frame % imageEvery != 0)
        return;
    if (IsDepthFormat(chain.format)) {
        chain.covered = CoveredShare(chain.textures[chain.acquired], chain.format, chain.width, chain.height);
    } else {
        chain.released = ReadTexture(chain.textures[chain.acquired], chain.width, chain.height);
    }
}

void FrameCapture::OnSwapchainDestroyed(XrSwapchain swapchain) {
    swapchains.erase(swapchain);
}

void FrameCapture::OnEndFrame(const XrFrameEndInfo& info) {
    if (!on)
        return;
    const bool keepImages = imageEvery > 0 && frame % imageEvery == 0;
    nlohmann::json layers = nlohmann::json::array();
    for (uint32_t i = 0; i < info.layerCount; ++i) {
        const XrCompositionLayerBaseHeader* layer = info.layers[i];
        if (layer == nullptr) {
            // A null keeps the later layers at the index they had in the application's list.
            layers.push_back(nullptr);
            continue;
        }
        nlohmann::json entry{{"type", LayerTypeName(layer->type)},
                             {"typeValue", static_cast<int64_t>(layer->type)},
                             {"flags", layer->layerFlags}};
        if (layer->type == XR_TYPE_COMPOSITION_LAYER_PROJECTION) {
            const auto& projection = *reinterpret_cast<const XrCompositionLayerProjection*>(layer);
            nlohmann::json views = nlohmann::json::array();
            for (uint32_t v = 0; v < projection.viewCount; ++v) {
                const XrCompositionLayerProjectionView& view = projection.views[v];
                nlohmann::json out{
                    {"pose", PoseJson(view.pose)},
                    {"fov", {view.fov.angleLeft, view.fov.angleRight, view.fov.angleUp, view.fov.angleDown}},
                    {"rect",
                     {view.subImage.imageRect.offset.x, view.subImage.imageRect.offset.y,
                      view.subImage.imageRect.extent.width, view.subImage.imageRect.extent.height}}};
                const auto chain = swapchains.find(view.subImage.swapchain);
                if (chain != swapchains.end()) {
                    out["swapchain"] = chain->second.id;
                    out["format"] = chain->second.format;
                    if (keepImages && !chain->second.released.empty()) {
                        char name[64];
                        // Frame 12, view 1 becomes "frame-00012-view1.png". The buffer holds even
                        // the longest 64-bit frame number.
                        std::snprintf(name, sizeof(name), "frame-%05ld-view%u.png", frame, v);
                        stbi_write_png_compression_level = 1;
                        stbi_write_png((folder / name).c_str(), chain->second.width, chain->second.height, 4,
                                       chain->second.released.data(), chain->second.width * 4);
                        out["image"] = name;
                        // Pixels are used once, so a swapchain not released again adds no stale
                        // image to a later frame. If two views share a swapchain, the first one
                        // carries the image.
                        chain->second.released.clear();
                    }
                }
                for (auto* next = static_cast<const XrBaseInStructure*>(view.next); next != nullptr;
                     next = next->next) {
                    if (next->type != XR_TYPE_COMPOSITION_LAYER_DEPTH_INFO_KHR)
                        continue;
                    const auto& depth = *reinterpret_cast<const XrCompositionLayerDepthInfoKHR*>(next);
                    // Inside this loop the name hides the function's parameter; the frame's own
                    // info is used again further down.
                    nlohmann::json info{
                        {"minDepth", depth.minDepth},
                        {"maxDepth", depth.maxDepth},
                        {"nearZ", depth.nearZ},
                        {"farZ", depth.farZ},
                        {"rect",
                         {depth.subImage.imageRect.offset.x, depth.subImage.imageRect.offset.y,
                          depth.subImage.imageRect.extent.width, depth.subImage.imageRect.extent.height}}};
                    if (const auto depthChain = swapchains.find(depth.subImage.swapchain);
                        depthChain != swapchains.end()) {
                        info["swapchain"] = depthChain->second.id;
                        info["format"] = depthChain->second.format;
                        if (keepImages && depthChain->second.covered >= 0.0F)
                            info["covered"] = depthChain->second.covered;
                        // Reset even on frames without images, so that a share is reported for one
                        // frame at most.
                        depthChain->second.covered = -1.0F;
                    }
                    out["depth"] = info;
                }
                views.push_back(out);
            }
            entry["views"] = views;
        }
        layers.push_back(entry);
    }
    // An unindented dump keeps the record on one line, and flushing each one leaves the finished
    // frames readable if the application crashes later.
    frames << nlohmann::json{{"frame", frame},
                             {"displayTime", info.displayTime},
                             {"shouldRender", shouldRender},
                             {"predictedDisplayTime", predictedDisplayTime},
                             {"blendMode", info.environmentBlendMode},
                             {"layers", layers}}
                  .dump()
           << '\n'
           << std::flush;
    ++frame;
}

}  // namespace fblayer
