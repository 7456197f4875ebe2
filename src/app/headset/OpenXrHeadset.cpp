/*
 * Runs the OpenXR side of the program: it sets up the session and its graphics, then produces one
 * stereo frame per BeginFrame()/EndFrame() pair. BeginFrame() stores the runtime's predicted
 * display time in `frame`, and EndFrame() uses that same time to locate the eyes, draw them and
 * submit the layers. The eye targets, the located views and the depth records are matched by
 * index, so they must keep the same order and length. A headless session has no graphics, eyes or
 * renderer, and its frames carry only a time.
 */
#include "app/headset/OpenXrHeadset.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "gfx/SceneRenderer.h"
#include "gfx/ViewMath.h"
#include "gfx/XrGraphicsContext.h"
#include "gfx/XrSwapchainTarget.h"
#include "platform/openxr/OpenXrPose.h"
#include "platform/openxr/OpenXrSession.h"
#include "platform/openxr/OpenXrXrInput.h"
#include "platform/openxr/PassthroughLayer.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace roomevac {
namespace {

// Nanoseconds in a second. OpenXR durations are whole nanoseconds, so a period of 11,111,111
// becomes about 0.0111 s.
constexpr double NANOSECONDS = 1e9;
/// Where the frame-time read-out hangs, in the head's axes at the frame's start, metres: a little above
/// the line of sight, at a distance both eyes converge on easily.
const platform::Vec3 READ_OUT_IN_HEAD{0.0F, 0.2F, 1.5F};

/// Where a world point falls in an eye's picture drawn from `view`; nothing behind the eye.
std::optional<platform::Vec2> PixelOf(const platform::Vec3& world, const gfx::RenderView& view,
                                      const gfx::RenderTarget& eye) {
    // A height of 0 is taken as 1 so that the aspect ratio stays finite.
    const float aspect =
        static_cast<float>(eye.GetWidth()) / static_cast<float>(std::max(eye.GetHeight(), 1));
    return gfx::WorldToPixel(gfx::ProjectionMatrix(view, aspect) * gfx::ViewMatrix(view), world,
                             eye.GetWidth(), eye.GetHeight());
}

/// `pose` in the axes of `frame`.
platform::Pose RelativeTo(const platform::Pose& frame, const platform::Pose& pose) {
    // Undoes the frame's translation first and its rotation second. With an unrotated frame at (0,
    // 1.6, 0), a pose at (0.03, 1.6, 0) comes out at (0.03, 0, 0).
    const platform::Quat inverse = frame.rotation.Inverse();
    return {inverse * (pose.position - frame.position), inverse * pose.rotation};
}

}  // namespace

// The order matters: the session object tells which extensions exist, these choose the graphics
// context, its binding creates the XR session, and only then can swapchains be made.
OpenXrHeadset::OpenXrHeadset(bool headless, Graphics drawing)
    : session(std::make_unique<platform::OpenXrSession>(headless)) {
    const platform::OpenXrContext& context = session->GetContext();
    if (headless) {
        // Without a graphics binding `graphics`, `eyes` and `renderer` stay empty. The frame
        // methods therefore return early when headless.
        session->CreateSession(nullptr);
    } else {
        const bool openGl = context.HasExtension("XR_KHR_opengl_enable");
        // EGL is passed over only when GLX is both preferred and offered. With preferGlx and a
        // runtime that offers EGL alone, `egl` is still true.
        const bool egl =
            context.HasExtension("XR_MNDX_egl_enable") && !(drawing == Graphics::preferGlx && openGl);
        graphics = gfx::XrGraphicsContext::Create(egl, openGl);
        // GL calls act on the current context, so it is made current before CreateEyes() builds
        // the swapchain targets and the renderer.
        graphics->GetContextTarget().MakeCurrent();
        session->CreateSession(graphics->GetBinding());
        CreateEyes();
    }
    input = std::make_shared<platform::OpenXrXrInput>(*session);
}

// The explicit order is needed: left to themselves, members are destroyed in reverse order of
// declaration, which would end `graphics` before `session`.
OpenXrHeadset::~OpenXrHeadset() {
    // GL objects go while their context lives, the swapchains before the session.
    renderer.reset();
    eyes.clear();
    // Drops this object's share only. The input ends here if no caller still holds the pointer
    // from GetInput().
    input.reset();
    passthrough.reset();
    session.reset();
    graphics.reset();
}

