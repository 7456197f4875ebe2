/*
 * Runs the frame loop of an OpenXR headset: it sets up the session, the graphics context, one
 * swapchain per eye and the input, then draws the scene into the eyes and hands them to the
 * runtime. A frame is a BeginFrame followed by an EndFrame, which share the frame timing and the
 * time the work began. A headless session has no graphics and no eyes, so both calls skip the
 * runtime's frame functions. Each drawn frame also feeds the frame-time overlay and the record of
 * the longest work time.
 */
#include "app/OpenXrHeadset.h"

#include <algorithm>
#include <sstream>

#include "gfx/SceneRenderer.h"
#include "gfx/XrGraphicsContext.h"
#include "gfx/XrSwapchainTarget.h"
#include "platform/openxr/OpenXrPose.h"
#include "platform/openxr/OpenXrSession.h"
#include "platform/openxr/OpenXrXrInput.h"
#include "platform/openxr/PassthroughLayer.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace roomevac {
namespace {

constexpr double NANOSECONDS = 1e9;

}  // namespace

// The order matters: the context has to be current before the session is created on its binding,
// and the eyes need both the session and the context. The input comes last because it is built on
// the finished session.
OpenXrHeadset::OpenXrHeadset(bool headless, Graphics drawing)
    : session(std::make_unique<platform::OpenXrSession>(headless)) {
    const platform::OpenXrContext& context = session->GetContext();
    if (headless) {
        session->CreateSession(nullptr);
    } else {
        // EGL is used whenever the runtime offers it, unless the caller prefers GLX and the
        // runtime has the OpenGL extension too. With both extensions and preferGlx, egl is false
        // and openGl true; with preferGlx but only the EGL extension, egl stays true.
        const bool openGl = context.HasExtension("XR_KHR_opengl_enable");
        const bool egl =
            context.HasExtension("XR_MNDX_egl_enable") && !(drawing == Graphics::preferGlx && openGl);
        graphics = gfx::XrGraphicsContext::Create(egl, openGl);
        graphics->GetContextTarget().MakeCurrent();
        session->CreateSession(graphics->GetBinding());
        CreateEyes();
    }
    input = std::make_shared<platform::OpenXrXrInput>(*session);
}

OpenXrHeadset::~OpenXrHeadset() {
    // GL objects go while their context lives, the swapchains before the session.
    renderer.reset();
    eyes.clear();
    input.reset();
    passthrough.reset();
    session.reset();
    graphics.reset();
}

void OpenXrHeadset::CreateEyes() {
    // One swapchain is made per view, in the order the runtime lists them. EndFrame pairs eyes and
    // located views by index, so this order must be kept.
    for (const XrViewConfigurationView& eye : session->GetViewConfigurations()) {
        eyes.push_back(std::make_unique<gfx::XrSwapchainTarget>(
            session->GetContext().session, graphics->GetContextTarget(),
            static_cast<int>(eye.recommendedImageRectWidth),
            static_cast<int>(eye.recommendedImageRectHeight)));
    }
    // One renderer, built on the first eye, serves all of them; DrawView is told which eye to draw
    // into.
    if (!eyes.empty()) {
        renderer = std::make_unique<gfx::SceneRenderer>(*eyes.front());
    }
}

void OpenXrHeadset::SetPassthrough(std::unique_ptr<platform::PassthroughLayer> layer) {
    passthrough = std::move(layer);
}

// Either way of showing the room counts: a separate passthrough layer, or a runtime that blends by
// alpha itself. EndFrame uses the answer for both the clear colour and the layer flags.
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
        // No frame is waited for in this mode, so the predicted display time is set to the present
        // by hand. The result 0 tells the caller that there is no display period.
        session->GetContext().predictedDisplayTime = session->Now();
        workStarted = std::chrono::steady_clock::now();
        return 0.0F;
    }
    frame = session->WaitFrame();
    // The clock starts after WaitFrame, which blocks until the runtime wants the next frame;
    // otherwise that idle time would count as work.
    workStarted = std::chrono::steady_clock::now();
    session->BeginFrame();
    // The period comes in nanoseconds: 12,500,000 becomes 0.0125 seconds.
    return static_cast<float>(static_cast<double>(frame.predictedDisplayPeriod) / NANOSECONDS);
}

void OpenXrHeadset::EndFrame(const platform::Scene& scene) {
    if (session->IsHeadless()) {
        return;
    }
    std::vector<const XrCompositionLayerBaseHeader*> layers;
    XrCompositionLayerProjection projection{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
    std::vector<XrCompositionLayerProjectionView> views;
    // When the runtime asks for no rendering the list stays empty, the block below is skipped, and
    // the frame is still ended, with no layers. OpenXR needs an end for each frame begun.
    const std::vector<XrView> located = frame.shouldRender == XR_TRUE
                                            ? session->LocateViews(frame.predictedDisplayTime)
                                            : std::vector<XrView>{};
    if (located.size() == eyes.size() && !eyes.empty()) {
        const bool realRoom = ShowsRealRoom();
        const platform::Camera* camera = platform::Camera::GetMain(scene);
        for (std::size_t i = 0; i < eyes.size(); ++i) {
            gfx::XrSwapchainTarget& eye = *eyes[i];
            gfx::RenderView view;
            const platform::Pose pose = platform::FromXr(located[i].pose);
            view.position = pose.position;
            view.rotation = pose.rotation;
            view.eyeAngles = gfx::RenderView::EyeAngles{located[i].fov.angleLeft, located[i].fov.angleRight,
                                                        located[i].fov.angleUp, located[i].fov.angleDown};
            // Only the clip distances come from the scene's camera. Position, rotation and field
            // of view are those of the located eye, and without a main camera the view keeps its
            // default clips.
            if (camera != nullptr) {
                view.nearClip = camera->nearClip;
                view.farClip = camera->farClip;
            }
            // Where the real room shows, nothing drawn means nothing covers it.
            renderer->clearColor.a = realRoom ? 0.0F : 1.0F;
            eye.Acquire();
            // The scene is walked once per headset frame and drawn into each eye.
            if (i == 0) {
                renderer->Collect(scene, view.layerMask);
            }
            renderer->DrawView(view, eye);
            // The overlay shows earlier frames, since this frame's time is added only after it has
            // been submitted.
            renderer->DrawOverlay([this] { frameTimes.Build(); }, 1.0F / 60.0F, eye);
            eye.Release();
            // The runtime gets the same pose and field of view that the image was drawn with, so
            // it can correct for head movement since then.
            XrCompositionLayerProjectionView projected{XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW};
            projected.pose = located[i].pose;
            projected.fov = located[i].fov;
            projected.subImage.swapchain = eye.GetSwapchain();
            projected.subImage.imageRect = {{0, 0}, {eye.GetWidth(), eye.GetHeight()}};
            views.push_back(projected);
        }
        // Layers are composed in list order, so the passthrough goes in before the projection and
        // lies behind it.
        if (passthrough != nullptr) {
            if (const XrCompositionLayerBaseHeader* layer = passthrough->Layer(); layer != nullptr) {
                layers.push_back(layer);
            }
        }
        projection.layerFlags = realRoom ? XR_COMPOSITION_LAYER_BLEND_TEXTURE_SOURCE_ALPHA_BIT : 0;
        projection.space = session->GetContext().baseSpace;
        projection.viewCount = static_cast<std::uint32_t>(views.size());
        // The pointer is taken once views has stopped growing, as another push_back could move the
        // elements. Both views and projection must live until the session's EndFrame below has
        // read them.
        projection.views = views.data();
        layers.push_back(reinterpret_cast<const XrCompositionLayerBaseHeader*>(&projection));
    }
    session->EndFrame(frame.predictedDisplayTime, layers);
    // The time runs from the end of the wait through the submission of the frame, for frames
    // without layers too.
    const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - workStarted).count();
    maxWorkSeconds = std::max(maxWorkSeconds, work);
    ++frames;
    frameTimes.AddFrame(static_cast<float>(work),
                        static_cast<float>(static_cast<double>(frame.predictedDisplayPeriod) / NANOSECONDS));
}

std::string OpenXrHeadset::Describe() const {
    std::ostringstream text;
    text << session->GetRuntimeName() << ", " << session->GetSystemName() << ", "
         << (graphics ? graphics->GetName() : std::string("headless")) << ", ";
    if (!eyes.empty()) {
        text << eyes.size() << " eyes of " << eyes.front()->GetWidth() << " x " << eyes.front()->GetHeight()
             << ", ";
    }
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