void OpenXrHeadset::CreateEyes() {
    // With the depth of each eye the compositor can reproject what was drawn to the head's latest pose.
    const bool depth = session->GetContext().HasExtension(XR_KHR_COMPOSITION_LAYER_DEPTH_EXTENSION_NAME);
    // One target per view, in the runtime's order. DrawEyes() relies on it when it pairs eyes[i]
    // with located[i].
    for (const XrViewConfigurationView& eye : session->GetViewConfigurations()) {
        eyes.push_back(std::make_unique<gfx::XrSwapchainTarget>(
            session->GetContext().session, graphics->GetContextTarget(),
            static_cast<int>(eye.recommendedImageRectWidth), static_cast<int>(eye.recommendedImageRectHeight),
            depth));
    }
    if (!eyes.empty()) {
        renderer = std::make_unique<gfx::SceneRenderer>(*eyes.front());
    }
    // Sized once, here. ProjectionView() hands out pointers into this vector, so it must not be
    // resized between drawing and the session's EndFrame().
    depthInfos.assign(eyes.size(), {XR_TYPE_COMPOSITION_LAYER_DEPTH_INFO_KHR});
    if (renderer != nullptr) {
        // Keeps the renderer's own background, because DrawEyes() overwrites clearColor for each
        // eye.
        skyColor = renderer->clearColor;
    }
}

// Takes ownership and replaces any earlier layer. Passing null returns the decision to the
// session's blend mode.
void OpenXrHeadset::SetPassthrough(std::unique_ptr<platform::PassthroughLayer> layer) {
    passthrough = std::move(layer);
}

bool OpenXrHeadset::ShowsRealRoom() const {
    return passthrough != nullptr || session->GetBlendMode() == XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND;
}

bool OpenXrHeadset::Poll() {
    return session->PollEvents();
}

bool OpenXrHeadset::IsRunning() const {
    return session->IsRunning();
}

float OpenXrHeadset::BeginFrame() {
    if (session->IsHeadless()) {
        // No WaitFrame() runs here to supply a display time, so the current time stands in for
        // whatever reads it from the context.
        session->GetContext().predictedDisplayTime = session->Now();
        workStarted = std::chrono::steady_clock::now();
        return 0.0F;
    }
    frame = session->WaitFrame();
    // The clock starts after WaitFrame(), so time spent waiting for the runtime's pace does not
    // count as work.
    workStarted = std::chrono::steady_clock::now();
    session->BeginFrame();
    return static_cast<float>(static_cast<double>(frame.predictedDisplayPeriod) / NANOSECONDS);
}

// Closes the frame opened by BeginFrame(). When nothing was drawn it still calls the session's
// EndFrame(), with an empty layer list, since a begun OpenXR frame has to be ended.
void OpenXrHeadset::EndFrame(const platform::Scene& scene) {
    if (session->IsHeadless()) {
        return;
    }
    std::vector<XrCompositionLayerProjectionView> views;
    if (frame.shouldRender == XR_TRUE) {
        views = DrawEyes(scene);
    }
    std::vector<const XrCompositionLayerBaseHeader*> layers;
    // Declared outside the block below because `layers` keeps a pointer to it, which must stay
    // valid until the session's EndFrame() returns. The same holds for `views`.
    XrCompositionLayerProjection projection{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
    if (!views.empty()) {
        // Bottom first: the real room, then the scene over it.
        if (passthrough != nullptr) {
            if (const XrCompositionLayerBaseHeader* layer = passthrough->Layer(); layer != nullptr) {
                layers.push_back(layer);
            }
        }
        // The eyes are premultiplied (drawn over transparent black), as the compositor takes them
        // unless told otherwise: it shows colour + room × (1 − alpha).
        projection.layerFlags = ShowsRealRoom() ? XR_COMPOSITION_LAYER_BLEND_TEXTURE_SOURCE_ALPHA_BIT : 0;
        projection.space = session->GetContext().baseSpace;
        projection.viewCount = static_cast<std::uint32_t>(views.size());
        projection.views = views.data();
        // OpenXR layer structures start with the same fields as the base header, which is what
        // makes this cast work.
        layers.push_back(reinterpret_cast<const XrCompositionLayerBaseHeader*>(&projection));
    }
    session->EndFrame(frame.predictedDisplayTime, layers);
    // Covers drawing and submission, including frames the runtime did not want rendered.
    const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - workStarted).count();
    maxWorkSeconds = std::max(maxWorkSeconds, work);
    ++frames;
    // Added after drawing, so the read-out seen in a frame covers the frames up to the one before.
    frameTimes.AddFrame(static_cast<float>(work),
                        static_cast<float>(static_cast<double>(frame.predictedDisplayPeriod) / NANOSECONDS));
}

std::vector<XrCompositionLayerProjectionView> OpenXrHeadset::DrawEyes(const platform::Scene& scene) {
    // Eyes and head are located for the same instant. Different times would put head movement into
    // the eye offsets computed below.
    const std::vector<XrView> located = session->LocateViews(frame.predictedDisplayTime);
    const std::optional<XrPosef> headInRoom = session->LocateHead(frame.predictedDisplayTime);
    // An empty result makes EndFrame() submit no layers. The check on `eyes` also guards
    // `renderer`, which exists only when there is at least one eye.
    if (located.size() != eyes.size() || eyes.empty() || !headInRoom.has_value()) {
        return {};
    }
    const platform::Pose head = platform::FromXr(*headInRoom);
    const platform::Camera* camera = platform::Camera::GetMain(scene);
    // The read-out hangs from the main camera, or from the tracked head when the scene has none.
    const platform::Pose seenFrom =
        camera != nullptr ? platform::Pose{camera->GetNode().GetPosition(), camera->GetNode().GetRotation()}
                          : head;
    // Fixed once for both eyes, so each projects the same world point and the text gets stereo
    // depth. From an unrotated viewer at (0, 1.6, 0) it lies at (0, 1.8, 1.5).
    const platform::Vec3 readOut = seenFrom.TransformPoint(READ_OUT_IN_HEAD);
    const bool realRoom = ShowsRealRoom();
    std::vector<XrCompositionLayerProjectionView> views;
    for (std::size_t i = 0; i < eyes.size(); ++i) {
        gfx::XrSwapchainTarget& eye = *eyes[i];
        const platform::Pose eyeInRoom = platform::FromXr(located[i].pose);
        const XrFovf& fov = located[i].fov;
        const gfx::RenderView view =
            gfx::RenderView::ForEye(camera, RelativeTo(head, eyeInRoom), eyeInRoom,
                                    {fov.angleLeft, fov.angleRight, fov.angleUp, fov.angleDown});
        // Where the real room shows, nothing drawn means nothing covers it.
        renderer->clearColor = realRoom ? platform::Rgba{0.0F, 0.0F, 0.0F, 0.0F} : skyColor;
        // An image must be acquired before drawing and released before the frame is ended, so both
        // eyes are released by the time EndFrame() submits.
        eye.Acquire();
        // The scene is walked once per headset frame and drawn into each eye.
        if (i == 0) {
            renderer->Collect(scene, view.layerMask);
        }
        renderer->DrawView(view, eye);
        if (const std::optional<platform::Vec2> at = PixelOf(readOut, view, eye); at.has_value()) {
            renderer->DrawOverlay([this, at] { frameTimes.BuildAt(*at); }, 1.0F / 60.0F, eye);
        }
        eye.Release();
        views.push_back(ProjectionView(i, located[i], view));
    }
    return views;
}

XrCompositionLayerProjectionView OpenXrHeadset::ProjectionView(std::size_t index, const XrView& located,
                                                               const gfx::RenderView& view) {
    const gfx::XrSwapchainTarget& eye = *eyes[index];
    XrCompositionLayerProjectionView projected{XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW};
    // Pose and field of view go back exactly as located, since the compositor needs the values the
    // image was drawn with.
    projected.pose = located.pose;
    projected.fov = located.fov;
    projected.subImage.swapchain = eye.GetSwapchain();
    projected.subImage.imageRect = {{0, 0}, {eye.GetWidth(), eye.GetHeight()}};
    if (eye.GetDepthSwapchain() != XR_NULL_HANDLE) {
        // The window depth of the renderer's projection: 0 at the near plane, 1 at the far one.
        XrCompositionLayerDepthInfoKHR& depth = depthInfos[index];
        // The last value is the image array index. Depth covers the same rectangle as the colour
        // image.
        depth.subImage = {eye.GetDepthSwapchain(), projected.subImage.imageRect, 0};
        depth.minDepth = 0.0F;
        depth.maxDepth = 1.0F;
        depth.nearZ = view.nearClip;
        depth.farZ = view.farClip;
        // Points into the member vector, so it outlives this function's local variables. Each eye
        // has its own entry, so the second does not overwrite the first.
        projected.next = &depth;
    }
    return projected;
}

std::string OpenXrHeadset::Describe() const {
    std::ostringstream text;
    text << session->GetRuntimeName() << ", " << session->GetSystemName() << ", "
         << (graphics ? graphics->GetName() : std::string("headless")) << ", ";
    // A headless session has no eyes, so this part is left out of its line.
    if (!eyes.empty()) {
        const gfx::XrSwapchainTarget& eye = *eyes.front();
        text << eyes.size() << " eyes of " << eye.GetWidth() << " x " << eye.GetHeight()
             << (eye.EncodesSrgb() ? " sRGB" : " linear RGBA")
             << (eye.GetDepthSwapchain() != XR_NULL_HANDLE ? " with depth" : "") << ", ";
    }
    // A passthrough layer is named first, whatever the blend mode, in the order ShowsRealRoom()
    // tests them.
    text << (passthrough                                                        ? "passthrough layer"
             : session->GetBlendMode() == XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND ? "alpha blend"
                                                                                : "opaque")
         << "; extensions:";
    for (const std::string& name : session->GetContext().enabledExtensions) {
        text << ' ' << name;
    }
    return text.str();
}

}  // namespace roomevac
